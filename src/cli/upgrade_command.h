#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cpe::cli {

struct UpgradeArgs {
    SessionArgs session;
    std::string file;
    std::vector<std::string> macs;
    int tftpPort = 0;  // 0: the file server's own profile
    int tickMs = 1000; // the upgrade dialog's one-second tick; tests shorten it
};

// The upgrade page and dialog without a window: at most ten devices of one model, the file
// server as a child, the dialog's batches and phases ticked here, then each device's fresh
// report must show a new version after its restart.
int RunUpgrade(const UpgradeArgs& args, std::ostream& out, std::ostream& err);

// cpe-cli upgrade.
std::unique_ptr<Command> MakeUpgradeCommand();

} // namespace cpe::cli
