#include "SimProcess.h"
#include "child_lifetime.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A program a test starts dies with the test when the test is killed (as ctest kills one at its
// time-out): a stand-in test process starts a long-running child the way the harness does, is
// killed, and its child must end at once. This process adopts the orphan (subreaper) so it can
// see how the child ended.
namespace cpe::e2e {
namespace {

constexpr auto kDeathWait = std::chrono::seconds(10);
constexpr unsigned kStandInLimitSeconds = 60; // the stand-in never outlives a lost test either

// How `pid` (adopted by this process) ended, waiting at most kDeathWait; -1 while it still runs.
int EndSignal(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kDeathWait;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL); // a failure: leave nothing behind all the same
    waitpid(pid, &status, 0);
    return -1;
}

// Runs `start` in a stand-in test process, which reports the pid of the child it started and then
// waits to be killed. Returns that child's pid, after the stand-in was killed and reaped.
pid_t ChildOfKilledTest(const std::function<pid_t()>& start) {
    int report[2];
    if (pipe(report) != 0) {
        return -1;
    }
    const pid_t test = fork();
    if (test == 0) {
        alarm(kStandInLimitSeconds);
        const pid_t child = start();
        (void)!write(report[1], &child, sizeof child);
        for (;;) {
            pause();
        }
    }
    close(report[1]);
    pid_t child = -1;
    const bool reported = read(report[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
    close(report[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    return reported ? child : -1;
}

class ChildLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST_F(ChildLifetimeTest, TheHarnessChildDiesWithAKilledTest) {
    SimProcess* kept = nullptr; // the stand-in is killed, never returns: nothing stops the child
    const pid_t child = ChildOfKilledTest([&kept] {
        // Ready once the program runs: the child is past its binding before its test is killed.
        kept = new SimProcess("sh", "ready");
        std::string why;
        return kept->Start({"-c", "echo ready; exec sleep 600"}, std::chrono::seconds(10), why) ? kept->Pid()
                                                                                                : -1;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(EndSignal(child), kParentGoneSignal);
}

TEST_F(ChildLifetimeTest, ABoundForkDiesWithAKilledTest) {
    const pid_t child = ChildOfKilledTest([] {
        // Closed by the exec: the child is past its binding before its test is killed.
        int execed[2];
        if (pipe2(execed, O_CLOEXEC) != 0) {
            return pid_t{-1};
        }
        const pid_t pid = ForkBoundChild();
        if (pid == 0) {
            execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(execed[1]);
        char none = 0;
        (void)!read(execed[0], &none, 1);
        close(execed[0]);
        return pid;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(EndSignal(child), kParentGoneSignal);
}

} // namespace
} // namespace cpe::e2e
