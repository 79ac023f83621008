#pragma once

#include "forms/rules/wireless_controls.h"
#include "link/ap_info.h"

#include <cstdint>
#include <span>
#include <string_view>

// The security group that the wireless request and the bridge request both carry: from
// secure_mode to the RADIUS key interval, with the same layout in both. Offsets count from
// secure_mode.
namespace cpe {

namespace security_offset {
#define CPE_SECURITY_OFFSET(name)                                                                            \
    inline constexpr std::size_t name = report_offset::name - report_offset::secure_mode;
CPE_SECURITY_OFFSET(secure_mode)
CPE_SECURITY_OFFSET(wpapsk_auth_type)
CPE_SECURITY_OFFSET(wpapsk_key_value)
CPE_SECURITY_OFFSET(wpapsk_key_time)
CPE_SECURITY_OFFSET(wep_auth_type)
CPE_SECURITY_OFFSET(wep_key_index)
CPE_SECURITY_OFFSET(wep_key_type0)
CPE_SECURITY_OFFSET(wpa_radius_ip)
CPE_SECURITY_OFFSET(wpa_radius_port)
CPE_SECURITY_OFFSET(wpa_auth_type)
CPE_SECURITY_OFFSET(wpa_key)
CPE_SECURITY_OFFSET(wpa_key_time)
#undef CPE_SECURITY_OFFSET
inline constexpr std::size_t kWepKeyStride = report_offset::wep_key_type1 - report_offset::wep_key_type0;
inline constexpr std::size_t kWepKeyText = report_offset::wep_key_value0 - report_offset::wep_key_type0;
inline constexpr std::size_t kGroupSize = report_offset::wpa_key_time + 4 - report_offset::secure_mode;
inline constexpr std::size_t kKeyWidth = 64;
inline constexpr std::size_t kWepKeyWidth = 26;
} // namespace security_offset

// What the group is built from. Only the chosen mode's part is written.
struct SecurityEntries {
    int mode = 0;
    PskCipher cipher = PskCipher::kAes;
    std::u32string_view key;
    std::uint32_t keyTime = 0;
    const WepPageState* wep = nullptr;
    int wepKeyIndex = 0; // the byte the device reads as the default key
    const RadiusPageState* radius = nullptr;
    std::uint32_t radiusPort = 0;
    std::uint32_t radiusKeyTime = 0;
};

// Writes the group into `group` (at least kGroupSize bytes, starting at secure_mode).
void WriteSecurityGroup(std::span<std::uint8_t> group, const SecurityEntries& entries);

// A text in the console code page, cut to `width` bytes and zero-padded, then its length byte.
void PutCountedText(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                    std::u32string_view text);

} // namespace cpe
