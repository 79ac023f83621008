/*
 * Runs a command with standard input and standard error on /dev/null and standard output on a
 * pipe, and collects that output under a size cap and a deadline. ReadCommandOutput spawns the
 * child, hands the pipe's read end to ReadAll, kills the child when ReadAll reports the output
 * incomplete, and then reaps it with waitpid. FindProgram separately searches PATH, then fixed
 * system folders, for an executable file.
 */
#include "doctor/read_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, handed unchanged to the spawned child.
extern char** environ;

namespace cpe::doctor {
namespace {

// A 4 MiB cap; ReadAll fails once the text exceeds it, so up to one 4096-byte read can land past
// the cap first.
constexpr std::size_t kMaxOutput = 4 * 1024 * 1024;

// Closes every end that is not -1 on every return path; an end closed by hand must be set to -1 so
// it is not closed twice.
struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() {
        for (int f : fd) {
            if (f >= 0) {
                ::close(f);
            }
        }
    }
};

// Reads until end of file, the cap or the deadline; false when the output was not whole.
bool ReadAll(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        // The wait is the time left, in whole milliseconds: with 2.7 ms left, poll waits 2 ms;
        // with under 1 ms left, the count is 0 and the read ends as incomplete.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > kMaxOutput) {
            return false;
        }
    }
}

} // namespace

std::string FindProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    // The list always ends with "/bin", so the last piece has no ':' after it, find gives npos,
    // min turns that into size(), and start becomes size()+1, which ends the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = path.substr(start, end - start);
        // Empty and relative entries (from "::" or "bin") are skipped.
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

std::optional<std::string> ReadCommandOutput(const std::vector<std::string>& argv,
                                             std::chrono::milliseconds timeout) {
    if (argv.empty()) {
        return std::nullopt;
    }
    Pipe out;
    // O_CLOEXEC keeps both ends out of the child; the dup2 copy onto standard output is a new
    // descriptor and stays open across exec.
    if (::pipe2(out.fd, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return std::nullopt;
    }
    ::close(out.fd[1]);
    out.fd[1] = -1;

    std::string text;
    const bool whole = ReadAll(out.fd[0], text, std::chrono::steady_clock::now() + timeout);
    if (!whole) {
        ::kill(pid, SIGKILL);
    }
    // Reaped in every case, killed or not, so no zombie stays; EINTR retries the wait.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

} // namespace cpe::doctor
