/*
 * Writes the security group shared by the wireless and bridge requests. The mode byte is always
 * written, then only the chosen mode's fields from SecurityEntries, with texts in the console code
 * page through PutCountedText. Bytes belonging to other modes keep whatever the span held, so a
 * caller that starts from a reported block keeps them.
 */
#include "forms/requests/security_group.h"

#include "core/CodePage.h"
#include "forms/rules/radio_lists.h"
#include "link/bytes.h"

#include <algorithm>

namespace cpe {
namespace {

namespace s = security_offset;
using namespace radio_code;

bool IsPskMode(int mode) {
    return mode == kSecureWpaPsk || mode == kSecureWpa2Psk || mode == kSecureMixedPsk;
}

std::uint8_t CipherByte(PskCipher cipher) {
    // AES becomes 0, TKIP 1 and any other cipher 2.
    return cipher == PskCipher::kAes ? 0 : cipher == PskCipher::kTkip ? 1 : 2;
}

} // namespace

void PutCountedText(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                    std::u32string_view text) {
    const std::string encoded = ConsoleCodePage().FromUtf8(EncodeUtf8(text));
    // Length is measured in console code page bytes, not characters. A text that encodes to 70
    // bytes in a 64-byte field keeps 64 bytes, and its length byte says 64.
    const std::size_t length = std::min(encoded.size(), width);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), width, std::uint8_t{0});
    std::copy_n(encoded.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    // The length byte sits right after the field, so the span needs at least offset + width + 1
    // bytes.
    bytes[offset + width] = static_cast<std::uint8_t>(length);
}

void WriteSecurityGroup(std::span<std::uint8_t> group, const SecurityEntries& e) {
    const int mode = e.mode;
    group[s::secure_mode] = static_cast<std::uint8_t>(mode);
    if (IsPskMode(mode)) {
        group[s::wpapsk_auth_type] = CipherByte(e.cipher);
        PutCountedText(group, s::wpapsk_key_value, s::kKeyWidth, e.key);
        PutU32(&group[s::wpapsk_key_time], e.keyTime);
    } else if (mode == kSecureWep && e.wep) {
        const WepPageState& wep = *e.wep;
        // An entry with nothing selected is written as 0.
        group[s::wep_auth_type] = static_cast<std::uint8_t>(wep.auth.SelectedData().value_or(0));
        group[s::wep_key_index] = static_cast<std::uint8_t>(e.wepKeyIndex);
        for (std::size_t i = 0; i < wep.keys.size(); ++i) {
            // Each key's type byte lies one stride after the previous key's, with its counted text
            // kWepKeyText bytes further on. Key 2's type byte, for example, is at wep_key_type0 +
            // 2 * kWepKeyStride.
            const std::size_t at = s::wep_key_type0 + i * s::kWepKeyStride;
            group[at] = static_cast<std::uint8_t>(wep.types[i].SelectedData().value_or(0));
            PutCountedText(group, at + s::kWepKeyText, s::kWepKeyWidth, wep.keys[i]);
        }
    } else if ((mode == kSecureWpa || mode == kSecureWpa2) && e.radius) {
        const RadiusPageState& radius = *e.radius;
        std::copy(radius.server.begin(), radius.server.end(), group.begin() + s::wpa_radius_ip);
        PutU16(&group[s::wpa_radius_port], static_cast<std::uint16_t>(e.radiusPort));
        // A negative selection is written as 0.
        group[s::wpa_auth_type] = static_cast<std::uint8_t>(std::max(radius.cipher.selected, 0));
        PutCountedText(group, s::wpa_key, s::kKeyWidth, radius.key);
        PutU32(&group[s::wpa_key_time], e.radiusKeyTime);
    }
}

} // namespace cpe
