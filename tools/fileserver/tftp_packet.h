#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// TFTP datagrams as bytes: the request parser and the reply parser are pure functions, so the
// fuzz target and the unit tests drive them without sockets.
namespace cpe::fileserver {

enum class Opcode : std::uint16_t { kRrq = 1, kWrq = 2, kData = 3, kAck = 4, kError = 5, kOack = 6 };

enum class ErrorCode : std::uint16_t {
    kNotDefined = 0,
    kFileNotFound = 1,
    kAccessViolation = 2,
    kDiskFull = 3,
    kIllegalOperation = 4,
    kUnknownTransferId = 5,
    kFileExists = 6,
    kNoSuchUser = 7,
    kOptionRefused = 8,
};

inline constexpr std::size_t kHeaderBytes = 4;       // opcode + block number or error code
inline constexpr std::size_t kMaxRequestBytes = 512; // a request with options fits one classic packet
inline constexpr std::size_t kMaxOptions = 16;       // far more than any client sends
inline constexpr std::size_t kDefaultBlockSize = 512;

enum class TransferMode { kOctet, kNetascii };

struct TftpOption {
    std::string name; // lower case
    std::string value;
};

// A refusal of a request or a transfer, sent as an ERROR packet and logged.
struct Refusal {
    ErrorCode code = ErrorCode::kNotDefined;
    std::string message;
};

struct ReadRequest {
    std::string file;
    TransferMode mode = TransferMode::kOctet;
    std::vector<TftpOption> options; // in request order, first of duplicates only
};

// What the listening port does with one datagram.
struct RequestParse {
    enum class Kind { kRead, kRefuse, kIgnore } kind = Kind::kIgnore;
    ReadRequest request;
    Refusal refusal;
    std::string why; // for kIgnore: the log text
};

RequestParse ParseRequest(std::span<const std::uint8_t> datagram);

// What a transfer port does with one datagram from its client.
struct Reply {
    enum class Kind { kAck, kError, kMalformed } kind = Kind::kMalformed;
    std::uint16_t block = 0;
    std::uint16_t errorCode = 0;
    std::string message;
};

Reply ParseReply(std::span<const std::uint8_t> datagram);

// Packet builders. A DATA packet is built in place by the transfer (header then payload).
std::vector<std::uint8_t> BuildError(ErrorCode code, std::string_view message);
std::vector<std::uint8_t> BuildOack(const std::vector<TftpOption>& options);
void PutDataHeader(std::uint8_t* packet, std::uint16_t block);

std::uint16_t ReadBe16(const std::uint8_t* p);

} // namespace cpe::fileserver
