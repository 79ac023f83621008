// cpe-cli serve: one agent per Ethernet segment. It runs the engine without a window (discovery
// rounds, heartbeat supervision), never sends a configuration request, and answers read-only
// HTTP: /metrics (Prometheus), /devices (the objects of cpe-cli list --format json), /healthz.
#include "cli/serve_command.h"

#include "agent/AgentServer.h"
#include "agent/AgentService.h"
#include "agent/discovery_rounds.h"
#include "cli/CliSession.h"
#include "cli/device_output.h"
#include "link/log.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>

namespace cpe::cli {
namespace {

// By default the server listens only on the loopback interface.
constexpr const char* kDefaultListen = "127.0.0.1:9798";
constexpr int kDefaultSearchEverySeconds = 300;
// One day is the longest allowed interval between discovery rounds.
constexpr int kLongestSearchEverySeconds = 24 * 60 * 60;
constexpr int kShortestCheckMs = 100;

struct ServeArgs {
    std::string listen = kDefaultListen;
    bool loopback = false;
    int searchEvery = kDefaultSearchEverySeconds;
    std::filesystem::path home;
    // The default heartbeat check period is also the upper limit accepted by --check-ms.
    int checkMs = static_cast<int>(kHeartbeatCheckPeriod.count());
};

// Produces the same JSON objects as list --format json and is handed to the service as its
// /devices producer.
std::string DevicesJson(const std::vector<agent::FleetDevice>& devices) {
    std::vector<ListedDevice> listed;
    listed.reserve(devices.size());
    for (const agent::FleetDevice& d : devices) {
        listed.push_back({d.record, d.reported});
    }
    std::ostringstream out;
    WriteDevices(out, listed, OutputFormat::Json);
    return out.str();
}

double UnixSeconds() {
    using namespace std::chrono;
    // The wall-clock time as fractional seconds since the epoch, passed to the service with the
    // version.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int RunServe(const ServeArgs& args, std::ostream& out, std::ostream& err) {
    std::string error;
    // A bad --listen value is a usage error reported before the engine starts.
    const auto address = agent::ParseListenAddress(args.listen, error);
    if (!address) {
        err << "cpe-cli: --listen: " << error << "\n";
        return kExitUsage;
    }
    SessionArgs sessionArgs;
    sessionArgs.loopback = args.loopback;
    sessionArgs.home = args.home;
    // The holder's URL first names the requested address, which may carry port 0; it is replaced
    // below once the real port is known.
    sessionArgs.holder = {"cpe-cli serve", 0, "http://" + agent::AddressText(*address), ""};
    sessionArgs.heartbeatCheck = std::chrono::milliseconds(args.checkMs);
    CliSession session(sessionArgs);
    if (const int rc = session.Start(err); rc != kExitOk) {
        return rc;
    }
    std::atomic<bool> stopping{false};
    agent::AgentService service(session.engine().store(), session.engine().link(),
                                {CPE_VERSION, UnixSeconds()}, DevicesJson,
                                [&] { return session.engine().linkRunning() && !stopping; });
    agent::AgentServer server(service);
    if (!server.Start(*address, error)) {
        err << "cpe-cli: " << error << "\n";
        LOG_ERROR("serve: %s", error.c_str());
        return kExitSockets;
    }
    // The requested address is copied with the port the server actually bound, converted to
    // network byte order by htons.
    sockaddr_in bound = *address;
    bound.sin_port = htons(server.port());
    const std::string url = "http://" + agent::AddressText(bound);
    InstanceHolder self = session.engine().instance().self();
    self.url = url; // the port the system chose, when 0 was asked
    session.engine().instance().SetHolder(std::move(self));
    if (!agent::IsLoopbackAddress(bound)) {
        // Anyone who reaches the address reads the inventory: the operator chose it, say so.
        err << "cpe-cli: serving on " << url << ", which is not a loopback address\n";
        LOG_INFO("serve: %s is not a loopback address; every host that reaches it reads the inventory",
                 url.c_str());
    }
    LOG_INFO("serve: %s, search every %d s, heartbeat check every %d ms", url.c_str(), args.searchEvery,
             args.checkMs);
    out << "serving " << url << " (/metrics, /devices, /healthz)" << std::endl;

    using Clock = agent::DiscoveryRounds::Clock;
    // One search starts at once; the rounds object schedules the next one searchEvery seconds
    // later.
    BeginDiscovery(session.link(), false, {});
    agent::DiscoveryRounds rounds(std::chrono::seconds(args.searchEvery), Clock::now());
    for (;;) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(rounds.next() - Clock::now());
        // The wait until the next round is clamped to at least 1 ms, so an overdue round never
        // passes a zero or negative timeout.
        if (WaitForStopSignal(static_cast<int>(std::max<long long>(wait.count(), 1)))) {
            break;
        }
        // Searching happens only when the round is due, so the loop does not search early even if
        // the wait returns before that time.
        if (Clock::now() >= rounds.next()) {
            session.link().SendDiscover(); // adds devices; releases none
            rounds.Passed();
        }
    }
    // stopping turns the service's running callback false before the server stops.
    stopping = true;
    LOG_INFO("serve: stop signal; releasing the managed devices");
    server.Stop();
    return kExitOk; // the session's end releases the devices (type 17) and deletes data.mdb
}

} // namespace

namespace {

class ServeCommand final : public Command {
public:
    ServeCommand()
        : Command("serve",
                  "watch this segment and export it over read-only HTTP: /metrics, /devices, /healthz") {}
    int Run() override { return RunServe(args_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_option("--listen", args_.listen, "ADDRESS:PORT to serve on (default 127.0.0.1:9798)");
        c.add_flag("--loopback", args_.loopback, "use only lo (127.0.0.1/8)");
        c.add_option("--search-every", args_.searchEvery, "seconds between discovery rounds (default 300)")
            ->check(CLI::Range(static_cast<int>(agent::DiscoveryRounds::kShortestEvery.count()),
                               kLongestSearchEverySeconds));
        c.add_option("--home", args_.home, "folder for the log and the device database");
        c.add_option("--check-ms", args_.checkMs, "period of the heartbeat check (default 10000)")
            ->check(CLI::Range(kShortestCheckMs, static_cast<int>(kHeartbeatCheckPeriod.count())))
            ->group("");
    }

private:
    ServeArgs args_;
};

} // namespace

std::unique_ptr<Command> MakeServeCommand() {
    return std::make_unique<ServeCommand>();
}

} // namespace cpe::cli
