#include "core/single_instance.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cpe {

SingleInstanceLock::SingleInstanceLock(std::string name) : name_(std::move(name)) {}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SingleInstanceLock::Acquire() {
    if (fd_ >= 0) {
        return true;
    }
    anotherInstance_ = false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and needs no file, so no folder can be missing,
    // unwritable or left behind.
    if (name_.empty() || name_.size() + 1 > sizeof address.sun_path) {
        error_ = "the instance name \"" + name_ + "\" is empty or too long";
        return false;
    }
    std::memcpy(address.sun_path + 1, name_.data(), name_.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = std::string("cannot create the instance socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int bindError = errno;
        ::close(fd);
        anotherInstance_ = bindError == EADDRINUSE;
        error_ = anotherInstance_
                     ? "another instance is running"
                     : std::string("cannot bind the instance socket: ") + std::strerror(bindError);
        return false;
    }
    fd_ = fd;
    error_.clear();
    return true;
}

} // namespace cpe
