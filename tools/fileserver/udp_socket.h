#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <netinet/in.h>
#include <span>
#include <string>

namespace cpe::fileserver {

std::string EndpointText(const sockaddr_in& endpoint); // "a.b.c.d:port"
bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b);

// A non-blocking UDP socket bound to `local`:`port` (port 0: any free port). On failure the
// socket is invalid and `err` holds errno.
UniqueFd OpenUdp(in_addr local, std::uint16_t port, int& err);

// Sends one datagram, ignoring a full socket buffer (the retransmission covers a lost packet).
void SendTo(int fd, std::span<const std::uint8_t> bytes, const sockaddr_in& to);

} // namespace cpe::fileserver
