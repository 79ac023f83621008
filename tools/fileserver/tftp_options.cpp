/*
 * Negotiates a read request's options against the file size and the server's largest block. A
 * valid blksize or timeout sets its TransferOptions field, and its value joins `acknowledged`.
 * tsize in octet mode is answered with the file size, whatever value the client sent. An invalid
 * blksize or timeout refuses the whole request with error 8, returning at the first such option.
 */
#include "tftp_options.h"

#include <algorithm>
#include <string>

namespace cpe::fileserver {

namespace {

// A plain decimal number of at most 9 digits (no sign, blanks or exponent).
std::optional<std::uint64_t> Decimal(const std::string& text) {
    // At most 9 digits keeps the value below 10^9, so stoull cannot overflow.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(text);
}

Refusal Refuse(const std::string& option, const std::string& rule) {
    return {ErrorCode::kOptionRefused, "Option " + option + " refused: " + rule};
}

} // namespace

Negotiation NegotiateOptions(const std::vector<TftpOption>& requested, TransferMode mode,
                             std::uint64_t fileSize, std::size_t maxBlock) {
    Negotiation n;
    // The caller's limit is kept within the protocol's 8..65464 range.
    maxBlock = std::clamp(maxBlock, kMinBlockSize, kMaxBlockSize);
    for (const TftpOption& o : requested) {
        if (o.name == "blksize") {
            const auto v = Decimal(o.value);
            if (!v || *v < kMinBlockSize) {
                n.refusal = Refuse(o.name, "the block size must be a number from 8 to 65464");
                return n;
            }
            // A block size above the limit is lowered, not refused. For example, blksize=1428 with
            // maxBlock 1024 is acknowledged as 1024, and blksize=99999 with the default limit
            // becomes 65464.
            n.options.blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(*v, maxBlock));
            n.acknowledged.push_back({o.name, std::to_string(n.options.blockSize)});
        } else if (o.name == "timeout") {
            const auto v = Decimal(o.value);
            if (!v || *v < kMinTimeoutSeconds || *v > kMaxTimeoutSeconds) {
                n.refusal = Refuse(o.name, "the time-out must be a number of seconds from 1 to 255");
                return n;
            }
            n.options.timeoutSeconds = static_cast<int>(*v);
            n.acknowledged.push_back({o.name, std::to_string(*v)});
        } else if (o.name == "tsize" && mode == TransferMode::kOctet) {
            n.acknowledged.push_back({o.name, std::to_string(fileSize)});
        }
    }
    return n;
}

} // namespace cpe::fileserver
