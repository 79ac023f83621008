/*
 * Supports end-to-end tests of cpe-fileserver. It finds the binary, makes test payloads, and runs
 * a program to its end while capturing stderr. FileServerTest makes a temporary folder in its
 * constructor, and SetUp then starts the server on loopback at kPort over its served subfolder.
 * WaitForEvent reads the server's JSON lines into events_ so later waits can match earlier lines.
 * The destructor stops the server before it removes the folder.
 */
#include "FileServerFixture.h"

#include "child_lifetime.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef CPE_FILESERVER_PATH
#define CPE_FILESERVER_PATH "cpe-fileserver"
#endif

namespace cpe::e2e {

std::string FileServerPath() {
    const char* dir = std::getenv("CPE_BIN_DIR");
    // An empty CPE_BIN_DIR counts as unset, and a missing or non-executable binary there falls
    // back to the compiled-in path.
    if (dir != nullptr && *dir != 0) {
        const std::string path = std::string(dir) + "/cpe-fileserver";
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return CPE_FILESERVER_PATH;
}

Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The block term shifts each 512-byte block. For example, byte 0 is 3, but byte 512 is
        // (67072 + 7 + 3) & 0xff = 10, so equal offsets in neighbouring blocks differ.
        b[i] = static_cast<std::uint8_t>((i * 131 + i / 512 * 7 + 3) & 0xff);
    }
    return b;
}

ExitResult RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ExitResult r;
    // Built before the fork: the child of a threaded test may only make async-signal-safe calls.
    std::vector<char*> cargv;
    for (const auto& a : argv) {
        cargv.push_back(const_cast<char*>(a.c_str()));
    }
    cargv.push_back(nullptr);
    // Only stderr is captured; the child's stdout goes to /dev/null.
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) {
        return r;
    }
    const pid_t pid = ForkBoundChild();
    if (pid == 0) {
        dup2(err[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(cargv[0], cargv.data());
        _exit(127);
    }
    // The parent must close its write end, or read would never return 0 after the child exits.
    close(err[1]);
    // A failed fork returns status -1 with empty stderr.
    if (pid < 0) {
        close(err[0]);
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[1024];
    // Polls in 100 ms slices until stderr reaches end of file or the deadline passes; a read of 0
    // or less ends the loop.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{err[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            const ssize_t n = read(err[0], buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            r.err.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(err[0]);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL); // still running after the time-out: a failure the test reports
        waitpid(pid, &status, 0);
    }
    // A signal is reported as 128 plus its number, so SIGKILL after a time-out gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

FileServerTest::FileServerTest() {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it
    // created.
    std::string pattern = (std::filesystem::temp_directory_path() / "cpe-fs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    served_ = root_ / "served";
    std::filesystem::create_directories(served_);
}

FileServerTest::~FileServerTest() {
    // The server is stopped before the folder is removed, so it is never left serving a deleted
    // folder.
    server_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void FileServerTest::SetUp() {
    StartServer();
}

void FileServerTest::StartServer(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--directory",         served_.string(), "--port",
                                  std::to_string(kPort), "--address",      "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string why;
    // An ASSERT in a void helper only returns from StartServer; the caller goes on, with the
    // failure recorded.
    ASSERT_TRUE(server_.Start(args, std::chrono::seconds(10), why)) << why;
}

std::filesystem::path FileServerTest::Write(const std::string& name, const Bytes& bytes) {
    const auto path = served_ / name;
    // Parent folders are created, so names with subfolders such as "a/b.bin" can be served.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

bool FileServerTest::WaitForEvent(const std::function<bool(const nlohmann::json&)>& match,
                                  std::chrono::milliseconds timeout) {
    // Lines read during earlier waits are checked first, so an event that arrived while the test
    // waited for another one is still found.
    for (const auto& e : events_) {
        if (match(e)) {
            return true;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each ReadLine gets only the time that is left, so the whole wait stays within timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!server_.ReadLine(line, left)) {
            return false;
        }
        // Parsed without exceptions: a line that is not JSON is recorded as a test failure and
        // skipped, and is not kept in events_.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            ADD_FAILURE() << "not a JSON line: " << line;
            continue;
        }
        events_.push_back(j);
        if (match(j)) {
            return true;
        }
    }
    return false;
}

} // namespace cpe::e2e
