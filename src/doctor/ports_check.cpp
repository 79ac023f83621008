#include "core/single_instance.h"
#include "doctor/doctor_checks.h"
#include "lang/language.h"
#include "link/message_types.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe::doctor {
namespace {

constexpr std::uint16_t kConsolePorts[] = {kPortDiscoverRecv, kPortDiscoverSend, kPortHeartbeat, kPortConfig};

// 0 when the port could be bound on every address (and was released at once), else errno. No
// SO_REUSEADDR: the console sets it, so a bind without it fails while anyone holds the port, and
// a free port is never shared with a console that starts meanwhile.
int ProbeUdpPort(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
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
            return {CheckLevel::Warn,
                    "ports",
                    {CPE_TR("UDP ports 9785-9788 belong to a console that is running")},
                    {CPE_TR("search from that console, or close it before starting another one or cpe-cli")}};
        }
    }
    for (std::uint16_t port : kConsolePorts) {
        const int error = ProbeUdpPort(port);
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
    return {CheckLevel::Pass, "ports", {CPE_TR("UDP ports 9785-9788 are free")}, {}};
}

} // namespace cpe::doctor
