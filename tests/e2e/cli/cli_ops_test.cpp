// cpe-cli's device commands against cpe-sim on loopback: the requests on the wire, the answers,
// the verification by a fresh report, and the exit codes.
#include "SimProcess.h"
#include "cli_run.h"

#include <chrono>
#include <csignal>
#include <set>

namespace cpe::e2e {
namespace {

// The fleet's first device, the one every command here changes; the configure test's other device
// is kOtherMac, whose empty Changes list shows a command left it alone.
constexpr const char* kMac = "02:00:00:00:00:01";
constexpr const char* kOtherMac = "02:00:00:00:00:02";

class CliOpsTest : public CliOpsFixture {
protected:
    // Two access points of generated models with fixed MACs, names and power ranges.
    void StartFleet(std::vector<std::string> faults = {}) {
        // Only the first device gets a power range (8 to 26); the refusal test's "Power value
        // range:8-26" message comes from it. The second sets just its name and mode, and --seed 5
        // fills in its other fields.
        nlohmann::json fleet = {{"devices",
                                 {{{"mac", kMac},
                                   {"ap_name", "Roof"},
                                   {"work_mode", 1},
                                   {"tx_power_min", 8},
                                   {"tx_power_max", 26},
                                   {"tx_power", 20},
                                   {"tdmaEn", 0}},
                                  {{"mac", kOtherMac}, {"ap_name", "Mast"}, {"work_mode", 1}}}}};
        // Written before StartSim, because the simulator reads the file named by --fleet when it
        // starts.
        std::ofstream(PathIn("fleet.json")) << fleet.dump();
        std::vector<std::string> args = {
            "--loopback",         "--devices",          "2",  "--seed",       "5",   "--fleet",
            PathIn("fleet.json"), "--answer-spread-ms", "50", "--time-scale", "0.05"};
        // Fault options go after the fixed arguments, for example {"--fail", "8", "--silent",
        // "19"} in the refusal test.
        args.insert(args.end(), faults.begin(), faults.end());
        StartSim(args);
    }

    // The report the simulator sent for `mac` first: the bytes the forms echo.
    std::string FirstReport(const std::string& mac) {
        // Refresh first, so lines the simulator logged since the last read are included in
        // Matching.
        Events().Refresh();
        const auto reports = Events().Matching({{"dir", "tx"}, {"msg_type", 2}, {"mac", mac}});
        // Returns an empty string when the simulator logged no report for `mac`; the caller's
        // ASSERT_GE on the size then stops the test.
        return reports.empty() ? std::string() : reports.front().value("payload", "");
    }
};

// Two lowercase digits per byte, high nibble first: 'P' (0x50) gives "50". Going through unsigned
// char keeps a UTF-8 byte of 0x80 or more from giving a negative index into kDigits.
std::string Hex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xf];
    }
    return hex;
}

