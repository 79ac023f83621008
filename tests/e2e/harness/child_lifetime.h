#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

// A program a test starts (simulator, file server, console, cpe-cli) ends with the test however
// the test ends: a failed assertion that skips the stop, a crash, or ctest killing it at its
// time-out. Left alive, such a child keeps its ports and a core busy for every later test.
//
// The kernel kills the child once the thread that forked it is gone, so fork from the test's own
// thread (the one that lives as long as the test), never from a short-lived worker.
namespace cpe::e2e {

// The signal a child gets when the test is gone: one it cannot catch or ignore.
inline constexpr int kParentGoneSignal = SIGKILL;

// In the child, between fork and exec (it survives exec). `parent` is getpid() taken before the
// fork: a test that ended while it forked has already gone, and the child then ends at once.
// Only async-signal-safe calls here, as a fork of a threaded test allows nothing else.
inline void EndWithParent(pid_t parent) noexcept {
    if (prctl(PR_SET_PDEATHSIG, kParentGoneSignal) != 0 || getppid() != parent) {
        _exit(127);
    }
}

// fork() whose child ends with the calling thread; the child continues in the caller as usual.
inline pid_t ForkBoundChild() noexcept {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        EndWithParent(parent);
    }
    return pid;
}

} // namespace cpe::e2e
