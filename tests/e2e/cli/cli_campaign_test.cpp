// cpe-cli's firmware campaign against cpe-sim on loopback with a short time scale: the window's
// bound seen on the simulator's wire, the canary, the failure limit, the state file and Ctrl-C.
#include "cli_run.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Declares the process environment so the interrupt test can copy it into the child's environment,
// because posix_spawn takes an explicit envp.
extern char** environ;

namespace cpe::e2e {
namespace {

// The simulator and every campaign get this same TFTP port, so the two sides agree on it.
constexpr int kTftpPort = 16970;
// The simulated fleet is built with this model and every campaign asks for the same model.
constexpr int kModel = 14;

// Each test starts the simulator through StartFleet, then builds cpe-cli arguments with Campaign
// and runs them with Cli. It reads results from two places: the JSON summary on stdout, and the
// simulator's event log through Events().
class CliCampaignTest : public CliOpsFixture {
protected:
    // `devices` of one model; `faults` adds simulator options.
    void StartFleet(int devices, std::vector<std::string> extra = {}) {
        // The seed is fixed at 5, so every run gets the same fleet; the time scale of 0.05 speeds
        // up simulated waits.
        std::vector<std::string> args = {"--loopback",
                                         "--devices",
                                         std::to_string(devices),
                                         "--seed",
                                         "5",
                                         "--model",
                                         std::to_string(kModel),
                                         "--answer-spread-ms",
                                         "50",
                                         "--time-scale",
                                         "0.05",
                                         "--tftp-port",
                                         std::to_string(kTftpPort)};
        // Test-specific simulator options go after the defaults.
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
        // The firmware image is written after the simulator starts: 50000 bytes of 'f'. Every
        // campaign points --file at it.
        std::ofstream(PathIn("fw-9.bin"), std::ios::binary) << std::string(50000, 'f');
    }

