#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The status page's switches as a command: the transparent bridge or AIRSLOT on or off.
namespace cpe::cli {

// `transparentBridge`/`airslot`: the switch to set (exactly one is given).
int RunSwitch(const SessionArgs& args, std::optional<bool> transparentBridge, std::optional<bool> airslot,
              const std::vector<std::string>& macs, std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeSwitchCommand();

} // namespace cpe::cli
