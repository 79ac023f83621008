#pragma once

#include "tftp_packet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cpe::fileserver {

// Cuts an open file into the payloads of successive DATA packets. Octet mode sends the bytes as
// they are; netascii mode sends LF as CR LF and CR as CR NUL, so one file byte may become two
// bytes on the wire and a pair may straddle two blocks. Never reads past the size the file had
// when it was opened, so the transfer matches the size announced in the OACK.
class BlockSource {
public:
    BlockSource(int fd, std::uint64_t size, TransferMode mode) : fd_(fd), size_(size), mode_(mode) {}

    // Fills `out` with up to `capacity` bytes; fewer than `capacity` means the last block.
    // Nothing (and the reason in `why`) when the file cannot be read or shrank meanwhile.
    std::optional<std::size_t> Next(std::uint8_t* out, std::size_t capacity, std::string& why);

    // Bytes of the file taken into blocks so far.
    std::uint64_t Taken() const { return taken_; }
    std::uint64_t Size() const { return size_; }

private:
    std::optional<std::size_t> NextOctet(std::uint8_t* out, std::size_t capacity, std::string& why);
    std::optional<std::size_t> NextNetascii(std::uint8_t* out, std::size_t capacity, std::string& why);
    bool Read(std::uint8_t* out, std::size_t count, std::string& why);
    bool Refill(std::string& why);

    // The file is read in chunks much larger than a block: one pread per 44 blocks of 1468
    // bytes instead of one per block.
    static constexpr std::size_t kChunk = 64 * 1024;

    int fd_;
    std::uint64_t size_;
    TransferMode mode_;
    std::uint64_t read_ = 0;          // bytes read from the file
    std::uint64_t taken_ = 0;         // bytes placed into blocks
    std::vector<std::uint8_t> chunk_; // allocated at the first block
    std::size_t chunkPos_ = 0, chunkLen_ = 0;
    std::optional<std::uint8_t> carry_; // second byte of a netascii pair cut by a block end
};

} // namespace cpe::fileserver
