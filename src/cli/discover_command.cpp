/*
 * Runs the list (alias discover) and scan-mac commands, which both fill a DiscoverArgs and hand it
 * to RunDiscover. RunDiscover starts a CliSession, searches for the given seconds (as a MAC scan
 * when a MAC is set), and reads the stored devices while the link is still up. It then shuts the
 * link down and only afterwards writes the list in the chosen format. A search ended by a signal
 * still prints what was found and exits with kExitOk.
 */
#include "cli/discover_command.h"

#include "agent/fleet_snapshot.h"
#include "cli/command_options.h"
#include "engine/Engine.h"
#include "link/bytes.h"

#include <iostream>

namespace cpe::cli {
namespace {

// Moves each fleet record into a ListedDevice instead of copying it; devices that only answered
// discovery keep reported false, so the list can mark them.
std::vector<ListedDevice> CollectDevices(CSqlManagement& store, AcTransmitManage& link) {
    std::vector<ListedDevice> devices;
    for (agent::FleetDevice& d : agent::CollectFleetDevices(store, link)) {
        devices.push_back({std::move(d.record), d.reported});
    }
    return devices;
}

// The options list and scan-mac share: no --dry-run or --wait, as nothing is sent.
void AddSearchOptions(CLI::App& c, SessionArgs& session) {
    AddSecondsOption(c, session.seconds, "how long to search (default 10)");
    c.add_flag("--loopback", session.loopback, "use only lo (127.0.0.1/8)");
    AddFormatOption(c, session.format);
    c.add_option("--home", session.home, "folder for the log and the device database");
}

// The text has already passed the MacAddress transform on its option; the bytes start zeroed
// before parsing.
MacBytes Bytes(const std::string& canonical) {
    MacBytes bytes{};
    ParseMacText(canonical, bytes.data());
    return bytes;
}

class ListCommand final : public Command {
public:
    ListCommand()
        : Command("list", "search the network for --seconds and list the devices found (alias: discover)") {}
    int Run() override {
        // --mac is optional for list: when it is not given, args_.mac stays unset and the search
        // is a plain discovery, not a MAC scan.
        if (!mac_.empty()) {
            args_.mac = Bytes(mac_);
        }
        return RunDiscover(args_, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        c.alias("discover");
        AddSearchOptions(c, args_.session);
        c.add_option("--mac", mac_, "search for one device by MAC (a MAC scan)")
            ->transform(MacAddress())
            ->type_name("MAC");
    }

private:
    DiscoverArgs args_;
    std::string mac_;
};

class ScanMacCommand final : public Command {
public:
    ScanMacCommand()
        : Command("scan-mac", "find one device by MAC with a raw discovery frame (works across subnets)") {}
    int Run() override {
        // The MAC comes from the positional argument, so scan-mac always runs as a MAC scan.
        args_.mac = Bytes(mac_);
        return RunDiscover(args_, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacArgument(c, mac_, "the device's MAC");
        AddSearchOptions(c, args_.session);
    }

private:
    DiscoverArgs args_;
    std::string mac_;
};

} // namespace

int RunDiscover(const DiscoverArgs& args, std::ostream& out, std::ostream& err) {
    CliSession session(args.session);
    if (const int rc = session.Start(err); rc != kExitOk) {
        return rc;
    }
    // Discover returns false when a signal ended the wait; with no MAC, zeroed bytes are passed
    // and the has_value flag says whether they count.
    const bool interrupted =
        !session.Discover(args.session.seconds, args.mac.has_value(), args.mac.value_or(MacBytes{}));
    Engine& engine = session.engine();
    // The devices are collected before Shutdown, because collecting reads through the engine's
    // link.
    std::vector<ListedDevice> devices = CollectDevices(engine.store(), engine.link());
    engine.link().Shutdown();
    if (interrupted) {
        err << "cpe-cli: interrupted; the devices found so far:\n";
    }
    WriteDevices(out, devices, args.session.format);
    // An interrupted search is not a failure: the partial list is printed and the exit code stays
    // kExitOk.
    return kExitOk;
}

std::unique_ptr<Command> MakeListCommand() {
    return std::make_unique<ListCommand>();
}

std::unique_ptr<Command> MakeScanMacCommand() {
    return std::make_unique<ScanMacCommand>();
}

} // namespace cpe::cli
