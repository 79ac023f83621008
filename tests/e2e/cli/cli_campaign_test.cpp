// cpe-cli's firmware campaign against cpe-sim on loopback with a short time scale: the window's
// bound seen on the simulator's wire, the canary, the failure limit, the state file and Ctrl-C.
#include "cli_run.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace cpe::e2e {
namespace {

constexpr int kTftpPort = 16970;
constexpr int kModel = 14;

class CliCampaignTest : public CliOpsFixture {
protected:
    // `devices` of one model; `faults` adds simulator options.
    void StartFleet(int devices, std::vector<std::string> extra = {}) {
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
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
        std::ofstream(PathIn("fw-9.bin"), std::ios::binary) << std::string(50000, 'f');
    }

    std::vector<std::string> Campaign(std::vector<std::string> more) {
        std::vector<std::string> args = {"upgrade",
                                         "--file",
                                         PathIn("fw-9.bin"),
                                         "--model",
                                         std::to_string(kModel),
                                         "--loopback",
                                         "--seconds",
                                         "2",
                                         "--tftp-port",
                                         std::to_string(kTftpPort),
                                         "--format",
                                         "json",
                                         "--yes"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The last line of a JSON run: the summary.
    static nlohmann::json Summary(const std::string& out) {
        const std::size_t end = out.find_last_not_of('\n');
        const std::size_t start = out.rfind('\n', end);
        return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
    }

    // How many upgrade requests each device received (distinct requests; retransmissions of one
    // request before its answer count once).
    std::map<std::string, int> Requests() {
        Events().Refresh();
        std::map<std::string, int> count;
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
    EXPECT_LE(widest, 10u);
    EXPECT_GE(widest, 5u) << "a sliding window keeps several devices busy";
    EXPECT_EQ(back.size(), 40u);
    EXPECT_EQ(Events().Count({{"event", "state"}, {"what", "upgraded"}}), 40u);
    for (const auto& device : summary["devices"]) {
        EXPECT_NE(device["version"], device["version_before"]) << device.dump();
    }
}

TEST_F(CliCampaignTest, FailingCanaryStopsBeforeAnyOtherDevice) {
    StartFleet(12, {"--upgrade-fail", "0"});
    const auto run = Cli(Campaign({"--all"}));
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    const auto summary = Summary(run.out);
    EXPECT_EQ(summary["stop"], "stopped: a canary device did not come back upgraded");
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["not_started"], 11);
    EXPECT_EQ(Requests().size(), 1u) << "only the canary was asked";
}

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
    auto run = Cli(Campaign({"--all", "--state", state}));
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    EXPECT_EQ(Summary(run.out)["upgraded"], 5);
    EXPECT_EQ(Requests().size(), 6u);

    run = Cli(Campaign({"--all", "--state", state}));
    auto summary = Summary(run.out);
    EXPECT_EQ(summary["skipped"], 6) << run.out;
    EXPECT_EQ(Requests().size(), 6u);
    for (const auto& [mac, count] : Requests()) {
        EXPECT_EQ(count, 1) << mac;
    }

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
    text.replace(text.find("\"failed\""), 8, "\"broken\"");
    std::ofstream(state, std::ios::trunc) << text;
    run = Cli(Campaign({"--all", "--state", state}));
    EXPECT_EQ(run.rc, 2);
    EXPECT_NE(run.err.find(state + ": line "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("key \"state\": \"broken\" is not a device state"), std::string::npos) << run.err;
    total = 0;
    for (const auto& [mac, count] : Requests()) {
        total += count;
    }
    EXPECT_EQ(total, 7);
}

// Process ids of file servers serving `folder`.
std::vector<int> FileServersOf(const std::string& folder) {
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "cmdline");
        const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        if (cmdline.find("cpe-fileserver") != std::string::npos &&
            cmdline.find(folder) != std::string::npos) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

TEST_F(CliCampaignTest, InterruptLetsRunningDevicesFinishAndLeavesNoServer) {
    // Each fetch takes at least a second, so the interrupt lands while devices are out.
    StartFleet(30, {"--transfer-seconds", "20"});
    const char* bin = std::getenv("CPE_BIN_DIR");
    std::vector<std::string> args = Campaign({"--all", "--parallel", "5", "--canary", "0"});
    args.insert(args.begin(), std::string(bin ? bin : ".") + "/cpe-cli");
    args.insert(args.end(), {"--home", Folder()});
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, PathIn("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, PathIn("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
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

    const bool started = Events().WaitFor(
        [](const std::vector<nlohmann::json>& lines) {
            return std::count_if(lines.begin(), lines.end(), [](const nlohmann::json& l) {
                       return l.value("what", "") == "upgrade";
                   }) >= 5;
        },
        std::chrono::seconds(30));
    kill(pid, SIGINT);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 600 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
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
    EXPECT_EQ(static_cast<int>(asked.size()), summary["upgraded"].get<int>());
    for (const auto& [mac, count] : asked) {
        EXPECT_EQ(Events().Count({{"event", "state"}, {"mac", mac}, {"what", "upgraded"}}), 1u) << mac;
    }
    EXPECT_TRUE(FileServersOf(Folder()).empty());
}

} // namespace
} // namespace cpe::e2e
