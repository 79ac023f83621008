/*
 * This is a raw-socket HTTP/1.x client for tests. HttpExchange connects, sends the request bytes
 * as given, and reads until Complete accepts the reply, the server closes, or the deadline passes.
 * It then checks whether the connection was closed and splits out headers, body and status.
 * HttpGet wraps it with a closing GET request. Header finds a header case-insensitively, and
 * ServedPort reads the port from a ready line.
 */
#include "HttpProbe.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// True once `raw` holds a whole reply: the headers and Content-Length bytes of body.
bool Complete(const std::string& raw, bool head) {
    // Without the blank line, the headers have not all arrived yet.
    const auto end = raw.find("\r\n\r\n");
    if (end == std::string::npos) {
        return false;
    }
    HttpReply r;
    r.headers = raw.substr(0, end);
    const std::string length = r.Header("content-length");
    // A HEAD reply ends with its headers. Otherwise a reply without Content-Length never counts as
    // complete, so reading goes on until close or deadline. For example, "Content-Length: 5" with
    // 5 bytes after the blank line is complete.
    return head || (!length.empty() && raw.size() - end - 4 >= std::stoul(length));
}

} // namespace

std::string HttpReply::Header(const std::string& name) const {
    const std::string lower = Lower(headers);
    // The leading CRLF matches only whole header names at the start of a line, never the status
    // line. Lower-casing keeps the length, so positions found in the lowered text also index
    // headers.
    const auto at = lower.find("\r\n" + Lower(name) + ":");
    if (at == std::string::npos) {
        return {};
    }
    // For "\r\nHost: x", at + 4 + 3 lands just past the colon, and any leading spaces are then
    // skipped.
    const auto start = headers.find_first_not_of(' ', at + name.size() + 3);
    return headers.substr(start, headers.find("\r\n", start) - start);
}

HttpReply HttpExchange(const std::string& host, std::uint16_t port, const std::string& request,
                       std::chrono::milliseconds timeout, bool untilClosed) {
    HttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    // A failed socket or connect returns status 0 with closed set.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        reply.closed = true;
        return reply;
    }
    // One deadline covers all the reading, not each poll separately.
    const auto deadline = Clock::now() + timeout;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break; // the server may answer and close before taking everything
        }
        sent += static_cast<std::size_t>(n);
    }
    const bool head = request.rfind("HEAD ", 0) == 0;
    std::string raw;
    char buffer[65536];
    // With untilClosed, the loop ends only on close or deadline, so later replies on the same
    // connection land in body.
    while (untilClosed || !Complete(raw, head)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    if (!reply.closed) {
        // Closed right after the reply, or kept open for the next request?
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        // This waits up to 200 ms. A peek that returns 0 bytes means an orderly close, while data
        // or silence means the connection stays open.
        reply.closed = ::poll(&p, 1, 200) > 0 && ::recv(fd, &byte, 1, MSG_PEEK) == 0;
    }
    ::close(fd);
    const auto end = raw.find("\r\n\r\n");
    reply.headers = raw.substr(0, end == std::string::npos ? raw.size() : end);
    reply.body = end == std::string::npos ? std::string() : raw.substr(end + 4);
    if (raw.rfind("HTTP/1.", 0) == 0 && raw.size() > 12) {
        // In "HTTP/1.1 200" the three-digit code starts at offset 9, and the size check makes sure
        // it is present.
        reply.status = std::atoi(raw.c_str() + 9);
    }
    return reply;
}

HttpReply HttpGet(const std::string& host, std::uint16_t port, const std::string& path,
                  std::chrono::milliseconds timeout) {
    return HttpExchange(
        host, port, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", timeout);
}

std::uint16_t ServedPort(const std::string& readyLine) {
    const auto scheme = readyLine.find("http://");
    if (scheme == std::string::npos) {
        return 0;
    }
    const auto colon = readyLine.find(':', scheme + 7);
    return colon == std::string::npos ? 0
                                      : static_cast<std::uint16_t>(std::atoi(readyLine.c_str() + colon + 1));
}

} // namespace cpe::e2e
