/*
 * Thin POSIX wrappers for IPv4 datagram sockets: they format and compare endpoints, open a bound
 * non-blocking socket and send one datagram.
 */
#include "udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>

namespace cpe::fileserver {

std::string EndpointText(const sockaddr_in& endpoint) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &endpoint.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(endpoint.sin_port));
}

bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    // Only the address and port are compared, both in network byte order, so two endpoints whose
    // family or padding bytes differ still match.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

UniqueFd OpenUdp(in_addr local, std::uint16_t port, int& err) {
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        err = errno;
        return fd;
    }
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr = local;
    me.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&me), sizeof me) != 0) {
        err = errno;
        fd.Reset();
    }
    return fd;
}

void SendTo(int fd, std::span<const std::uint8_t> bytes, const sockaddr_in& to) {
    ssize_t n = 0;
    // Only an interrupted call is retried; any other failure, a full buffer included, drops the
    // datagram and tells the caller nothing.
    do {
        n = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (n < 0 && errno == EINTR);
}

} // namespace cpe::fileserver
