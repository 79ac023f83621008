/*
 * Answers questions about the simulated device models by their catalogue code. The list of codes
 * is built once at compile time. Each family test is a check against a fixed literal set, with no
 * state shared between them. The band comes from the code's range, and the display name is put
 * together from the band family and the code.
 */
#include "device_catalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

namespace cpe::sim {

namespace {
constexpr auto kCodes = [] {
    // The array size must match what the loops fill: 25 codes for 1–25, 3 single codes, and 31 for
    // 257–287, 59 in all.
    std::array<std::uint16_t, 59> codes{};
    std::size_t n = 0;
    for (std::uint16_t c = 1; c <= 25; ++c) {
        codes[n++] = c;
    }
    codes[n++] = 32;
    codes[n++] = 33;
    codes[n++] = 81;
    for (std::uint16_t c = 257; c <= 287; ++c) {
        codes[n++] = c;
    }
    return codes;
}();

// This is a linear search, which is enough for sets of at most 30 codes.
bool In(std::uint16_t type, std::initializer_list<std::uint16_t> set) {
    return std::find(set.begin(), set.end(), type) != set.end();
}
} // namespace

std::span<const std::uint16_t> ModelCodes() {
    return kCodes;
}

bool InWirelessExtensionSet(std::uint16_t t) {
    return In(t, {14, 15, 18, 19, 20, 22, 23, 24, 25, 272, 273, 274, 277, 278, 279, 280, 281, 282, 283, 285});
}
bool InVlanExtensionSet(std::uint16_t t) {
    return In(t, {10,  11,  14,  15,  18,  19,  20,  21,  23,  24,  25,  268, 269,
                  270, 272, 273, 274, 277, 278, 279, 280, 282, 283, 284, 285});
}
bool InRestrictedSet(std::uint16_t t) {
    return In(t, {12, 13, 22, 33, 81, 271, 281, 286, 287});
}
bool InMinimalSet(std::uint16_t t) {
    return In(t, {33, 81, 286, 287});
}
bool InRestrictedSsidSet(std::uint16_t t) {
    return In(t, {4, 17, 261, 276});
}
bool InChannelPlanSet(std::uint16_t t) {
    return In(t, {13,  14,  15,  18,  19,  20,  22,  23,  24,  25,  271,
                  272, 273, 274, 277, 278, 279, 280, 281, 282, 283, 285});
}
bool HasAirslot(std::uint16_t t) {
    return In(t, {6,   8,   9,   10,  11,  14,  15,  18,  19,  20,  23,  24,  25,  265, 266,
                  267, 268, 269, 270, 272, 273, 274, 277, 278, 279, 280, 282, 283, 284, 285});
}
bool HasTransparentBridge(std::uint16_t t, std::uint8_t workMode) {
    // This is true for every code outside the listed models, including codes not in the catalogue,
    // unless the work mode is between 4 and 7.
    return !In(t, {4, 32, 33, 81, 261, 286, 287}) && !(workMode >= 4 && workMode <= 7);
}
bool Offers11ac(std::uint16_t t) {
    return In(t, {10,  11,  14,  15,  18,  19,  20,  23,  24,  25, 268, 269, 270, 272, 273,
                  274, 277, 278, 279, 280, 282, 283, 284, 285, 13, 22,  271, 281, 81,  287});
}
bool Offers11ax(std::uint16_t t) {
    return In(t, {81, 287});
}
bool Lacks11n(std::uint16_t t) {
    return In(t, {13, 22, 271, 281});
}
ModelBand BandOfModel(std::uint16_t t) {
    constexpr std::uint16_t k24First = 1, k24Last = 25, k5First = 257, k5Last = 287;
    if (t >= k24First && t <= k24Last) {
        return ModelBand::k24GHz;
    }
    // Any code outside both ranges counts as kEither. That covers 32, 33 and 81, and also codes
    // that are not in the catalogue.
    return t >= k5First && t <= k5Last ? ModelBand::k5GHz : ModelBand::kEither;
}

std::string ModelName(std::uint16_t type) {
    // Our own naming: family letters by band and a number from the code.
    static constexpr const char* kFamily[] = {"KV2", "KV5", "KVX"};
    char buf[16];
    // The code is padded to three digits. For example, 7 gives "KV2-007", 260 gives "KV5-260" and
    // 81 gives "KVX-081".
    std::snprintf(buf, sizeof buf, "%s-%03u", kFamily[static_cast<int>(BandOfModel(type))],
                  static_cast<unsigned>(type));
    return buf;
}

} // namespace cpe::sim
