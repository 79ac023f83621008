#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"
#include "cli/device_output.h"
#include "link/packet.h"

#include <memory>
#include <optional>
#include <ostream>

namespace cpe::cli {

// How long list and scan-mac search unless told.
inline constexpr int kListSeconds = 10;

struct DiscoverArgs {
    SessionArgs session = ListSession();
    std::optional<MacBytes> mac; // a MAC scan when set

    static SessionArgs ListSession() {
        SessionArgs s;
        s.seconds = kListSeconds;
        return s;
    }
};

// The status page's search, headless: search sequence, a discovery pass every 3 seconds, the
// device list, then the ordered shutdown. SIGINT and SIGTERM (blocked by the caller in every
// thread) end the wait early and take the same way out, with the devices found so far.
int RunDiscover(const DiscoverArgs& args, std::ostream& out, std::ostream& err);

// cpe-cli list (alias discover) and cpe-cli scan-mac: one search, with or without a MAC filter.
std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeScanMacCommand();

} // namespace cpe::cli
