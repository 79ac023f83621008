#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"
#include "forms/fleet/configure_keys.h"

#include <memory>
#include <ostream>
#include <string>

namespace cpe::cli {

struct ConfigureArgs {
    SessionArgs session;
    std::string mac; // store spelling
    ConfigureValues values;
};

// The configuration dialog's Save for one device, headless: the record opened in the four tabs,
// the values applied, Save's collector and send order, then the answers and a fresh report.
int RunConfigure(const ConfigureArgs& args, std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeConfigureCommand();

} // namespace cpe::cli
