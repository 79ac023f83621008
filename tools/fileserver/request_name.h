#pragma once

#include "UniqueFd.h"
#include "tftp_packet.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Confinement of requested names to the served folder: a lexical check (pure) and an open that
// the kernel keeps beneath the folder, whatever symlinks the folder holds.
namespace cpe::fileserver {

inline constexpr std::size_t kMaxNameBytes = 255;

// Refuses over-long names, absolute paths, ".." components and control characters (error 2).
std::optional<Refusal> CheckRequestName(std::string_view name);

struct OpenedFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    std::optional<Refusal> refusal;
};

// Opens `name` for reading below the folder `rootFd` (openat2 with RESOLVE_BENEATH): a missing
// file gives error 1; a path or symlink leading out of the folder, and anything that is not a
// regular file (folder, device, FIFO, socket), give error 2. A non-regular file is never opened
// for reading, so opening it has no side effects.
OpenedFile OpenBeneath(int rootFd, std::string_view name);

} // namespace cpe::fileserver
