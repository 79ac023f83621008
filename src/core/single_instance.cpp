/*
 * Enforces one running instance by binding an abstract Unix socket name: only one socket can hold
 * a name, and the kernel releases it when the descriptor closes. The holder of the lock runs a
 * thread that answers each connection with a short key=value description of itself. A losing
 * Acquire connects to the name to learn who holds it, and DescribeHolder and StopCommand turn that
 * answer into text for the operator.
 */
#include "core/single_instance.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cpe {
namespace {

// Askers connecting at the same moment; more wait for their connect to be taken or give up.
constexpr int kBacklog = 8;
// An answer is a few short lines; anything longer is not from us.
constexpr std::size_t kAnswerLimit = 1024;

// Fails for an empty name, or one that does not fit after the leading zero byte.
bool AbstractAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
    address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and needs no file, so no folder can be missing,
    // unwritable or left behind.
    if (name.empty() || name.size() + 1 > sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // The length counts the leading zero byte and the name with no terminator, because an abstract
    // name is exactly the bytes the length covers.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

// One "key=value" line per field; the pid comes from the kernel on the asker's side.
std::string EncodeHolder(const InstanceHolder& h) {
    return "program=" + h.program + "\npid=" + std::to_string(h.pid) + "\nurl=" + h.url + "\nunit=" + h.unit +
           "\n";
}

// Each line is split at its first '='. Unknown keys are skipped, so extra or partial text still
// yields what can be read.
InstanceHolder DecodeHolder(const std::string& text) {
    InstanceHolder h;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (key == "program") {
            h.program = value;
        } else if (key == "pid") {
            // A pid that is not a number reads as 0, which DescribeHolder and StopCommand treat as
            // no pid.
            h.pid = std::strtol(value.c_str(), nullptr, 10);
        } else if (key == "url") {
            h.url = value;
        } else if (key == "unit") {
            h.unit = value;
        }
    }
    return h;
}

} // namespace

// For example, program "agent", pid 42 and an empty url and unit give "agent (pid 42)"; with no
// fields at all the result is "another program".
std::string DescribeHolder(const InstanceHolder& h) {
    std::string details;
    auto add = [&details](const std::string& part) {
        if (!part.empty()) {
            details += (details.empty() ? "" : ", ") + part;
        }
    };
    add(h.pid > 0 ? "pid " + std::to_string(h.pid) : std::string());
    add(h.url);
    add(h.unit);
    const std::string program = h.program.empty() ? std::string("another program") : h.program;
    return details.empty() ? program : program + " (" + details + ")";
}

// A service unit is preferred over a pid; the result is empty when neither is known.
std::string StopCommand(const InstanceHolder& h) {
    if (!h.unit.empty()) {
        return "systemctl stop " + h.unit;
    }
    return h.pid > 0 ? "kill " + std::to_string(h.pid) : std::string();
}

std::string OwnServiceUnit(const std::string& cgroupFile) {
    std::ifstream in(cgroupFile);
    std::string line;
    while (std::getline(in, line)) {
        // cgroup v2: "0::/system.slice/korva-cpe-agent.service"; v1 lines name the same path.
        const auto slash = line.rfind('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string last = line.substr(slash + 1);
        constexpr std::string_view kService = ".service";
        // The name must be longer than ".service" itself, so a bare ".service" entry is not taken.
        if (last.size() > kService.size() && last.ends_with(kService)) {
            return last;
        }
    }
    return {};
}

SingleInstanceLock::SingleInstanceLock(std::string name) : name_(std::move(name)) {}

void SingleInstanceLock::SetHolder(InstanceHolder self) {
    std::lock_guard lock(selfMutex_);
    self_ = std::move(self);
}

InstanceHolder SingleInstanceLock::self() const {
    std::lock_guard lock(selfMutex_);
    return self_;
}

// The eventfd write wakes Answer's poll so the thread can be joined. The descriptors are closed
// only after the join, so the thread never polls one that is being closed.
SingleInstanceLock::~SingleInstanceLock() {
    if (answering_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
        answering_.join();
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Holding fd_ is the lock, so calling again after a success just returns true.
bool SingleInstanceLock::Acquire() {
    if (fd_ >= 0) {
        return true;
    }
    anotherInstance_ = false;
    holder_.reset();
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AbstractAddress(name_, address, length)) {
        error_ = "the instance name \"" + name_ + "\" is empty or too long";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("cannot create the instance socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int bindError = errno;
        ::close(fd);
        // Only EADDRINUSE means the name is held; any other bind error is reported as a plain
        // failure, with no holder query.
        anotherInstance_ = bindError == EADDRINUSE;
        error_ = anotherInstance_
                     ? "another instance is running"
                     : std::string("cannot bind the instance socket: ") + std::strerror(bindError);
        if (anotherInstance_) {
            holder_ = QueryInstanceHolder(name_);
        }
        return false;
    }
    fd_ = fd;
    error_.clear();
    // Answering is a courtesy: the lock holds without it.
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ >= 0 && ::listen(fd_, kBacklog) == 0) {
        answering_ = std::thread([this] { Answer(); });
    }
    return true;
}

void SingleInstanceLock::Answer() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // Any activity on the eventfd, the destructor's wake-up, ends the thread.
        if (fds[1].revents != 0) {
            return;
        }
        // The listening socket is non-blocking, so an accept that finds nothing just loops back to
        // poll.
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer >= 0) {
            InstanceHolder me = self();
            // A holder set without a pid is reported with this process's own pid.
            me.pid = me.pid > 0 ? me.pid : static_cast<long>(::getpid());
            const std::string answer = EncodeHolder(me);
            // Never waits for the asker: what does not fit its buffer at once is not sent.
            [[maybe_unused]] const auto n = ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(peer);
        }
    }
}

// Returns nothing when the name is invalid, no socket can be made, the connect fails or no bytes
// arrive.
std::optional<InstanceHolder> QueryInstanceHolder(const std::string& name, int timeoutMs) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AbstractAddress(name, address, length)) {
        return std::nullopt;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    // SO_PEERCRED gives the pid of the process that bound the name, regardless of what its answer
    // claims.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0) {
        char buffer[256];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // timeoutMs applies to each wait for more data, not to the whole exchange.
            if (::poll(&p, 1, timeoutMs) <= 0) {
                break;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // Once the answer would pass kAnswerLimit, reading stops; what arrived so far is still
            // decoded.
            if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kAnswerLimit) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (text.empty()) {
        return std::nullopt;
    }
    InstanceHolder holder = DecodeHolder(text);
    if (peer.pid > 0) {
        holder.pid = peer.pid; // the kernel's word, in this process's pid namespace
    }
    return holder;
}

} // namespace cpe
