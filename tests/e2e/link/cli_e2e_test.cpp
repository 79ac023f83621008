/*
 * Runs cpe-cli through sh against a simulated loopback fleet and checks its output, its exit codes
 * and the releases the simulator logs. RunCli points XDG_RUNTIME_DIR at the test's folder and
 * captures stdout and stderr through files there. The exit codes checked are 0 for success, 2 for
 * usage errors, 3 when sockets cannot be opened and 4 when another instance holds the lock.
 */
#include "NamespacePair.h"
#include "SimFixture.h"
#include "core/single_instance.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace cpe::e2e {
namespace {

// cpe-cli as a child process with its lock, log and database in the test's folder.
class CliTest : public SimFixture {
protected:
    int RunCli(std::vector<std::string> args, std::string& stdoutText, std::string& stderrText) {
        const char* bin = std::getenv("CPE_BIN_DIR");
        // Without CPE_BIN_DIR, the cli is looked for in the current directory.
        std::string cli = std::string(bin ? bin : ".") + "/cpe-cli";
        // The variable and each argument are wrapped in single quotes, so sh passes each one as a
        // single word.
        std::string command = "XDG_RUNTIME_DIR='" + Folder() + "' '" + cli + "'";
        for (const auto& a : args) {
            command += " '" + a + "'";
        }
        command += " >'" + PathIn("out.txt") + "' 2>'" + PathIn("err.txt") + "'";
        int rc = RunCommand({"sh", "-c", command});
        stdoutText = Slurp(PathIn("out.txt"));
        stderrText = Slurp(PathIn("err.txt"));
        return rc;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        // A missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(CliTest, DiscoverListsTheWholeFleetWithItsValuesAndReleasesIt) {
    constexpr int kDevices = 60;
    // --dump-fleet writes the simulated devices to fleet.json, the reference that the cli's JSON
    // list is matched against by MAC.
    StartSim({"--loopback", "--devices", std::to_string(kDevices), "--seed", "5", "--answer-spread-ms", "50",
              "--quiet", "--dump-fleet", PathIn("fleet.json")});
    std::string out, err;
    ASSERT_EQ(RunCli({"discover", "--loopback", "--seconds", "2", "--format", "json", "--home", Folder()},
                     out, err),
              0)
        << err;
    auto listed = nlohmann::json::parse(out);
    std::ifstream in(PathIn("fleet.json"));
    auto fleet = nlohmann::json::parse(in)["devices"];
    ASSERT_EQ(listed.size(), fleet.size());
    std::map<std::string, nlohmann::json> byMac;
    for (const auto& d : listed) {
        byMac[d["mac"]] = d;
    }
    for (const auto& f : fleet) {
        SCOPED_TRACE(f["mac"].get<std::string>());
        ASSERT_TRUE(byMac.contains(f["mac"]));
        const auto& d = byMac[f["mac"]];
        EXPECT_TRUE(d["reported"].get<bool>());
        for (const char* key : {"ip", "ap_name", "ssid", "ap_type", "work_mode", "channel", "tdmaEn",
                                "bridge_transparent", "secure_mode"}) {
            EXPECT_EQ(d[key], f[key]) << key;
        }
        std::string version = f["version"];
        // Only the first line of the simulator's version is expected in the listed version.
        EXPECT_EQ(d["version"], version.substr(0, version.find('\n')));
        EXPECT_EQ(d["ap_status"], 1);
        EXPECT_EQ(d["ap_status_str"], "Online");
    }
    // The releases were sent before the exit; the simulator logs them as they arrive.
    EXPECT_TRUE(Events().WaitFor(
        [&](const auto&) {
            // Message type 17 received by the simulator counts as a release: at least one per
            // device must arrive, and then exactly one for each MAC.
            return Events().Count({{"dir", "rx"}, {"msg_type", 17}}) >= static_cast<std::size_t>(kDevices);
        },
        std::chrono::seconds(5)));
    for (const auto& f : fleet) {
        EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 17}, {"mac", f["mac"]}}), 1u) << f["mac"];
    }
    // data.mdb must not remain in the test's folder after the run.
    EXPECT_FALSE(std::filesystem::exists(PathIn("data.mdb"))); // the scratch database goes with the run
}