TEST_F(CliOpsTest, ConfigureSendsTheChangedBlocksInTheSaveOrderAndVerifiesThem) {
    StartFleet();
    // Any usual spelling of the MAC.
    const auto run =
        Cli({"configure", "02-00-00-00-00-01", "--loopback", "--seconds", "1", "--ssid", "Harbour", "--name",
             "Pier-7", "--reboot-at", "03:30", "--reboot-days", "mon,fri", "--format", "json"});
    // The command's stdout and stderr are printed only when the exit code is not 0.
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    const auto results = nlohmann::json::parse(run.out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["mac"], kMac);
    EXPECT_TRUE(results[0]["verified"].get<bool>()) << results[0].dump();
    // The answer lists each request's message type and the device's status, in send order.
    EXPECT_EQ(results[0]["answer"], "type 8: 0, type 4: 0, type 5: 0");

    const auto changes = Changes(kMac);
    // Three options give three requests, even though --reboot-at and --reboot-days both change the
    // one schedule request.
    ASSERT_EQ(changes.size(), 3u) << nlohmann::json(changes).dump();
    // Name, then wireless, then the schedule: the management page's send order.
    EXPECT_EQ(changes[0]["msg_type"], 8);
    EXPECT_EQ(changes[1]["msg_type"], 4);
    EXPECT_EQ(changes[2]["msg_type"], 5);
    // Name: 32 bytes of text zero-padded, then its length.
    EXPECT_EQ(changes[0]["payload"], Hex("Pier-7") + std::string((32 - 6) * 2, '0') + "06");
    // Schedule: on, Monday (0x02) and Friday (0x20), 03:30 as minute 210 little-endian.
    EXPECT_EQ(changes[2]["payload"], "0122d200");
    // Wireless: the reported block (report bytes 100 to 427) with the SSID field (block offset
    // 31, 32 bytes and its length) replaced.
    const std::string report = FirstReport(kMac);
    // The report must reach byte 428, which is offset 100 plus the 328-byte block; each byte is
    // two hex digits.
    ASSERT_GE(report.size(), 428u * 2);
    std::string block = report.substr(100 * 2, 328 * 2);
    // The 33 replaced bytes are the 7 bytes of "Harbour", 25 zero bytes and the length 07.
    block.replace(31 * 2, 33 * 2, Hex("Harbour") + std::string((32 - 7) * 2, '0') + "07");
    const std::string sent = changes[1]["payload"];
    // Only the first 328 bytes are compared, so anything the request carries after the reported
    // block is not checked.
    EXPECT_EQ(sent.substr(0, 328 * 2), block);
    // The other device was left alone.
    EXPECT_TRUE(Changes(kOtherMac).empty());
}

// All three cases run against the same simulator; each one must end with exit code 5, a message on
// stderr and nothing on stdout.
TEST_F(CliOpsTest, AValueTheTabRefusesExitsFiveWithItsMessageAndSendsNothing) {
    StartFleet();
    struct Case {
        std::vector<std::string> values;
        std::string message;
    };
    const Case cases[] = {
        {{"--power", "99"}, "Power value range:8-26"},
        {{"--security", "wpa2-psk", "--cipher", "aes", "--key", "short"}, ""},
        {{"--channel", "999"}, "--channel \"999\" is not offered for this device"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"configure", kMac, "--loopback", "--seconds", "1"};
        args.insert(args.end(), c.values.begin(), c.values.end());
        const auto run = Cli(args);
        // Labels any failure with the case's first option, so the failing case can be told apart.
        SCOPED_TRACE(c.values.front());
        EXPECT_EQ(run.rc, 5) << run.out << run.err;
        EXPECT_FALSE(run.err.empty());
        if (!c.message.empty()) {
            // rfind with position 0 returns 0 only when stderr starts with the message.
            EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        }
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Checked once after the loop: none of the three refused cases sent a request.
    EXPECT_TRUE(Changes(kMac).empty());
}

TEST_F(CliOpsTest, DryRunPrintsTheRequestsAndSendsNothing) {
    StartFleet();
    const auto run = Cli({"configure", kMac, "--loopback", "--seconds", "1", "--ssid", "Harbour", "--dry-run",
                          "--format", "json"});
    ASSERT_EQ(run.rc, 0) << run.err;
    const auto requests = nlohmann::json::parse(run.out);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["msg_type"], 4);
    EXPECT_EQ(requests[0]["fields"]["ssid"], "Harbour");
    // The payload is hex, two digits per byte, so its length is twice data_len.
    EXPECT_EQ(requests[0]["payload"].get<std::string>().size(),
              requests[0]["data_len"].get<std::size_t>() * 2);
    EXPECT_TRUE(Changes(kMac).empty());

    const auto reboot =
        Cli({"reboot", kMac, "--loopback", "--seconds", "1", "--dry-run", "--format", "json"});
    ASSERT_EQ(reboot.rc, 0) << reboot.err;
    // A reboot dry run prints one request of type 9 and, like configure, sends nothing.
    EXPECT_EQ(nlohmann::json::parse(reboot.out)[0]["msg_type"], 9);
    EXPECT_TRUE(Changes(kMac).empty());
}

