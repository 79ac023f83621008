#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cpe {

// cpe-fileserver's exit code when its port needs a privilege it lacks.
inline constexpr int kFileServerNeedsPrivilege = 4;

// How far one device has fetched the firmware, from the file server's own account.
struct FileTransfer {
    std::uint64_t sent = 0;
    std::uint64_t size = 0;
    bool done = false;
    bool failed = false;
};

// The firmware file server as the upgrade dialog uses it: one child process that serves a
// folder until it is stopped. The console's implementation is FileServerProcess.
class IFileServer {
public:
    enum class State { Stopped, Starting, Ready, Failed };

    virtual ~IFileServer() = default;
    // Points the server at `folder` and starts it. False when it could not even be started
    // (failure() says why).
    virtual bool Start(const std::string& folder) = 0;
    // Stops the child this object started, and nothing else.
    virtual void Stop() = 0;
    virtual State state() const = 0;
    // Why the server did not come up: its exit code (-1 when it never ran) and its own words.
    struct Failure {
        int exitCode = -1;
        std::string reason;
    };
    virtual Failure failure() const = 0;
    // The latest transfer to the device at `ip`, if the server has reported one.
    virtual std::optional<FileTransfer> Transfer(const std::string& ip) const = 0;
};

} // namespace cpe
