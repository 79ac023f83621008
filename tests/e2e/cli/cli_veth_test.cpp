// Address changes by cpe-cli over a veth pair (root only): the devices move and answer at their
// new addresses.
#include "cli_run.h"

namespace cpe::e2e {
namespace {

// Puts the simulator on the namespace side of a veth pair, serving the three MACs below, and runs
// cpe-cli without --loopback so its requests cross the pair.
class CliVethTest : public CliOpsFixture {
protected:
    NamespacePair pair;

    void SetUp() override {
        CliOpsFixture::SetUp();
        // If the pair cannot be created, SetUp returns early, with no fleet file and no simulator
        // started.
        if (!CreatePair(pair)) {
            return;
        }
        nlohmann::json fleet = {{"devices", nlohmann::json::array()}};
        for (const std::string& mac : macs) {
            // Each device fixes only its MAC and work mode; --seed 5 generates the rest.
            fleet["devices"].push_back({{"mac", mac}, {"work_mode", 1}});
        }
        std::ofstream(PathIn("fleet.json")) << fleet.dump();
        StartSim({"--interface", pair.InterfaceB(), "--addresses", "10.77.1.0/24", "--devices", "3", "--seed",
                  "5", "--fleet", PathIn("fleet.json"), "--answer-spread-ms", "50", "--time-scale", "0.05"},
                 pair.ExecPrefix());
    }

    // Initialized when the fixture is constructed, so SetUp can use it even though it is declared
    // after SetUp.
    std::vector<std::string> macs = {"02:00:00:00:01:01", "02:00:00:00:01:02", "02:00:00:00:01:03"};
};

// macs[2] is listed before macs[0], so the results follow command-line order, not MAC order.
TEST_F(CliVethTest, SetIpGivesTheRangeInOrderAndEachDeviceAnswersAtItsNewAddress) {
    const auto run =
        Cli({"set-ip", "--from", "10.77.2.254", "--to", "10.77.3.20", "--mask", "255.255.0.0", "--gateway",
             "10.77.0.254", macs[2], macs[0], "--seconds", "2", "--format", "json"});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    const auto results = nlohmann::json::parse(run.out);
    ASSERT_EQ(results.size(), 2u);
    // .255 and .0 are skipped: the second device gets 10.77.3.1.
    EXPECT_EQ(results[0]["detail"], "answers at 10.77.2.254");
    EXPECT_EQ(results[1]["detail"], "answers at 10.77.3.1");
    for (const auto& r : results) {
        EXPECT_TRUE(r["verified"].get<bool>()) << r.dump();
    }
    Events().Refresh();
    const auto requests = Events().Matching({{"dir", "rx"}, {"msg_type", 3}, {"mac", macs[2]}});
    ASSERT_FALSE(requests.empty());
    // Fixed address 10.77.2.254/255.255.0.0, gateway 10.77.0.254, then the reported DNS bytes and 1.
    EXPECT_EQ(requests[0]["payload"].get<std::string>().substr(0, 26), "010a4d02feffff00000a4d00fe");
    // macs[1] was not named, so it receives no address request.
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 3}, {"mac", macs[1]}}), 0u);
}

TEST_F(CliVethTest, AnAddressTheRulesRefuseSendsNothing) {
    // Only --from is given, with a gateway equal to the address; the command refuses with exit
    // code 5.
    const auto run = Cli({"set-ip", "--from", "10.77.2.10", "--mask", "255.255.0.0", "--gateway",
                          "10.77.2.10", macs[0], "--seconds", "2"});
    EXPECT_EQ(run.rc, 5) << run.out << run.err;
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 3}}), 0u);
}

TEST_F(CliVethTest, ConfigureWithANewAddressIsVerifiedAtTheNewAddress) {
    // Empty --gateway, --dns1 and --dns2 values are passed as empty arguments, and the command
    // still succeeds.
    const auto run = Cli({"configure", macs[1], "--ip", "10.77.4.9", "--mask", "255.255.0.0", "--gateway", "",
                          "--dns1", "", "--dns2", "", "--seconds", "2", "--format", "json"});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    const auto result = nlohmann::json::parse(run.out)[0];
    EXPECT_TRUE(result["verified"].get<bool>()) << result.dump();
    EXPECT_EQ(result["answer"], "type 3: 0");
    Events().Refresh();
    // The simulator logs exactly one "address" state when the device takes its new address.
    EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", macs[1]}, {"what", "address"}}), 1u);
}

TEST_F(CliVethTest, ScanMacFindsTheOneDeviceAndAdaptersListsTheInterface) {
    // The raw frame is addressed to the device's MAC; the simulator's end of the pair takes it,
    // as the device's own interface would have it.
    ASSERT_EQ(RunCommand({"ip", "netns", "exec", pair.Name(), "ip", "link", "set", "dev", pair.InterfaceB(),
                          "address", macs[1]}),
              0);
    // macs[1] written as three dotted groups of four hex digits.
    const auto scan = Cli({"scan-mac", "0200.0000.0102", "--seconds", "3", "--format", "json"});
    ASSERT_EQ(scan.rc, 0) << scan.err;
    const auto found = nlohmann::json::parse(scan.out);
    ASSERT_EQ(found.size(), 1u) << scan.out;
    EXPECT_EQ(found[0]["mac"], macs[1]);

    // Called with home = false, so no --home option is passed to adapters.
    const auto adapters = Cli({"adapters", "--format", "json"}, false);
    ASSERT_EQ(adapters.rc, 0) << adapters.err;
    bool listed = false;
    for (const auto& a : nlohmann::json::parse(adapters.out)) {
        // The interface counts as listed only if its first address is 10.77.0.1.
        listed = listed || (a["name"] == pair.InterfaceA() && a["addresses"][0]["ip"] == "10.77.0.1");
    }
    EXPECT_TRUE(listed) << adapters.out;
}

} // namespace
} // namespace cpe::e2e