TEST_F(CliOpsTest, RenameAndSwitchAreVerifiedByTheFreshReport) {
    StartFleet();
    // The MAC is written as three dotted groups of four hex digits and still finds kMac.
    const auto rename = Cli({"rename", "0200.0000.0001", "北区-1", "--loopback", "--seconds", "1"});
    ASSERT_EQ(rename.rc, 0) << rename.out << rename.err;
    EXPECT_NE(rename.out.find("fresh report names it \"北区-1\""), std::string::npos) << rename.out;
    auto changes = Changes(kMac);
    ASSERT_EQ(changes.size(), 1u);
    // A name with a Chinese character goes out as UTF-8: eight bytes.
    EXPECT_EQ(changes[0]["payload"], Hex("北区-1") + std::string((32 - 8) * 2, '0') + "08");

    const auto on =
        Cli({"switch", "--airslot", "on", kMac, "--loopback", "--seconds", "1", "--format", "csv"});
    EXPECT_EQ(on.rc, 0) << on.out << on.err;
    changes = Changes(kMac);
    // Changes is cumulative, so the rename stays at index 0 and the switch is the second request.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1]["msg_type"], 19);
    // Sixteen bytes: "0001" followed by 14 zero bytes.
    EXPECT_EQ(changes[1]["payload"], "0001" + std::string(14 * 2, '0'));
    EXPECT_NE(on.out.find("fresh report shows it on"), std::string::npos) << on.out;
}

TEST_F(CliOpsTest, ARefusingOrSilentDeviceAndAnUnknownMacFail) {
    // The simulator refuses type 8 (name) requests and leaves type 19 (switch) requests
    // unanswered, as the answers checked below show.
    StartFleet({"--fail", "8", "--silent", "19"});
    const auto refused = Cli({"rename", kMac, "Tower", "--loopback", "--seconds", "1", "--format", "json"});
    // Exit code 1 when a device refuses; its result is still printed as JSON on stdout.
    EXPECT_EQ(refused.rc, 1) << refused.err;
    auto result = nlohmann::json::parse(refused.out)[0];
    EXPECT_FALSE(result["verified"].get<bool>());
    EXPECT_EQ(result["answer"], "type 8: 1");
    EXPECT_EQ(result["detail"], "the device refused the request");

    // The second MAC is not in the fleet; results come in the order the MACs were given, so it is
    // at index 1.
    const auto silent = Cli({"switch", "--airslot", "on", kMac, "02:00:00:00:00:99", "--loopback",
                             "--seconds", "1", "--format", "json"});
    EXPECT_EQ(silent.rc, 1) << silent.err;
    const auto results = nlohmann::json::parse(silent.out);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["answer"], "type 19: none");
    EXPECT_EQ(results[0]["detail"], "no answer after the retries");
    EXPECT_FALSE(results[1]["found"].get<bool>());
    EXPECT_EQ(results[1]["detail"], "not found");
    // The first send and two retries, 200 ms apart.
    Events().Refresh();
    // Counts raw rx lines, not Changes (which drops repeats): one send plus retransmission_max=2
    // from the fixture's Setting.ini gives 3.
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 19}, {"mac", kMac}}), 3u);
}

