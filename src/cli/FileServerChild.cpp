/*
 * Runs cpe-fileserver as a child process whose stdout and stderr go to pipes, and keeps its state,
 * failure and parsed output under one mutex. Start spawns the child and hands both read ends to a
 * reader thread. That thread feeds stdout to the output parser, which moves the state to Ready,
 * and keeps the last non-empty stderr line as the failure reason. When both pipes have closed, the
 * thread reaps the child and records an exit that Stop did not cause. Stop marks the state Stopped
 * first, sends SIGTERM, waits up to three seconds, then sends SIGKILL, and finally joins the
 * reader.
 */
#include "cli/FileServerChild.h"

#include "core/paths.h"
#include "link/log.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cpe::cli {
namespace {

constexpr char kProgramName[] = "cpe-fileserver";
// poll returns after at most this many milliseconds even when nothing arrives; the loop then polls
// again.
constexpr int kPollMs = 200;
// After SIGTERM, Stop waits this long for the child to end, checking every kStopPoll, before it
// sends SIGKILL.
constexpr auto kStopWait = std::chrono::seconds(3);
constexpr auto kStopPoll = std::chrono::milliseconds(10);

} // namespace

FileServerChild::FileServerChild(std::filesystem::path program, int port)
    : program_(std::move(program)), port_(port) {}

FileServerChild::~FileServerChild() {
    Stop();
}

std::filesystem::path FileServerChild::DefaultProgram() {
    std::filesystem::path program = FindHelperProgram(PathEnvironment::Current(), kProgramName);
    // When FindHelperProgram finds nothing (an empty path), the program is taken to be beside this
    // executable.
    return program.empty() ? ExecutableDir() / kProgramName : program;
}

bool FileServerChild::Start(const std::string& folder) {
    // A running child is stopped and its reader joined first, so pid_ and reader_ are free for the
    // new run.
    Stop();
    int out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 file actions give it plain
    // copies as its stdout and stderr.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        std::lock_guard guard(mutex_);
        state_ = State::Failed;
        failure_ = {-1, std::string("pipe: ") + std::strerror(errno)};
        return false;
    }
    // Example: folder /srv/fw with port 6969 gives argv {program, --directory, /srv/fw, --port,
    // 6969}; a port of 0 or less adds no --port.
    std::vector<std::string> args = {program_.string(), "--directory", folder};
    if (port_ > 0) {
        args.insert(args.end(), {"--port", std::to_string(port_)});
    }
    // argv points into the strings of args, so args must live until posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // posix_spawn returns an error number instead of setting errno, hence strerror(rc) below; the
    // child gets this process's environment.
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends at once, so the read ends reach end-of-file once the
    // child's copies close.
    close(out[1]);
    close(err[1]);
    {
        std::lock_guard guard(mutex_);
        // Output from an earlier run is cleared under the lock, so Transfer never mixes two runs.
        output_.Clear();
        if (rc != 0) {
            pid_ = -1;
            close(out[0]);
            close(err[0]);
            state_ = State::Failed;
            failure_ = {-1, program_.string() + ": " + std::strerror(rc)};
            return false;
        }
        // Starting lasts until output_.Read reports the child ready.
        state_ = State::Starting;
        failure_ = {};
    }
    LOG_INFO("file server %d serves %s", static_cast<int>(pid_), folder.c_str());
    // The thread takes both read ends and closes each one as it reaches end-of-file or an error.
    reader_ = std::jthread([this, o = out[0], e = err[0]] { Read(o, e); });
    return true;
}

