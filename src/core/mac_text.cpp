/*
 * Normalises a MAC address written with colons, hyphens, dots or no separators into lowercase,
 * colon-separated pairs. A single pass collects the hex digits and checks that one text uses only
 * one kind of separator, with two digits per group, or four for dots.
 */
#include "core/mac_text.h"

#include <cctype>
#include <cstdio>

namespace cpe {
namespace {

constexpr std::size_t kMacDigits = 12;

// The digits between separators must come in groups of this size for the given separator.
std::size_t GroupSize(char separator) {
    return separator == '.' ? 4 : 2;
}

} // namespace

// The last group is checked after the loop. For example, "AABB.CCDD.EEFF" gives
// "aa:bb:cc:dd:ee:ff", while "aa:bb-cc-dd-ee-ff" fails at the hyphen.
std::optional<std::string> CanonicalMac(std::string_view text) {
    std::string digits;
    char separator = 0;
    std::size_t group = 0;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ++group;
            continue;
        }
        if (c != ':' && c != '-' && c != '.') {
            return std::nullopt;
        }
        if ((separator != 0 && c != separator) || group != GroupSize(c)) {
            return std::nullopt;
        }
        separator = c;
        group = 0;
    }
    // A text with no separator skips the group check, so twelve bare digits pass.
    if (digits.size() != kMacDigits || (separator != 0 && group != GroupSize(separator))) {
        return std::nullopt;
    }
    std::string canonical;
    for (std::size_t i = 0; i < kMacDigits; i += 2) {
        canonical += (i == 0 ? "" : ":") + digits.substr(i, 2);
    }
    return canonical;
}

} // namespace cpe
