#pragma once

#include "agent/agent_request.h"

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>

struct MHD_Daemon;

namespace cpe::agent {

// "ADDR:PORT" with an IPv4 address (port 0: the system picks one); empty with `error` set when
// it is not one.
std::optional<sockaddr_in> ParseListenAddress(std::string_view text, std::string& error);
bool IsLoopbackAddress(const sockaddr_in& address);
std::string AddressText(const sockaddr_in& address); // "127.0.0.1:9798"

// What one client may take. A scraper needs one connection; a browser a few.
struct ServerLimits {
    unsigned connections = 32;            // at once, all clients
    unsigned perAddress = 8;              // at once, from one address
    unsigned idleSeconds = 10;            // a connection that sends or reads nothing for this long is closed
    std::size_t requestBytes = 16 * 1024; // request line and headers; larger gets 4xx
};

// The agent's HTTP server on libmicrohttpd: every connection is polled by one thread with
// bounded count, memory and idle time, so a slow or hostile client holds only its own buffers,
// never a worker, and never the link. (cpp-httplib 0.11 gives each connection a blocking worker
// from a queue without a bound.)
class AgentServer {
public:
    explicit AgentServer(IAgentPages& pages, ServerLimits limits = {});
    ~AgentServer();
    AgentServer(const AgentServer&) = delete;
    AgentServer& operator=(const AgentServer&) = delete;

    bool Start(const sockaddr_in& address, std::string& error);
    void Stop();
    // The port it listens on (the system's choice when 0 was asked).
    std::uint16_t port() const;

private:
    IAgentPages& pages_;
    ServerLimits limits_;
    MHD_Daemon* daemon_ = nullptr;

    friend struct AgentServerAccess;
};

} // namespace cpe::agent