void FileServerChild::Read(int outFd, int errFd) {
    OutputLines errLines;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // `open` counts the pipes still open; reading ends when both have closed.
    int open = 2;
    while (open > 0) {
        // EINTR just repeats the poll; any other poll error leaves the loop and goes on to reap
        // the child.
        if (poll(fds, 2, kPollMs) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is handled like POLLIN, so a closed pipe gives read() == 0 and is closed
            // here instead of being polled again.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            // 0 means end-of-file and a negative value means an error; either one closes that
            // pipe, and poll ignores an fd of -1 from then on.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            const std::string_view bytes(chunk, static_cast<std::size_t>(n));
            // The lock is held for each chunk, so state(), failure() and Transfer() always see a
            // chunk's whole effect.
            std::lock_guard guard(mutex_);
            if (i == 0) {
                // A true result from the stdout parser moves the state to Ready.
                if (output_.Read(bytes)) {
                    state_ = State::Ready;
                }
                continue;
            }
            // errLines keeps a partial line between chunks; each complete non-empty stderr line
            // overwrites the reason.
            for (std::string& line : errLines.Take(bytes)) {
                if (!line.empty()) {
                    failure_.reason = std::move(line); // the last word explains an early exit
                }
            }
        }
    }
    // Reached only once both pipes have closed; if Stop ran first, its Stopped state keeps this
    // from counting as a failure.
    Reap(false);
}

// The child has closed its output: it ended by itself, or Stop ended it.
void FileServerChild::Reap(bool stopping) {
    std::lock_guard guard(mutex_);
    // pid_ is -1 after a failed spawn, or once Stop has reaped the child.
    if (pid_ <= 0) {
        return;
    }
    int status = 0;
    // This call blocks until the child has exited while holding the mutex, so state() and the
    // other accessors wait meanwhile.
    if (waitpid(pid_, &status, 0) == pid_) {
        // A child ended by a signal gives the code -1.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!stopping && state_ != State::Stopped) {
            LOG_ERROR("file server ended by itself (exit code %d)", code);
            failure_.exitCode = code;
            // An exit while still Starting becomes Failed; from any other state the result is
            // Stopped, with the exit code kept in failure_.
            state_ = state_ == State::Starting ? State::Failed : State::Stopped;
        }
    }
    pid_ = -1;
}

void FileServerChild::Stop() {
    pid_t pid;
    {
        std::lock_guard guard(mutex_);
        // The pid is copied under the lock; the signalling and waiting below use this copy.
        pid = pid_;
        if (pid > 0) {
            state_ = State::Stopped; // what follows is no failure
        }
    }
    if (pid > 0) {
        // Only our own child, by its pid: SIGTERM lets it end its transfers.
        kill(pid, SIGTERM);
        // Every 10 ms, under the lock, waitpid is tried with WNOHANG for at most 3 s; the reader's
        // Reap may reap the child first, which shows as pid_ <= 0.
        const auto end = std::chrono::steady_clock::now() + kStopWait;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard guard(mutex_);
                if (pid_ <= 0) {
                    break;
                }
                if (int status; waitpid(pid, &status, WNOHANG) == pid) {
                    pid_ = -1;
                    break;
                }
            }
            std::this_thread::sleep_for(kStopPoll);
        }
        std::lock_guard guard(mutex_);
        // If the child is still running after the wait, it gets SIGKILL and a blocking waitpid.
        if (pid_ > 0) {
            LOG_ERROR("file server %d did not stop; killed", static_cast<int>(pid));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid_ = -1;
        }
    }
    // Joining comes last: the reader sees both pipes close once the child is gone, and its Reap
    // then finds pid_ at -1 and does nothing.
    if (reader_.joinable()) {
        reader_.join();
    }
}

// The accessors copy under the mutex because the reader thread writes these fields.
IFileServer::State FileServerChild::state() const {
    std::lock_guard guard(mutex_);
    return state_;
}

IFileServer::Failure FileServerChild::failure() const {
    std::lock_guard guard(mutex_);
    return failure_;
}

std::optional<FileTransfer> FileServerChild::Transfer(const std::string& ip) const {
    std::lock_guard guard(mutex_);
    // Answered by the output parser from the stdout read so far.
    return output_.Transfer(ip);
}

} // namespace cpe::cli
