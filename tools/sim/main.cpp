// cpe-sim: a fleet of simulated CPE devices for tests, demos and benchmarks.
#include "EventLog.h"
#include "FaultPlan.h"
#include "SimControl.h"
#include "SimFleet.h"
#include "SimLoop.h"
#include "SimSockets.h"
#include "address_setup.h"
#include "device_catalogue.h"
#include "fleet_gen.h"
#include "fleet_json.h"
#include "sim_log.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/resource.h>

using namespace cpe::sim;

namespace {

// Holds the parsed command line. The delay, silent, fail and upgradeFail options stay as text
// until they are parsed into `faults` after CLI parsing.
struct Args {
    std::size_t devices = 10;
    std::size_t odd = 0;
    std::uint64_t seed = 1;
    std::string fleetFile, dumpFile, interface, addresses, events, control;
    bool loopback = false, quiet = false;
    double duration = 0;
    std::string delay, silent, fail, upgradeFail;
    std::uint16_t model = 0; // 0: the catalogue's models in turn
    FleetTiming timing;
    FaultOptions faults;
};

// Raises the soft limit on open files to the hard limit. If the query or the set fails, the limit
// stays as it was and the run goes on.
void RaiseFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// Prints the reason to stderr after the program name and returns exit status 1, which main passes
// on.
int Fail(const std::string& why) {
    std::fprintf(stderr, "cpe-sim: %s\n", why.c_str());
    return 1;
}

// Without --fleet, plans --devices addresses in the block and generates the fleet. With a file,
// reads the whole file as bytes and hands it to FleetFromText, putting the file name in front of
// any error.
bool BuildFleet(const Args& a, const Cidr& cidr, std::vector<SimDevice>& fleet, std::string& why) {
    if (a.fleetFile.empty()) {
        AddressPlan plan;
        if (!PlanAddresses(cidr, a.devices, plan, why)) {
            return false;
        }
        fleet = GenerateFleet(a.seed, plan, a.odd, a.model);
        return true;
    }
    std::ifstream in(a.fleetFile, std::ios::binary);
    if (!in) {
        why = "cannot read " + a.fleetFile;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!FleetFromText(text, a.seed, cidr, fleet, why)) {
        why = a.fleetFile + ": " + why;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Taken before parsing, so startup_seconds in the ready event covers parsing, fleet building,
    // address setup and socket opening.
    const auto started = std::chrono::steady_clock::now();
    Args a;
    CLI::App app{"cpe-sim: a fleet of simulated CPE devices"};
    app.add_option("--devices", a.devices, "number of generated devices")->check(CLI::Range(1, 60000));
    app.add_option("--seed", a.seed, "seed of the generated fleet and of the faults");
    auto* fleetFile =
        app.add_option("--fleet", a.fleetFile, "JSON file with explicit devices")->check(CLI::ExistingFile);
    // --odd and --model shape only generated fleets, so CLI11 refuses them together with --fleet.
    app.add_option("--odd", a.odd,
                   "this many generated devices break their model's rules (channel or version text of the "
                   "other band, an SSID the console refuses)")
        ->excludes(fleetFile);
    app.add_option("--dump-fleet", a.dumpFile, "write the fleet as JSON to this file");
    auto* lo = app.add_flag("--loopback", a.loopback, "devices on 127.x addresses");
    auto* itf = app.add_option("--interface", a.interface, "devices on addresses of this interface");
    lo->excludes(itf);
    app.add_option("--addresses", a.addresses,
                   "address block of the devices (default 127.1.0.0/16 on loopback)");
    app.add_option("--reboot-seconds", a.timing.rebootSeconds, "silent time of a reboot")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--heartbeat-seconds", a.timing.heartbeatSeconds, "heartbeat period")
        ->check(CLI::PositiveNumber);
    app.add_option("--answer-spread-ms", a.timing.answerSpreadMs,
                   "window over which discovery answers spread")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--survey-seconds", a.timing.surveySeconds, "time a survey takes")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--tftp-port", a.timing.tftpPort, "port of the console's file server");
    app.add_option("--model", a.model, "every generated device of this type code")
        ->check(CLI::IsMember(std::vector<std::uint16_t>(ModelCodes().begin(), ModelCodes().end())))
        ->excludes(fleetFile);
    app.add_option("--transfer-seconds", a.timing.transferSeconds, "least time a firmware fetch takes")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--install-seconds", a.timing.upgradeFlashSeconds,
                   "time between a finished fetch and the upgrade's result")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--upgrade-fail", a.upgradeFail,
                   "devices (indexes, e.g. 0,7) whose upgrade fails after the fetch");
    app.add_option("--loss", a.faults.loss, "probability that a datagram is lost")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--duplicate", a.faults.duplicate, "probability that a datagram goes out twice")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--malformed", a.faults.malformed, "probability that a datagram goes out cut or corrupted")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--delay-ms", a.delay, "answer delay range A-B in milliseconds");
    app.add_option("--silent", a.silent, "message types never answered, e.g. 2,9");
    app.add_option("--fail", a.fail, "message types answered with a failure, e.g. 7,11");
    app.add_option("--time-scale", a.faults.timeScale, "factor for every device delay")
        ->check(CLI::PositiveNumber);
    app.add_option("--events", a.events, "append one JSON line per datagram and state change");
    app.add_option("--control", a.control,
                   "FIFO of run-time commands: silence I S, restart I, move I ADDR, dump PATH");
    app.add_option("--duration", a.duration, "end after this many seconds")->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", a.quiet, "no diagnostics on stderr");
    // Returns from main on --help or on a parse error.
    CLI11_PARSE(app, argc, argv);
    SetSimLogQuiet(a.quiet);

    std::string why;
    // One placement is required; the excludes above already forbid giving both.
    if (!a.loopback && a.interface.empty()) {
        return Fail("choose --loopback or --interface IF --addresses CIDR");
    }
    if (!a.interface.empty() && a.addresses.empty()) {
        return Fail("--interface needs --addresses CIDR");
    }
    // Each text option is parsed only when it was given, and the first one that fails ends the run
    // with its reason.
    if ((!a.delay.empty() && !ParseDelayRange(a.delay, a.faults.delayMinMs, a.faults.delayMaxMs, why)) ||
        (!a.silent.empty() && !ParseTypeList(a.silent, a.faults.silent, why)) ||
        (!a.fail.empty() && !ParseTypeList(a.fail, a.faults.fail, why)) ||
        (!a.upgradeFail.empty() && !ParseDeviceList(a.upgradeFail, a.devices, a.faults.upgradeFail, why))) {
        return Fail(why);
    }
    Cidr cidr;
    const std::string block = a.addresses.empty() ? "127.1.0.0/16" : a.addresses;
    if (!ParseCidr(block, cidr)) {
        return Fail("not an address block: " + block);
    }
    std::vector<SimDevice> fleet;
    if (!BuildFleet(a, cidr, fleet, why)) {
        return Fail(why);
    }
    // The dump is written before any address or socket setup. Invalid UTF-8 in text fields is
    // replaced rather than making dump throw, and non-ASCII text is kept as is.
    if (!a.dumpFile.empty()) {
        std::ofstream out(a.dumpFile);
        out << FleetToJson(fleet).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!out) {
            return Fail("cannot write " + a.dumpFile);
        }
    }
    RaiseFileLimit();

    const std::string ifname = a.loopback ? "lo" : a.interface;
    unsigned ifindex = 0;
    Ipv4 ifaddr = 0;
    if (!InterfaceInfo(ifname, ifindex, ifaddr, why)) {
        return Fail(why);
    }
    if (a.loopback) {
        ParseIp("127.0.0.1", ifaddr);
    }
    std::vector<Ipv4> addrs;
    for (const SimDevice& d : fleet) {
        addrs.push_back(d.address);
    }
    // Addresses the run adds are removed again at its end, so a namespace can host the next run.
    std::vector<std::string> added;
    // Each loopback address gets /32, and each interface address gets the block's prefix. If
    // adding fails partway, the addresses already added are removed here, because the Cleanup
    // guard does not exist yet.
    if (!AddAddresses(ifname, addrs, a.loopback ? 32 : cidr.prefix, why, &added)) {
        RemoveAddresses(ifname, added);
        return Fail(why);
    }
    // Lets the simulation add an address while it runs. The prefix comes from the mask, or 24 when
    // the mask gives no positive prefix; loopback always uses /32. Each added address goes into
    // `added`, so the guard below removes it too.
    AddressAdder adder = [ifname, loopback = a.loopback, &added](Ipv4 addr, Ipv4 mask, std::string& w) {
        const int prefix = PrefixOf(mask);
        return AddAddresses(ifname, {addr}, loopback ? 32 : (prefix > 0 ? prefix : 24), w, &added);
    };
    // Its destructor runs on every return after this point, both later Fail calls and the normal
    // end, and removes everything in `added`. It holds references, which stay valid because
    // `ifname` and `added` are declared earlier and so are destroyed later.
    struct Cleanup {
        const std::string& ifname;
        const std::vector<std::string>& added;
        ~Cleanup() { RemoveAddresses(ifname, added); }
    } cleanup{ifname, added};

    EventLog events;
    if (!a.events.empty() && !events.Open(a.events)) {
        return Fail("cannot open the event log " + a.events);
    }
    SimLoop loop;
    SimSockets sockets;
    // Either the loop or the sockets failing ends the run before the simulation is built.
    if (!loop.Ok() || !sockets.Open(ifindex, ifaddr, why)) {
        return Fail("cannot listen: " + why);
    }
    // Seeded with the same seed as the fleet, so --seed fixes both the devices and the fault
    // decisions.
    FaultPlan faults(a.faults, a.seed);
    // The fleet is moved into the simulation, and the local vector is not used after this.
    SimFleet sim(std::move(fleet), a.timing, a.seed, loop, sockets, faults, events, adder);
    // Discovery and requests come in on separate descriptors, and the loop calls the matching
    // handler when each becomes readable.
    loop.Watch(sockets.DiscoveryFd(), [&sim] { sim.OnDiscoveryReadable(); });
    loop.Watch(sockets.RequestFd(), [&sim] { sim.OnRequestReadable(); });
    SimControl control(sim, std::cout);
    if (!a.control.empty()) {
        if (!control.Open(a.control, why)) {
            return Fail(why);
        }
        // The control FIFO is watched only when --control is given, and command output goes to
        // stdout.
        loop.Watch(control.Fd(), [&control] { control.OnReadable(); });
    }
    // The ready event and the stdout line come only after every watch is registered, and std::endl
    // flushes the line at once.
    events.Line({{"event", "ready"},
                 {"devices", sim.Devices().size()},
                 {"interface", ifname},
                 {"seed", a.seed},
                 {"startup_seconds",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()}});
    std::cout << "ready" << std::endl;
    loop.Run(a.duration);
    // The final statistics go to the event log. After return, Cleanup removes the added addresses.
    events.Line(sim.Stats());
    return 0;
}
