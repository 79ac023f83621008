/*
 * Turns the file behind fd_ into DATA payloads. Next picks the octet or netascii path, and both
 * drain a read-ahead chunk that Refill loads through Read, which uses pread at offset read_ so the
 * descriptor's own position is never used. read_ counts file bytes fetched, taken_ counts file
 * bytes placed into blocks, and chunkPos_ and chunkLen_ mark the part of the chunk still unused. A
 * failed read leaves its reason in why and returns nothing.
 */
#include "BlockSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace cpe::fileserver {

namespace {
constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';
} // namespace

std::optional<std::size_t> BlockSource::Next(std::uint8_t* out, std::size_t capacity, std::string& why) {
    return mode_ == TransferMode::kOctet ? NextOctet(out, capacity, why) : NextNetascii(out, capacity, why);
}

bool BlockSource::Read(std::uint8_t* out, std::size_t count, std::string& why) {
    std::size_t done = 0;
    while (done < count) {
        // Loops over short reads until count bytes arrive; a zero return before the opened size is
        // reached means the file got shorter.
        const ssize_t n = pread(fd_, out + done, count - done, static_cast<off_t>(read_ + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            why = std::string("cannot read the file: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            why = "the file shrank during the transfer";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    read_ += count;
    return true;
}

bool BlockSource::Refill(std::string& why) {
    // Loads at most the bytes still unread: with size_ 100000 and read_ 65536, count is 34464.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size_ - read_));
    chunk_.resize(kChunk);
    if (!Read(chunk_.data(), count, why)) {
        return false;
    }
    chunkPos_ = 0;
    chunkLen_ = count;
    return true;
}

std::optional<std::size_t> BlockSource::NextOctet(std::uint8_t* out, std::size_t capacity, std::string& why) {
    // Output never exceeds what remains of the file, so the block after the last full one is
    // short, and empty when the size is a multiple of capacity.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size_ - taken_));
    std::size_t produced = 0;
    while (produced < want) {
        if (chunkPos_ == chunkLen_ && !Refill(why)) {
            return std::nullopt;
        }
        const std::size_t n = std::min(want - produced, chunkLen_ - chunkPos_);
        std::memcpy(out + produced, chunk_.data() + chunkPos_, n);
        chunkPos_ += n;
        produced += n;
    }
    taken_ += produced;
    return produced;
}

std::optional<std::size_t> BlockSource::NextNetascii(std::uint8_t* out, std::size_t capacity,
                                                     std::string& why) {
    std::size_t produced = 0;
    while (produced < capacity) {
        // The second byte of a pair cut at the previous block's end goes out first.
        if (carry_) {
            out[produced++] = *carry_;
            carry_.reset();
            continue;
        }
        if (chunkPos_ == chunkLen_) {
            // Only at end of file does a block come out short; a pending carry_ is still emitted
            // first by the check above.
            if (read_ == size_) {
                break;
            }
            if (!Refill(why)) {
                return std::nullopt;
            }
        }
        const std::uint8_t c = chunk_[chunkPos_++];
        // taken_ counts file bytes, not wire bytes: a LF in the last slot of a 512-byte block
        // emits CR there and LF at the start of the next block.
        ++taken_;
        if (c == kLf) {
            out[produced++] = kCr;
            carry_ = kLf;
        } else if (c == kCr) {
            out[produced++] = kCr;
            carry_ = 0;
        } else {
            out[produced++] = c;
        }
    }
    return produced;
}

} // namespace cpe::fileserver
