/*
 * Checks the key fields of the wireless security modes: pre-shared keys, WEP keys and pages, the
 * RADIUS server, port and key, and the key update interval. Each check returns the first failing
 * step's message, or nullptr. The page-level checks call the single-field ones in a fixed order.
 */
#include "forms/rules/key_rules.h"

#include "forms/rules/device_type_sets.h"
#include "forms/rules/rule_messages.h"

namespace cpe {

bool UsesMinimalKeySet(int apType) {
    return InMinimalSet(apType);
}

std::optional<std::uint32_t> ParseDecimal(std::u32string_view text) {
    std::uint64_t value = 0;
    for (char32_t c : text) {
        if (c < U'0' || c > U'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - U'0');
        // The check runs after every digit, so the 64-bit value never exceeds one step past 32
        // bits. For example, "4294967295" passes and "4294967296" gives nullopt. Empty text yields
        // 0.
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

RuleMessage CheckPreSharedKey(std::u32string_view key, int apType) {
    const std::size_t length = key.size();
    // For minimal types, a 64-character key fails here with their own message before the general
    // range is tried.
    if (UsesMinimalKeySet(apType) && (length < 8 || length > 63)) {
        return rule_message::kPskMinimal;
    }
    if (length < 8 || length > 64) {
        return rule_message::kPsk;
    }
    // Only a 64-character key must be hexadecimal. A key of 8 to 63 characters may hold any ASCII.
    if (length == 64 && !IsHexText(key)) {
        return rule_message::kPsk;
    }
    if (!IsAsciiText(key)) {
        return rule_message::kPsk;
    }
    return nullptr;
}

RuleMessage CheckKeyInterval(std::u32string_view text) {
    if (text.empty()) {
        return CPE_TR("The key update interval should not be empty!");
    }
    const std::optional<std::uint32_t> n = ParseDecimal(text);
    // "0" and "00" parse to 0 and pass. "59" and "100000" fail, and so does any non-digit text.
    if (!n || (*n != 0 && (*n < 60 || *n > 99999))) {
        return CPE_TR("The key update interval range: 60~99999 or 0!");
    }
    return nullptr;
}

RuleMessage CheckWepKey(std::u32string_view key, bool hexType, WepAsciiMessage nonAscii) {
    const std::size_t length = key.size();
    if (hexType) {
        // A hex key needs 10 or 26 hexadecimal digits. Any other length or character gives the
        // single hex message.
        return (length == 10 || length == 26) && IsHexText(key) ? nullptr : rule_message::kWepHex;
    }
    if (length != 5 && length != 13) {
        return rule_message::kWepAsciiLength;
    }
    if (IsAsciiText(key)) {
        return nullptr;
    }
    // The length is already 5 or 13 here, so kLength reports a character fault with the length
    // message.
    return nonAscii == WepAsciiMessage::kLength ? rule_message::kWepAsciiLength
                                                : rule_message::kWepAsciiCharacters;
}

RuleMessage CheckWepPage(const std::array<std::u32string, 4>& keys, const std::array<bool, 4>& hexTypes,
                         int defaultKey, WepAsciiMessage nonAscii) {
    // Empty keys are skipped. The first non-empty key that fails wins, before the default key is
    // looked at.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].empty()) {
            if (RuleMessage message = CheckWepKey(keys[i], hexTypes[i], nonAscii)) {
                return message;
            }
        }
    }
    static constexpr RuleMessage kMissing[] = {
        CPE_TR("Please enter the WEP key1!"), CPE_TR("Please enter the WEP key2!"),
        CPE_TR("Please enter the WEP key3!"), CPE_TR("Please enter the WEP key4!")};
    // A default key index outside 0 to 3 reports key 1 as missing.
    if (defaultKey < 0 || defaultKey > 3) {
        return kMissing[0];
    }
    return keys[static_cast<std::size_t>(defaultKey)].empty() ? kMissing[defaultKey] : nullptr;
}

RuleMessage CheckRadiusServer(const IpBytes& server) {
    return IsHostAddress(server) ? nullptr : CPE_TR("Please enter a valid RADIUS Server address!");
}

RuleMessage CheckRadiusPort(std::u32string_view port) {
    const std::optional<std::uint32_t> portNumber = ParseDecimal(port);
    // Empty text parses to 0 and fails, as do 0 and anything above 65535.
    if (!portNumber || *portNumber < 1 || *portNumber > 65535) {
        return CPE_TR("Please specify a valid RADIUS Port!");
    }
    return nullptr;
}

RuleMessage CheckRadiusKey(std::u32string_view key) {
    if (key.empty() || key.size() > 64 || !IsAsciiText(key)) {
        return CPE_TR("Please enter a key for 1~64 ASCII characters!");
    }
    return nullptr;
}

RuleMessage CheckRadius(const IpBytes& server, std::u32string_view port, std::u32string_view key,
                        std::u32string_view interval) {
    // All three checks run while the list is built. The loop only returns the first non-null
    // message in the order server, port, key.
    for (RuleMessage message : {CheckRadiusServer(server), CheckRadiusPort(port), CheckRadiusKey(key)}) {
        if (message) {
            return message;
        }
    }
    return CheckKeyInterval(interval);
}

} // namespace cpe
