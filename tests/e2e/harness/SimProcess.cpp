/*
 * Runs a program as a child that ends with the test, with its stdout on a pipe and its stderr in a
 * temporary file. Start waits for a line that begins with the ready prefix and keeps what followed
 * it in stdoutRest_, which ReadLine hands out before it reads the pipe again. Stop ends the child,
 * closes the pipe and removes the stderr file. Start and the destructor both call it, so a second
 * Start replaces the first child.
 */
#include "SimProcess.h"

#include "child_lifetime.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef CPE_SIM_PATH
#define CPE_SIM_PATH "cpe-sim"
#endif

namespace cpe::e2e {

std::string SimProcess::DefaultPath() {
    const char* dir = std::getenv("CPE_BIN_DIR");
    // An unset or empty CPE_BIN_DIR, or one without an executable cpe-sim, falls back to the
    // compiled-in path.
    if (dir != nullptr && *dir != 0) {
        const std::string path = std::string(dir) + "/cpe-sim";
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return CPE_SIM_PATH;
}

bool SimProcess::Running() const {
    // waitpid with WNOHANG returns 0 while the child still runs.
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool SimProcess::Start(const std::vector<std::string>& args, std::chrono::milliseconds timeout,
                       std::string& why, const std::vector<std::string>& prefix) {
    Stop();
    std::vector<std::string> argv = prefix;
    argv.push_back(program_.empty() ? DefaultPath() : program_);
    argv.insert(argv.end(), args.begin(), args.end());
    // Built before the fork: the child of a threaded test may only make async-signal-safe calls.
    std::vector<char*> cargv;
    for (auto& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    char errTemplate[] = "/tmp/cpe-sim-stderr-XXXXXX";
    // O_CLOEXEC keeps the file and the pipe out of other programs the test starts; the copies made
    // by dup2 in the child stay open across exec.
    const int errFd = mkostemp(errTemplate, O_CLOEXEC);
    stderrPath_ = errTemplate;
    int out[2];
    if (errFd < 0 || pipe2(out, O_CLOEXEC) != 0) {
        if (errFd >= 0) {
            close(errFd);
        }
        why = "cannot create pipes";
        return false;
    }
    // In the child, stdout goes to the pipe and stderr to the file; exit status 127 marks an exec
    // that failed.
    pid_ = ForkBoundChild();
    if (pid_ == 0) {
        dup2(out[1], 1); // dup2 clears close-on-exec on the copy
        dup2(errFd, 2);
        execvp(cargv[0], cargv.data());
        _exit(127);
    }
    // The parent closes its copies of the write end and the file, so the pipe reports end-of-file
    // once the child has exited.
    close(out[1]);
    close(errFd);
    if (pid_ < 0) {
        close(out[0]);
        why = "cannot fork";
        return false;
    }
    stdout_ = out[0];
    if (ready_.empty()) {
        return true; // a program that prints nothing when it is ready: the caller asks it
    }
    std::string seen;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{stdout_, POLLIN, 0};
        // `left` rounds down, so the +1 keeps a remaining fraction of a millisecond from becoming
        // a zero-timeout poll that spins.
        if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) {
            continue;
        }
        char buf[256];
        const ssize_t n = read(stdout_, buf, sizeof buf);
        if (n <= 0) {
            ended = true; // the child closed its output: it ended
            break;
        }
        seen.append(buf, static_cast<std::size_t>(n));
        // Each complete line is compared from its start with the ready prefix, and a partial last
        // line waits for more input; earlier lines are checked again after every read. Example:
        // with "ready", "boot\nready 9788\nx" gives readyLine_ "ready 9788" and stdoutRest_ "x".
        for (std::size_t start = 0, end = 0; (end = seen.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (seen.compare(start, ready_.size(), ready_) == 0) {
                readyLine_ = seen.substr(start, end - start);
                stdoutRest_ = seen.substr(end + 1);
                return true;
            }
        }
    }
    // Stderr is read before Stop, because Stop removes the file.
    const std::string text = StderrText();
    const int status = Stop();
    why = (ended ? "the child ended before it was ready (status " + std::to_string(status) + ")"
                 : "the child did not report ready within " + std::to_string(timeout.count()) + " ms") +
          "; stderr: " + text;
    return false;
}

bool SimProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (const auto end = stdoutRest_.find('\n'); end != std::string::npos) {
            line = stdoutRest_.substr(0, end);
            stdoutRest_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // No pipe, or the deadline has passed: no line. Buffered lines are still served first.
        if (stdout_ < 0 || left.count() <= 0) {
            return false;
        }
        pollfd p{stdout_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) {
            continue;
        }
        char buf[4096];
        const ssize_t n = read(stdout_, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        stdoutRest_.append(buf, static_cast<std::size_t>(n));
    }
}

std::string SimProcess::StderrText() const {
    std::ifstream err(stderrPath_);
    std::stringstream text;
    text << err.rdbuf();
    return text.str();
}

int SimProcess::Stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    pid_t done = 0;
    // Checks every 10 ms until the child is reaped or the grace period runs out, then sends
    // SIGKILL and waits without a limit.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    stdoutRest_.clear();
    if (stdout_ >= 0) {
        close(stdout_);
        stdout_ = -1;
    }
    if (!stderrPath_.empty()) {
        unlink(stderrPath_.c_str());
        stderrPath_.clear();
    }
    // A child ended by a signal gives 128 plus the signal number, as a shell reports it; for
    // example, SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace cpe::e2e
