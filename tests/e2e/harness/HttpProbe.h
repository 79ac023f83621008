#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace cpe::e2e {

// One HTTP exchange over a plain socket, bytes as given: for the agent's pages and for requests
// no client library would send.
struct HttpReply {
    int status = 0; // 0: no status line arrived
    std::string headers;
    std::string body;
    bool closed = false;                               // the server closed the connection after the reply
    std::string Header(const std::string& name) const; // case-insensitive; empty when absent
};

// `untilClosed`: keeps reading after the first reply until the server closes (several requests).
HttpReply HttpExchange(const std::string& host, std::uint16_t port, const std::string& request,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       bool untilClosed = false);
HttpReply HttpGet(const std::string& host, std::uint16_t port, const std::string& path,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The port of "serving http://ADDRESS:PORT ..." (cpe-cli serve's ready line); 0 when absent.
std::uint16_t ServedPort(const std::string& readyLine);

} // namespace cpe::e2e
