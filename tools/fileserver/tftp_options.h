#pragma once

#include "tftp_packet.h"

#include <cstdint>
#include <optional>
#include <vector>

// Option negotiation of a read request (blksize, timeout, tsize); a pure function over the
// parsed options, the transfer mode and the size of the opened file.
namespace cpe::fileserver {

inline constexpr std::size_t kMinBlockSize = 8;
inline constexpr std::size_t kMaxBlockSize = 65464; // the largest block a UDP datagram can carry
inline constexpr int kMinTimeoutSeconds = 1;
inline constexpr int kMaxTimeoutSeconds = 255;

struct TransferOptions {
    std::size_t blockSize = kDefaultBlockSize;
    int timeoutSeconds = 0; // 0: the server's own retransmission interval
};

struct Negotiation {
    TransferOptions options;
    std::vector<TftpOption> acknowledged; // the OACK's options; empty: no OACK, data at once
    std::optional<Refusal> refusal;       // error 8 ends the request
};

// blksize below 8 or not a number, and timeout outside 1..255, refuse the request (error 8); a
// blksize above `maxBlock` is lowered to it, as a server may answer with a smaller block. tsize
// is answered with the file size in octet mode and left out in netascii mode, where the size on
// the wire is not known before the transfer. Unknown options are ignored.
Negotiation NegotiateOptions(const std::vector<TftpOption>& requested, TransferMode mode,
                             std::uint64_t fileSize, std::size_t maxBlock = kMaxBlockSize);

} // namespace cpe::fileserver
