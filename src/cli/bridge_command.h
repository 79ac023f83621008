#pragma once

#include "cli/Command.h"
#include "cli/survey_command.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>

// The bridge wizard as a command: survey, the security and IP pages with the options on top of
// what they pre-fill, then Save's bridge request, verified with a fresh report.
namespace cpe::cli {

struct BridgeArgs {
    SurveyArgs survey; // the session, the station's MAC and the survey's tick
    std::string ap;    // the access point to join, store spelling
    // The options given, by name without the dashes (ssid, channel, security, key, cipher,
    // wep-key1..4, wep-default, ip, mask, gateway, dns1, dns2); the rest keep the pages' values.
    std::map<std::string, std::string> values;
};

int RunBridge(const BridgeArgs& args, std::ostream& out, std::ostream& err);

// cpe-cli bridge.
std::unique_ptr<Command> MakeBridgeCommand();

} // namespace cpe::cli