    // Campaign only builds the argument list; the caller passes it to Cli or spawns it. It always
    // asks for JSON output, so that Summary can parse the last line. searchSeconds goes to
    // --seconds.
    std::vector<std::string> Campaign(std::vector<std::string> more, const char* searchSeconds = "2") {
        std::vector<std::string> args = {"upgrade",
                                         "--file",
                                         PathIn("fw-9.bin"),
                                         "--model",
                                         std::to_string(kModel),
                                         "--loopback",
                                         "--seconds",
                                         searchSeconds,
                                         "--tftp-port",
                                         std::to_string(kTftpPort),
                                         "--format",
                                         "json",
                                         "--yes"};
        // Per-test options go last.
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The last line of a JSON run: the summary.
    static nlohmann::json Summary(const std::string& out) {
        // Trailing newlines are skipped first. rfind then finds the newline before the last line;
        // npos means the output is a single line. For "a\nb\n", end is 2, start is 1, and "b\n" is
        // parsed. An empty output leaves end as npos and parse throws.
        const std::size_t end = out.find_last_not_of('\n');
        const std::size_t start = out.rfind('\n', end);
        return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
    }

    // How many upgrade requests each device received (distinct requests; retransmissions of one
    // request before its answer count once).
    std::map<std::string, int> Requests() {
        // Refresh first, so events written during the last CLI run are counted.
        Events().Refresh();
        std::map<std::string, int> count;
        // Counts are keyed by MAC, so size() gives the number of distinct devices asked; a line
        // without a MAC counts under the empty string.
        for (const auto& line : Events().Matching({{"event", "state"}, {"what", "upgrade"}})) {
            ++count[line.value("mac", "")];
        }
        return count;
    }
};

TEST_F(CliCampaignTest, FortyDevicesNeverMoreThanTenBetweenRequestAndReturn) {
    StartFleet(40);
    const auto run = Cli(Campaign({"--all", "--parallel", "10"}));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    const auto summary = Summary(run.out);
    EXPECT_EQ(summary["upgraded"], 40) << summary.dump();
    EXPECT_EQ(summary["failed"], 0);

    // Sweeps the event log in order. A device is open from the first type-11 datagram the
    // simulator receives until its "back" state, and widest records the largest number open at
    // once. A device that is already back is not reopened by a later type-11 line. A
    // retransmission while open re-inserts the same MAC, so it does not grow the set.
    Events().Refresh();
    std::set<std::string> open, back;
    std::size_t widest = 0;
    for (const auto& line : Events().Lines()) {
        const std::string mac = line.value("mac", "");
        if (line.value("dir", "") == "rx" && line.value("msg_type", 0) == 11 && !back.count(mac)) {
            open.insert(mac);
            widest = std::max(widest, open.size());
        } else if (line.value("event", "") == "state" && line.value("what", "") == "back" &&
                   open.count(mac)) {
            open.erase(mac);
            back.insert(mac);
        }
    }
    // The upper bound is the --parallel value; the lower bound of 5 shows the window did not run
    // devices one at a time.
    EXPECT_LE(widest, 10u);
    EXPECT_GE(widest, 5u) << "a sliding window keeps several devices busy";
    EXPECT_EQ(back.size(), 40u);
    EXPECT_EQ(Events().Count({{"event", "state"}, {"what", "upgraded"}}), 40u);
    // Every device in the summary must report a version different from the one it had before.
    for (const auto& device : summary["devices"]) {
        EXPECT_NE(device["version"], device["version_before"]) << device.dump();
    }
}

// With the simulator option --upgrade-fail 0, the canary fails, so the run exits 1 and the other
// 11 of 12 devices are never started.
TEST_F(CliCampaignTest, FailingCanaryStopsBeforeAnyOtherDevice) {
    StartFleet(12, {"--upgrade-fail", "0"});
    const auto run = Cli(Campaign({"--all"}));
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    const auto summary = Summary(run.out);
    EXPECT_EQ(summary["stop"], "stopped: a canary device did not come back upgraded");
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["not_started"], 11);
    // Requests() is keyed by MAC, so a size of 1 means one device was asked, not one datagram.
    EXPECT_EQ(Requests().size(), 1u) << "only the canary was asked";
}

// With a window of 10 and a limit of 3 failures, the devices already started may finish after the
// limit is hit. started is 20 minus not_started, and each started device is either upgraded or one
// of the 3 failures. For example, if not_started is 8, then 12 started and 9 were upgraded.
TEST_F(CliCampaignTest, ThreeFailuresStopNewStarts) {
    StartFleet(20, {"--upgrade-fail", "1,2,3"});
    const auto run = Cli(Campaign({"--all", "--parallel", "10", "--max-failures", "3"}));
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    const auto summary = Summary(run.out);
    EXPECT_EQ(summary["stop"], "stopped: too many devices failed");
    EXPECT_EQ(summary["failed"], 3);
    EXPECT_GT(summary["not_started"].get<int>(), 0);
    const int started = 20 - summary["not_started"].get<int>();
    EXPECT_EQ(static_cast<int>(Requests().size()), started);
    EXPECT_EQ(summary["upgraded"].get<int>() + 3, started) << "the running ones finished";
}

TEST_F(CliCampaignTest, StateFileSkipsTheUpgradedAndRetriesFailedOnlyWhenAsked) {
    StartFleet(6, {"--upgrade-fail", "2"});
    const std::string state = PathIn("campaign.json");
    // First run: one of the six devices fails, so exit code 1, five upgraded, and all six asked
    // once.
    auto run = Cli(Campaign({"--all", "--state", state}));
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    EXPECT_EQ(Summary(run.out)["upgraded"], 5);
    EXPECT_EQ(Requests().size(), 6u);

    // Second run with the same state file: the upgraded and the failed devices are all skipped,
    // and no device gets a second request.
    run = Cli(Campaign({"--all", "--state", state}));
    auto summary = Summary(run.out);
    EXPECT_EQ(summary["skipped"], 6) << run.out;
    EXPECT_EQ(Requests().size(), 6u);
    for (const auto& [mac, count] : Requests()) {
        EXPECT_EQ(count, 1) << mac;
    }

    // --retry-failed skips only the five upgraded devices. The failed one is asked again and fails
    // again, so the total rises from 6 to 7.
    run = Cli(Campaign({"--all", "--state", state, "--retry-failed"}));
    summary = Summary(run.out);
    EXPECT_EQ(summary["failed"], 1) << run.out;
    EXPECT_EQ(summary["skipped"], 5);
    int total = 0;
    for (const auto& [mac, count] : Requests()) {
        total += count;
    }
    EXPECT_EQ(total, 7) << "the failed device alone was asked again";

    // A state file spoilt by hand: one message with the file, line and key, and nothing sent.
    std::string text = Slurp(state);
    // "\"failed\"" and "\"broken\"" are both 8 characters, so the file's line layout stays the
    // same. The expected error names the key "state", so the first quoted "failed" is taken to be
    // a state value.
    text.replace(text.find("\"failed\""), 8, "\"broken\"");
    std::ofstream(state, std::ios::trunc) << text;
    run = Cli(Campaign({"--all", "--state", state}));
    // Exit code 2 and an unchanged total of 7 show the bad file was rejected before anything was
    // sent.
    EXPECT_EQ(run.rc, 2);
    EXPECT_NE(run.err.find(state + ": line "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("key \"state\": \"broken\" is not a device state"), std::string::npos) << run.err;
    total = 0;
    for (const auto& [mac, count] : Requests()) {
        total += count;
    }
    EXPECT_EQ(total, 7);
}

// A fifth of all datagrams lost, both ways: every device the search found ends upgraded or failed
// with its reason, no request goes out more often than the retransmission budget allows, nothing
// goes to a device the search did not find, and the state file says what the devices did.
TEST_F(CliCampaignTest, TwentyPercentLossEveryDeviceEndsUpgradedOrFailedWithItsReason) {
    constexpr std::size_t kDevices = 40;
    constexpr int kRetransmissions = 2; // the fixture's Setting.ini
    // --loss 0.2 makes the simulator drop a fifth of the datagrams in each direction.
    StartFleet(kDevices, {"--loss", "0.2"});
    const std::string state = PathIn("campaign.json");
    // Ticks of 200 ms: a device that never hears its request fails within 24 s, not 120 s. The
    // search runs three discovery passes, as an operator would on a link known to be poor.
    const auto run = Cli(Campaign({"--all", "--parallel", "10", "--canary", "0", "--max-failures", "1000",
                                   "--state", state, "--tick-ms", "200"},
                                  "7"));
    // Summary would throw on empty output, so the test stops here first and shows stderr instead.
    ASSERT_FALSE(run.out.empty()) << run.err;
    const auto summary = Summary(run.out);
    // The exit code follows the summary: 0 only when nothing failed.
    EXPECT_EQ(run.rc, summary["failed"] == 0 ? 0 : 1) << run.err;
    // Under loss the search may find fewer than the 40 devices; the checks below hold for the ones
    // found.
    const std::size_t found = summary["devices"].size();
    ASSERT_GT(found, 0u) << run.out;
    EXPECT_EQ(summary["upgraded"].get<std::size_t>() + summary["failed"].get<std::size_t>(), found)
        << summary.dump();

    Events().Refresh();
    std::map<std::string, nlohmann::json> recorded;
    // The state file is indexed by MAC. A size equal to found means one entry per found device,
    // with none extra.
    const auto stateFile = nlohmann::json::parse(Slurp(state));
    for (const auto& device : stateFile["devices"]) {
        recorded[device["mac"]] = device;
    }
    EXPECT_EQ(recorded.size(), found) << Slurp(state);
    std::set<std::string> inCampaign;
    for (const auto& device : summary["devices"]) {
        inCampaign.insert(device["mac"].get<std::string>());
    }
    // Every type-11 datagram the simulator received must name a device that is in the campaign.
    for (const auto& line : Events().Matching({{"dir", "rx"}, {"msg_type", 11}})) {
        EXPECT_TRUE(inCampaign.count(line.value("mac", ""))) << "asked but not found: " << line.dump();
    }
    for (const auto& device : summary["devices"]) {
        const std::string mac = device["mac"];
        // Lost ones included: the simulator logs a datagram before it drops it.
        const std::size_t asked = Events().Count({{"dir", "rx"}, {"mac", mac}, {"msg_type", 11}});
        EXPECT_GE(asked, 1u) << mac;
        EXPECT_LE(asked, 1u + kRetransmissions) << mac << ": asked beyond the retransmission budget";
        const std::size_t upgraded = Events().Count({{"event", "state"}, {"mac", mac}, {"what", "upgraded"}});
        // At most one upgrade state per device: no device is sent a second request after its first
        // is answered.
        EXPECT_LE(Events().Count({{"event", "state"}, {"mac", mac}, {"what", "upgrade"}}), 1u) << mac;
        if (device["state"] == "upgraded") {
            EXPECT_EQ(upgraded, 1u) << mac;
            EXPECT_NE(device["version"], device["version_before"]) << device.dump();
        } else {
            EXPECT_EQ(device["state"], "failed") << device.dump();
            EXPECT_FALSE(device["reason"].get<std::string>().empty()) << device.dump();
            EXPECT_EQ(upgraded, 0u) << mac << " upgraded but reported failed: " << device.dump();
        }
        // The state file must agree with the summary on each device's state and reason.
        ASSERT_TRUE(recorded.count(mac)) << mac;
        EXPECT_EQ(recorded[mac]["state"], device["state"]) << mac;
        EXPECT_EQ(recorded[mac]["reason"], device["reason"]) << mac;
    }
    std::size_t resultsLost = 0; // type-12 success reports the loss took: the restart told the result
    // Only devices in the campaign are counted. The figure is printed, not asserted.
    for (const auto& line : Events().Matching({{"dir", "lost"}, {"msg_type", 12}, {"payload", "02"}})) {
        resultsLost += inCampaign.count(line.value("mac", ""));
    }
    // These lines only report figures; nothing in them is asserted.
    std::cout << "[ figures  ] loss 20%: found " << found << " of " << kDevices << "; upgraded "
              << summary["upgraded"] << ", failed " << summary["failed"] << " in " << summary["wall_seconds"]
              << " s; success reports lost " << resultsLost << "\n";
    for (const auto& device : summary["devices"]) {
        if (device["state"] == "failed") {
            std::cout << "[ figures  ]   " << device["mac"].get<std::string>() << ": "
                      << device["reason"].get<std::string>() << "\n";
        }
    }
}

// Process ids of file servers serving `folder`.
std::vector<int> FileServersOf(const std::string& folder) {
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Skips entries that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "cmdline");
        const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        if (cmdline.find("cpe-fileserver") != std::string::npos &&
            cmdline.find(folder) != std::string::npos) {
            // std::stoi is given a name already checked to contain only digits.
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

// cpe-cli is spawned directly rather than through Cli, so the test can send it SIGINT mid-campaign
// and then check what it left behind.
TEST_F(CliCampaignTest, InterruptLetsRunningDevicesFinishAndLeavesNoServer) {
    // Each fetch takes at least a second, so the interrupt lands while devices are out.
    StartFleet(30, {"--transfer-seconds", "20"});
    // The binary comes from CPE_BIN_DIR, or the current directory when that is unset. posix_spawn
    // needs a path, not a name to search for.
    const char* bin = std::getenv("CPE_BIN_DIR");
    std::vector<std::string> args = Campaign({"--all", "--parallel", "5", "--canary", "0"});
    args.insert(args.begin(), std::string(bin ? bin : ".") + "/cpe-cli");
    args.insert(args.end(), {"--home", Folder()});
    std::vector<char*> argv;
    // argv points into the strings in args, so args must outlive the spawn.
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to files, which are read after it exits.
    posix_spawn_file_actions_addopen(&actions, 1, PathIn("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, PathIn("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Every inherited variable is copied except XDG_RUNTIME_DIR, which is set to the test folder,
    // the same folder later looked for in file-server command lines. runtime must stay alive until
    // posix_spawn returns.
    const std::string runtime = "XDG_RUNTIME_DIR=" + Folder();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) {
            env.push_back(*e);
        }
    }
    env.push_back(const_cast<char*>(runtime.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Waits up to 30 s for at least five upgrade events. The result is asserted only after the
    // child is reaped, so a failed wait does not leave cpe-cli running.
    const bool started = Events().WaitFor(
        [](const std::vector<nlohmann::json>& lines) {
            return std::count_if(lines.begin(), lines.end(), [](const nlohmann::json& l) {
                       return l.value("what", "") == "upgrade";
                   }) >= 5;
        },
        std::chrono::seconds(30));
    // SIGINT is sent whether or not the wait succeeded.
    kill(pid, SIGINT);
    int status = 0;
    pid_t done = 0;
    // Polls up to 600 times at 100 ms, about 60 s; with WNOHANG, waitpid returns 0 while the child
    // still runs.
    for (int i = 0; i < 600 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // A child still running is killed and reaped before the test fails, so no process outlives the
    // test.
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "cpe-cli did not end after SIGINT";
    }
    ASSERT_TRUE(started) << Slurp(PathIn("err.txt"));
    const std::string out = Slurp(PathIn("out.txt"));
    const auto summary = Summary(out);
    EXPECT_EQ(summary["stop"], "stopped: interrupted") << out;
    EXPECT_GT(summary["not_started"].get<int>(), 0);
    EXPECT_EQ(summary["failed"], 0);
    // Every device that was asked came back upgraded: none was left half-way.
    Events().Refresh();
    const auto asked = Requests();
    // Combined with "failed" being 0, this means every device that was asked was counted as
    // upgraded.
    EXPECT_EQ(static_cast<int>(asked.size()), summary["upgraded"].get<int>());
    for (const auto& [mac, count] : asked) {
        EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", mac}, {"what", "upgraded"}}), 1u) << mac;
    }
    // No cpe-fileserver process naming the test folder may survive the interrupt.
    EXPECT_TRUE(FileServersOf(Folder()).empty());
}

} // namespace
} // namespace cpe::e2e
