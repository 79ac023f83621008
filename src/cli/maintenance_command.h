#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The reboot and restore pages as commands; they differ only in the request they send.
namespace cpe::cli {

// Reboot (type 9) or factory restore (type 10): bridged access points first.
int RunMaintenance(const SessionArgs& args, int requestType, const std::vector<std::string>& macs,
                   std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeRebootCommand();
std::unique_ptr<Command> MakeRestoreCommand();

} // namespace cpe::cli
