#pragma once

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cpe::e2e {

using Bytes = std::vector<std::uint8_t>;

// A request packet written field by field, so tests can also build broken ones.
Bytes RequestPacket(std::uint16_t opcode, const std::string& file, const std::string& mode,
                    const std::vector<std::pair<std::string, std::string>>& options = {});

// A small TFTP reading client of the tests' own, independent of the server's code: one UDP socket
// on 127.0.0.1, raw datagrams for the malformed cases and a whole download for the rest.
class TftpTestClient {
public:
    struct Datagram {
        Bytes bytes;
        sockaddr_in from{};
        std::uint16_t opcode() const { return bytes.size() >= 2 ? (bytes[0] << 8 | bytes[1]) : 0; }
        std::uint16_t field() const { return bytes.size() >= 4 ? (bytes[2] << 8 | bytes[3]) : 0; }
        std::string text() const; // ERROR message or OACK body with NULs as '|'
    };
    struct Download {
        bool ok = false;
        Bytes data;
        std::optional<std::uint16_t> errorCode;
        std::string errorMessage;
        std::vector<std::pair<std::string, std::string>> oack;
        std::uint64_t blocks = 0;
        std::string why; // when neither data nor an error came
    };

    explicit TftpTestClient(std::uint16_t serverPort);
    ~TftpTestClient();
    TftpTestClient(const TftpTestClient&) = delete;
    TftpTestClient& operator=(const TftpTestClient&) = delete;

    void SendTo(const Bytes& bytes, std::uint16_t port);
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout);

    // Reads `file` to the end: answers OACK with ACK 0, follows block numbers across 65535 -> 0,
    // re-sends its last ACK when the server is silent, gives up after `timeout` of silence.
    Download Fetch(const std::string& file, const std::string& mode = "octet",
                   const std::vector<std::pair<std::string, std::string>>& options = {},
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

private:
    int fd_ = -1;
    std::uint16_t serverPort_;
};

Bytes AckPacket(std::uint16_t block);

} // namespace cpe::e2e
