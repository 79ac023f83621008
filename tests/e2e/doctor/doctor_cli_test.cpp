/*
 * Runs a scratch copy of cpe-cli's doctor command and checks its one-line-per-check report: PASS,
 * WARN and FAIL lines, the "-- fix:" hints and the exit status. Shell runs each command through
 * /bin/sh in a child made by ForkBoundChild and returns its stdout with its exit code. Failures
 * are produced by dropping capabilities with capsh, and tests skip where capsh or file
 * capabilities are not available. A SingleInstanceLock taken by the test process itself makes the
 * UDP ports look owned by a running console or agent.
 */
#include "core/single_instance.h"
#include "e2e/harness/child_lifetime.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// status stays -1 when the pipe, fork or wait fails, or when the shell was ended by a signal.
struct ShellRun {
    int status = -1;
    std::string out;
};

// The command's output and exit status; its stderr is dropped. The shell ends with the test.
ShellRun Shell(const std::string& command) {
    ShellRun run;
    const std::string line = command + " 2>/dev/null";
    int out[2];
    // O_CLOEXEC keeps the pipe out of other children. dup2 clears the flag on its copy, so the
    // shell's fd 1 stays open across exec.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return run;
    }
    // On a failed fork, pid is negative, so the read loop and the wait are both skipped and the
    // run returns empty output with status -1.
    const pid_t pid = cpe::e2e::ForkBoundChild();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    // End of file comes only after every writer has closed. The parent closed its own write end
    // just above; without that, this loop would never end.
    while (pid > 0 && (n = ::read(out[0], buffer.data(), buffer.size())) > 0) {
        run.out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int rc = 0;
    if (pid > 0 && ::waitpid(pid, &rc, 0) == pid) {
        run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    return run;
}

fs::path BinDir() {
    // When CPE_BIN_DIR is unset, the path is empty, and SetUp fails on that.
    const char* bin = std::getenv("CPE_BIN_DIR");
    return bin ? fs::path(bin) : fs::path();
}

bool HasCapsh() {
    return Shell("command -v capsh").status == 0;
}

// capsh drops the named capability from its bounding set and then runs the command under its
// shell, so the doctor and its children cannot use it.
std::string Without(const std::string& caps, const std::string& command) {
    return "capsh --drop=" + caps + " -- -c '" + command + "'";
}

// A scratch copy of cpe-cli with a stand-in file server beside it, so the privilege of a helper
// file can be given and taken here.
class DoctorCli : public ::testing::Test {
protected:
    // The folder is named by pid and removed first, because copy_file fails if a leftover cpe-cli
    // from an earlier run with the same pid is still there.
    void SetUp() override {
        ASSERT_FALSE(BinDir().empty()) << "CPE_BIN_DIR";
        dir_ = fs::temp_directory_path() / ("cpe_doctor_cli_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        fs::copy_file(BinDir() / "cpe-cli", dir_ / "cpe-cli");
        cli_ = (dir_ / "cpe-cli").string();
        // HOME points at the scratch folder, and the two XDG variables are set empty, so any
        // config and state the CLI reads or writes stay under that HOME.
        env_ = "env HOME=" + (dir_ / "home").string() + " XDG_CONFIG_HOME= XDG_STATE_HOME= ";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string cli_;
    std::string env_;
};

TEST_F(DoctorCli, ReportsEveryCheckOneLineEach) {
    const ShellRun run = Shell(env_ + cli_ + " doctor --loopback");
    EXPECT_NE(run.out.find("PASS adapters    adapter lo"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PASS ports       UDP ports 9785-9788 are free"), std::string::npos) << run.out;
    for (const char* check : {"privileges", "firewall", "rp_filter"}) {
        EXPECT_NE(run.out.find(check), std::string::npos) << check << "\n" << run.out;
    }
    // No check may fail on loopback, and the exit status must be 0.
    EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
}

TEST_F(DoctorCli, RunningConsoleIsNamedForThePorts) {
    {
        // This lock is released at the end of the block, before the agent takes its own, so only
        // one holder exists at a time.
        cpe::SingleInstanceLock console;
        console.SetHolder({"cpe-assistant 1.0.0", 0, "", ""});
        ASSERT_TRUE(console.Acquire());
        const ShellRun run = Shell(env_ + cli_ + " doctor --loopback");
        EXPECT_NE(run.out.find("WARN ports       UDP ports 9785-9788 belong to a console that is running"),
                  std::string::npos)
            << run.out;
    }
    // The agent as a service: named with its address and the command that stops it.
    cpe::SingleInstanceLock agent;
    // The agent's holder carries an address and a service name. The expected line shows the test's
    // own pid, with the service named in a systemctl stop hint.
    agent.SetHolder({"cpe-cli serve", 0, "http://127.0.0.1:9798", "korva-cpe-agent.service"});
    ASSERT_TRUE(agent.Acquire());
    const ShellRun run = Shell(env_ + cli_ + " doctor --loopback");
    EXPECT_NE(run.out.find("WARN ports       UDP ports 9785-9788 belong to cpe-cli serve (pid " +
                           std::to_string(::getpid()) +
                           ", http://127.0.0.1:9798, korva-cpe-agent.service)"
                           " -- fix: stop it first: systemctl stop korva-cpe-agent.service"),
              std::string::npos)
        << run.out;
}

TEST_F(DoctorCli, MissingRawFramePrivilegeFailsWithTheFix) {
    if (!HasCapsh()) {
        GTEST_SKIP() << "capsh (libcap2-bin) is needed to drop the privilege";
    }
    const ShellRun with = Shell(env_ + cli_ + " doctor --loopback");
    EXPECT_NE(with.out.find("PASS privileges  the MAC scan may send raw frames"), std::string::npos)
        << with.out;

    // Without cap_net_raw, the privileges line must FAIL with a fix, and the doctor must exit with
    // 1.
    const ShellRun without = Shell(Without("cap_net_raw", env_ + cli_ + " doctor --loopback"));
    EXPECT_NE(without.out.find("FAIL privileges  the MAC scan cannot send raw frames"), std::string::npos)
        << without.out;
    EXPECT_NE(without.out.find("-- fix: "), std::string::npos) << without.out;
    EXPECT_EQ(without.status, 1);
}

TEST_F(DoctorCli, FileServerPrivilegeFollowsItsFileCapability) {
    if (!HasCapsh()) {
        GTEST_SKIP() << "capsh (libcap2-bin) is needed to drop the privilege";
    }
    const fs::path server = dir_ / "cpe-fileserver";
    // /bin/true stands in as the file server beside the scratch cli, and it starts with no file
    // capabilities.
    fs::copy_file("/bin/true", server);
    // Dropping cap_net_bind_service from the doctor leaves the server file's own capability as the
    // only thing that grants port 69.
    const std::string doctor = Without("cap_net_bind_service", env_ + cli_ + " doctor --loopback");

    const ShellRun bare = Shell(doctor);
    EXPECT_NE(bare.out.find("FAIL privileges  the firmware file server " + server.string() +
                            " lacks CAP_NET_BIND_SERVICE for UDP port 69 -- fix: run: sudo setcap "
                            "cap_net_bind_service+ep " +
                            server.string()),
              std::string::npos)
        << bare.out;

    // setcap fails where the file system cannot hold extended attributes or the user may not set
    // them; the test skips then.
    if (Shell("setcap cap_net_bind_service+ep " + server.string()).status != 0) {
        GTEST_SKIP() << "this file system keeps no file capabilities";
    }
    const ShellRun granted = Shell(doctor);
    EXPECT_NE(granted.out.find("PASS privileges  the firmware file server may open UDP port 69"),
              std::string::npos)
        << granted.out;
}

} // namespace
