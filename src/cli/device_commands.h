#pragma once

#include "cli/CliSession.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The status page's and the maintenance pages' operations as commands: each calls the page's
// own form or worker, then verifies with a fresh report.
namespace cpe::cli {

int RunRename(const SessionArgs& args, const std::string& mac, const std::string& name, std::ostream& out,
              std::ostream& err);

struct SetIpArgs {
    std::string begin, end, mask, gateway, dns1, dns2; // empty: the dialog's prefilled value
};
int RunSetIp(const SessionArgs& args, const SetIpArgs& ip, const std::vector<std::string>& macs,
             std::ostream& out, std::ostream& err);

// `transparentBridge`/`airslot`: the switch to set (exactly one is given).
int RunSwitch(const SessionArgs& args, std::optional<bool> transparentBridge, std::optional<bool> airslot,
              const std::vector<std::string>& macs, std::ostream& out, std::ostream& err);

// Reboot (type 9) or factory restore (type 10): bridged access points first.
int RunMaintenance(const SessionArgs& args, int requestType, const std::vector<std::string>& macs,
                   std::ostream& out, std::ostream& err);

} // namespace cpe::cli
