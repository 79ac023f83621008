#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The batch IP dialog as a command: consecutive addresses, each device verified at its new one.
namespace cpe::cli {

struct SetIpArgs {
    std::string begin, end, mask, gateway, dns1, dns2; // empty: the dialog's prefilled value
};
int RunSetIp(const SessionArgs& args, const SetIpArgs& ip, const std::vector<std::string>& macs,
             std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakeSetIpCommand();

} // namespace cpe::cli
