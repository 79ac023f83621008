#pragma once

#include <array>
#include <cstdint>

namespace cpe {

// An IPv4 address as four bytes in text order, and a MAC address as six bytes.
using IpBytes = std::array<std::uint8_t, 4>;
using MacBytes = std::array<std::uint8_t, 6>;

} // namespace cpe