TEST_F(CliTest, CsvHasTheStoreColumnNames) {
    StartSim({"--loopback", "--devices", "3", "--quiet"});
    std::string out, err;
    ASSERT_EQ(
        RunCli({"discover", "--loopback", "--seconds", "1", "--format", "csv", "--home", Folder()}, out, err),
        0)
        << err;
    std::string header = out.substr(0, out.find('\n'));
    // rfind at position 0 checks that the header starts with "mac,ip,".
    EXPECT_EQ(header.rfind("mac,ip,", 0), 0u) << header;
    for (const char* key : {",ap_name,", ",ap_type_str,", ",work_mode_str,", ",up_time_str,",
                            ",ap_status_str,", ",bridge_transparent_str,", ",tdmaEn_str,", ",reported"}) {
        EXPECT_NE(header.find(key), std::string::npos) << key;
    }
    // One header line plus one row per device: four newlines for three devices.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

TEST_F(CliTest, RefusesToRunBesideARunningConsole) {
    // The console holds the namespace's lock; the cli's own --home folder does not matter.
    SingleInstanceLock console;
    ASSERT_TRUE(console.Acquire()) << console.error();
    std::string out, err;
    // With the lock held, the cli must exit with 4 and name the other instance on stderr.
    EXPECT_EQ(RunCli({"discover", "--loopback", "--seconds", "1", "--home", Folder()}, out, err), 4);
    EXPECT_NE(err.find("another instance is running"), std::string::npos) << err;
}

TEST_F(CliTest, SigtermEndsTheSearchWithTheSameReleaseAndList) {
    StartSim({"--loopback", "--devices", "4", "--quiet"});
    const char* bin = std::getenv("CPE_BIN_DIR");
    std::string cli = std::string(bin ? bin : ".") + "/cpe-cli";
    // The cli runs in the background so that its pid can go to a file; the shell then waits for it
    // and exits with its status, which becomes rc.
    std::string script = "XDG_RUNTIME_DIR='" + Folder() + "' '" + cli +
                         "' discover --loopback --seconds 60 --format json" + " --home '" + Folder() +
                         "' >'" + PathIn("out.txt") + "' 2>/dev/null & pid=$!; echo $pid >'" + PathIn("pid") +
                         "'; wait $pid";
    auto start = std::chrono::steady_clock::now();
    int rc = -1;
    // RunCommand blocks until the shell ends, and the search lasts 60 s unless a signal ends it,
    // so the shell runs on its own thread.
    std::thread shell([&] { rc = RunCommand({"sh", "-c", script}); });
    // Every device's discovery answer has been handled: the search sent it its request.
    bool handled = Events().WaitFor(
        [&](const auto&) {
            std::set<std::string> macs;
            // A message of type 1 with dest_flag 1 received by the simulator is taken as the
            // search's request to a device; the set counts distinct MACs, so repeats do not reach
            // 4.
            for (const auto& line : Events().Matching({{"dir", "rx"}, {"msg_type", 1}, {"dest_flag", 1}})) {
                macs.insert(line["mac"].get<std::string>());
            }
            return macs.size() == 4;
        },
        std::chrono::seconds(20));
    pid_t pid = 0;
    // A missing pid file leaves pid at 0 and no signal is sent; the join then waits for the full
    // search.
    std::ifstream(PathIn("pid")) >> pid;
    if (pid > 0) {
        kill(pid, SIGTERM);
    }
    shell.join();
    ASSERT_TRUE(handled);
    EXPECT_EQ(rc, 0);
    // Under 30 s shows that SIGTERM ended the 60-second search early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(nlohmann::json::parse(Slurp(PathIn("out.txt"))).size(), 4u);
    // The releases were sent before the exit; the simulator logs them as they arrive.
    EXPECT_TRUE(Events().WaitFor(
        [&](const auto&) {
            return Events().Count({{"dir", "rx"}, {"msg_type", 17}}) >= 4;
        },
        std::chrono::seconds(5)));
    // Exactly four: a release for each device and no more.
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 17}}), 4u);
}

TEST_F(CliTest, SocketsThatCannotBeOpenedExitWithThreeAndTheReason) {
    // Holding UDP port 9788 makes the cli's socket setup fail with "Address already in use".
    int fd = socket(AF_INET, SOCK_DGRAM, 0); // no SO_REUSEADDR: nobody else may bind the port
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(9788);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string out, err;
    EXPECT_EQ(RunCli({"discover", "--loopback", "--seconds", "1", "--home", Folder()}, out, err), 3);
    EXPECT_NE(err.find("create socket_config fail"), std::string::npos) << err;
    EXPECT_NE(err.find("Address already in use"), std::string::npos) << err;
    close(fd);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    std::string out, err;
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{},
                                               {"discover", "--format", "xml"},
                                               {"discover", "--mac", "00:11:22"},
                                               {"discover", "--seconds", "0"},
                                               {"nonsense"}}) {
        // Cases: no arguments, an unknown format, a short MAC, zero seconds and an unknown
        // command. The last argument labels a failing case, and the empty list gets an empty
        // label.
        EXPECT_EQ(RunCli(args, out, err), 2) << (args.empty() ? "" : args.back());
    }
}

} // namespace
} // namespace cpe::e2e
