#include "cli/discover_command.h"

#include "agent/fleet_snapshot.h"
#include "cli/CliSession.h"
#include "engine/Engine.h"
#include "engine/PageLinkAdapter.h"
#include "link/log.h"

#include <cerrno>
#include <chrono>
#include <csignal>

namespace cpe::cli {
namespace {

constexpr int kPassSeconds = 3;

std::vector<ListedDevice> CollectDevices(CSqlManagement& store, AcTransmitManage& link) {
    std::vector<ListedDevice> devices;
    for (agent::FleetDevice& d : agent::CollectFleetDevices(store, link)) {
        devices.push_back({std::move(d.record), d.reported});
    }
    return devices;
}

} // namespace

int RunDiscover(const DiscoverArgs& args, std::ostream& out, std::ostream& err) {
    EngineOptions options;
    options.program = "cpe-cli";
    options.home = args.home;
    options.loopback = args.loopback;
    Engine engine(std::move(options));
    switch (engine.Begin()) {
    case Engine::Start::Running:
        break;
    case Engine::Start::AnotherInstance:
        err << "cpe-cli: " << InstanceRefusal(engine.instance()) << "\n";
        return kExitAnotherInstance;
    case Engine::Start::LockFailed:
        err << "cpe-cli: " << engine.instance().error() << "\n";
        return kExitFailure;
    }
    if (!engine.storeOpen()) {
        err << "cpe-cli: the device database cannot be opened in " << engine.paths().dataDir.string() << ": "
            << engine.storeError() << "\n";
        return kExitFailure;
    }
    if (!engine.linkRunning()) {
        err << "cpe-cli: the sockets cannot be opened: " << engine.linkError() << "\n";
        return kExitSockets;
    }
    CSqlManagement& store = engine.store();
    AcTransmitManage& link = engine.link();
    PageLinkAdapter pageLink(link);
    BeginDiscovery(pageLink, args.mac.has_value(), args.mac.value_or(MacBytes{}));
    LOG_INFO("cpe-cli discover for %d s%s", args.seconds, engine.loopback() ? " (loopback)" : "");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(args.seconds);
    auto nextPass = start + std::chrono::seconds(kPassSeconds); // the first pass went out above
    bool interrupted = false;
    while (!interrupted) {
        auto now = Clock::now();
        if (now >= nextPass && now < end) {
            link.SendDiscover();
            nextPass += std::chrono::seconds(kPassSeconds);
        }
        auto until = std::min(nextPass, end);
        if (Clock::now() >= end) {
            break;
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        interrupted = WaitForStopSignal(static_cast<int>(std::max<long long>(wait, 1)));
    }

    std::vector<ListedDevice> devices = CollectDevices(store, link);
    link.Shutdown();
    if (interrupted) {
        err << "cpe-cli: interrupted; the devices found so far:\n";
    }
    WriteDevices(out, devices, args.format);
    return kExitOk;
}

} // namespace cpe::cli
