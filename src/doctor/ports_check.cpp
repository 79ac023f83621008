#include "core/single_instance.h"
#include "doctor/doctor_checks.h"
#include "lang/language.h"
#include "link/message_types.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe::doctor {
namespace {

constexpr std::uint16_t kConsolePorts[] = {kPortDiscoverRecv, kPortDiscoverSend, kPortHeartbeat, kPortConfig};

// 0 when the port could be bound on every address (and was released at once), else errno.
// Without SO_REUSEADDR the bind fails while anyone holds the port; with it, it succeeds when the
// holder set it too, as the console does (and so the console could share the port).
int ProbeUdpPort(std::uint16_t port, bool shared) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    const int on = 1;
    if (shared && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

} // namespace

CheckResult CheckPorts() {
    {
        // Released at the end of this block: the probe must never keep a console from starting.
        SingleInstanceLock lock;
        if (!lock.Acquire() && lock.anotherInstance()) {
            // A holder that says what it is (the agent, a cpe-cli command) is named with its stop
            // command; a console is searched from or closed.
            const auto& holder = lock.holder();
            if (holder && !holder->program.empty() && holder->program.rfind("cpe-assistant", 0) != 0) {
                return {CheckLevel::Warn,
                        "ports",
                        {CPE_TR("UDP ports 9785-9788 belong to %1"), {DescribeHolder(*holder)}},
                        {CPE_TR("stop it first: %1"), {StopCommand(*holder)}}};
            }
            return {CheckLevel::Warn,
                    "ports",
                    {CPE_TR("UDP ports 9785-9788 belong to a console that is running")},
                    {CPE_TR("search from that console, or close it before starting another one or cpe-cli")}};
        }
    }
    std::optional<std::uint16_t> sharedPort;
    for (std::uint16_t port : kConsolePorts) {
        int error = ProbeUdpPort(port, false);
        if (error == EADDRINUSE && ProbeUdpPort(port, true) == 0) {
            sharedPort = sharedPort.value_or(port);
            continue;
        }
        if (error == EADDRINUSE) {
            return {
                CheckLevel::Fail,
                "ports",
                {CPE_TR("UDP port %1 is held by another program"), {std::to_string(port)}},
                {CPE_TR("find it and stop it: %1"), {"ss -ulpn 'sport = :" + std::to_string(port) + "'"}}};
        }
        if (error != 0) {
            return {
                CheckLevel::Fail,
                "ports",
                {CPE_TR("UDP port %1 cannot be opened: %2"), {std::to_string(port), std::strerror(error)}},
                {}};
        }
    }
    if (sharedPort) {
        // A simulated fleet on this machine listens on 9786 as the devices do: the console shares it.
        const std::string port = std::to_string(*sharedPort);
        return {CheckLevel::Warn,
                "ports",
                {CPE_TR("UDP port %1 is shared with another program, which may take the replies"), {port}},
                {CPE_TR("find it and stop it: %1"), {"ss -ulpn 'sport = :" + port + "'"}}};
    }
    return {CheckLevel::Pass, "ports", {CPE_TR("UDP ports 9785-9788 are free")}, {}};
}

} // namespace cpe::doctor