// Both devices are rebooted, and each is verified only once the simulator logs exactly one "back"
// state for it.
TEST_F(CliOpsTest, RebootWaitsForTheDevicesToComeBack) {
    StartFleet();
    const auto run = Cli({"reboot", kMac, kOtherMac, "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    for (const auto& r : nlohmann::json::parse(run.out)) {
        EXPECT_TRUE(r["verified"].get<bool>()) << r.dump();
        EXPECT_EQ(r["detail"], "restarted and back online");
    }
    Events().Refresh();
    for (const char* mac : {kMac, kOtherMac}) {
        EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", mac}, {"what", "back"}}), 1u) << mac;
    }
}

TEST_F(CliOpsTest, RestoreAndUpgradeComeBackVerified) {
    // The simulator and the upgrade command are given the same fixed TFTP port.
    constexpr int kTftpPort = 16969;
    StartFleet({"--tftp-port", std::to_string(kTftpPort)});
    const auto restore = Cli({"restore", kOtherMac, "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(restore.rc, 0) << restore.out << restore.err;
    // The restore answer is message type 10 with status 0.
    EXPECT_EQ(nlohmann::json::parse(restore.out)[0]["answer"], "type 10: 0");

    {
        std::ofstream firmware(PathIn("fw-2.bin"), std::ios::binary);
        firmware << std::string(70000, 'x');
    }
    const auto upgrade =
        Cli({"upgrade", "--file", PathIn("fw-2.bin"), kMac, "--loopback", "--seconds", "1", "--tftp-port",
             std::to_string(kTftpPort), "--tick-ms", "20", "--format", "json"});
    ASSERT_EQ(upgrade.rc, 0) << upgrade.out << upgrade.err;
    const auto result = nlohmann::json::parse(upgrade.out)[0];
    EXPECT_TRUE(result["verified"].get<bool>()) << result.dump();
    // Only the prefix is checked; the version after it is not compared.
    EXPECT_EQ(result["detail"].get<std::string>().rfind("restarted with version ", 0), 0u) << result.dump();
    const auto changes = Changes(kMac);
    ASSERT_FALSE(changes.empty());
    // The file's name, zero-padded to 260 bytes, its length, two zero bytes, then the size.
    std::string expected = Hex("fw-2.bin") + std::string((260 - 8) * 2, '0') + "08" + "000000" + "70110100";
    EXPECT_EQ(changes[0]["payload"], expected);
    Events().Refresh();
    // The simulator logs exactly one "upgraded" state for the device.
    EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", kMac}, {"what", "upgraded"}}), 1u);
}

// Two refusals, each with exit code 5: a file not named .bin, then too many MACs with a .bin file.
TEST_F(CliOpsTest, TooManyDevicesForAnUpgradeAreRefused) {
    StartFleet();
    std::ofstream(PathIn("fw.bin")) << "x";
    std::ofstream(PathIn("fw.txt")) << "x";
    std::vector<std::string> args = {"upgrade",   "--file", PathIn("fw.txt"), kMac, "--loopback",
                                     "--seconds", "1"};
    auto run = Cli(args);
    EXPECT_EQ(run.rc, 5) << run.err;
    // The whole of stderr must be this one line.
    EXPECT_EQ(run.err, "Upgrade file is not .bin file!\n");
    // Index 2 is the value of --file.
    args[2] = PathIn("fw.bin");
    for (int i = 0; i < 10; ++i) {
        // Adds 02:00:00:00:09:00 to 02:00:00:00:09:09, making eleven MACs with kMac.
        args.push_back("02:00:00:00:09:0" + std::to_string(i));
    }
    run = Cli(args);
    EXPECT_EQ(run.rc, 5) << run.err;
    // Neither refused run sent kMac anything.
    EXPECT_TRUE(Changes(kMac).empty());
}

TEST_F(CliOpsTest, ConfigureFromAFileTakesTheSameKeys) {
    StartFleet();
    // The file's keys are the option names without the leading "--".
    std::ofstream(PathIn("roof.json")) << R"({"ssid": "Harbour", "hide-ssid": true, "reboot-days": "everyday",
                                            "reboot-at": "04:05"})";
    const auto run = Cli({"configure", kMac, "--from", PathIn("roof.json"), "--loopback", "--seconds", "1",
                          "--format", "json"});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_TRUE(nlohmann::json::parse(run.out)[0]["verified"].get<bool>());
    const auto changes = Changes(kMac);
    // The SSID and the hidden flag go out in one wireless request (type 4), and the schedule in a
    // second.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]["msg_type"], 4);
    // Every weekday bit (0x02 to 0x80), 04:05 as minute 245.
    EXPECT_EQ(changes[1]["payload"], "01fef500");

    std::ofstream(PathIn("bad.json")) << R"({"sid": "typo"})";
    // The unknown key "sid" is a usage error, exit code 2.
    EXPECT_EQ(Cli({"configure", kMac, "--from", PathIn("bad.json"), "--loopback", "--seconds", "1"}).rc, 2);
}

TEST_F(CliOpsTest, AStopSignalDuringTheSearchEndsTheCommandBeforeAnythingIsSent) {
    StartFleet();
    const char* bin = std::getenv("CPE_BIN_DIR");
    // Run through SimProcess rather than Cli, because Cli waits for the command to exit and this
    // test needs its pid to send a signal.
    SimProcess cli(std::string(bin ? bin : ".") + "/cpe-cli", "");
    std::string why;
    // A 60-second search outlasts the waits below, so the command can only finish this early by
    // being stopped. XDG_RUNTIME_DIR is set to the test folder as Cli sets it.
    ASSERT_TRUE(cli.Start({"rename", kMac, "Tower", "--loopback", "--seconds", "60", "--home", Folder()},
                          std::chrono::seconds(5), why, {"env", "XDG_RUNTIME_DIR=" + Folder()}))
        << why;
    const auto start = std::chrono::steady_clock::now();
    // The search has begun: the engine runs, and the stop signals wait for the command.
    ASSERT_TRUE(Events().WaitFor(
        [&](const auto&) {
            // The first discovery request (type 1) reaching the simulator shows the search has
            // started.
            return Events().Count({{"dir", "rx"}, {"msg_type", 1}}) > 0;
        },
        std::chrono::seconds(20)));
    kill(cli.Pid(), SIGINT);
    std::string line;
    // Reads until the output closes or 20 seconds pass, so stderr is complete before StderrText.
    while (cli.ReadLine(line, std::chrono::seconds(20))) {
    } // until the command has closed its output on its way out
    const std::string err = cli.StderrText();
    // 130 is also what a death by SIGINT gives; the message shows the command's own way out.
    EXPECT_EQ(cli.Stop(), 130) << err;
    // Well under the 60-second search, which shows the signal ended it early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(err.find("interrupted during the search; nothing was sent"), std::string::npos) << err;
    // Confirms the message: no change request reached the device.
    EXPECT_TRUE(Changes(kMac).empty());
}

// The cases: no MAC; a MAC of five groups; a MAC with non-hex digits; switch without a setting; an
// --airslot value other than on or off; set-ip with no address options. Each exits 2.
TEST_F(CliOpsTest, UsageErrorsExitTwo) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"configure"},
             {"configure", "02:00:00:00:00", "--ssid", "x"},
             {"rename", "zz:00:00:00:00:01", "x"},
             {"switch", kMac},
             {"switch", "--airslot", "maybe", kMac},
             {"set-ip", kMac},
         }) {
        // The failure line names the command and its first argument, if any.
        EXPECT_EQ(Cli(args).rc, 2) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    }
}

TEST_F(CliOpsTest, EveryCommandsHelpListsItsOptions) {
    for (const char* command : {"list", "discover", "scan-mac", "configure", "rename", "set-ip", "switch",
                                "reboot", "restore", "adapters", "doctor"}) {
        // Each command's help exits 0 and contains an "OPTIONS" heading.
        const auto run = Cli({command, "--help"});
        EXPECT_EQ(run.rc, 0) << command;
        EXPECT_NE(run.out.find("OPTIONS"), std::string::npos) << command << run.out;
    }
    const auto configure = Cli({"configure", "--help"});
    // A sample of configure's options, from wireless to VLAN, schedule and file input, must each
    // appear in its help.
    for (const char* option : {"--ssid", "--security", "--wep-key4", "--radius-port", "--vlan-id", "--trunk",
                               "--reboot-days", "--dry-run", "--from"}) {
        EXPECT_NE(configure.out.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace cpe::e2e
