/*
 * Applies the two character rules to device names and SSIDs. It also runs the full name and SSID
 * checks built on those rules. Each check picks the restricted or the general rule from the
 * caller's flag. UsesRestrictedNameRule derives that flag from the device type.
 */
#include "forms/rules/character_rules.h"

#include "forms/rules/device_type_sets.h"
#include "forms/rules/rule_messages.h"
#include "lang/language.h"
#include "link/text_rules.h" // IsChineseCharacter

#include <algorithm>

namespace cpe {
namespace {

bool IsRestrictedCharacter(char32_t c) {
    // The only punctuation the restricted rule accepts. Space, comma and quotes are absent, so "my
    // ap" fails.
    static constexpr std::u32string_view kPunctuation = U"!#$%&()*+-./<=>?@^_~";
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           IsChineseCharacter(c) || kPunctuation.find(c) != std::u32string_view::npos;
}

} // namespace

bool IsNonBlank(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), [](char32_t c) { return c != U' '; });
}

bool PassesGeneralCharacterRule(std::u32string_view text) {
    const bool characters = std::all_of(
        text.begin(), text.end(), [](char32_t c) { return (c >= 1 && c <= 127) || IsChineseCharacter(c); });
    // The limit counts UTF-8 bytes, not characters. For example, with 3-byte characters, ten
    // Chinese characters (30 bytes) pass and eleven (33 bytes) fail.
    return characters && GetUtf8Length(text) <= kNameByteLimit;
}

bool PassesRestrictedCharacterRule(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), IsRestrictedCharacter) &&
           GetUtf8Length(text) <= kNameByteLimit;
}

bool UsesRestrictedNameRule(int apType) {
    return InRestrictedSsidSet(apType);
}

RuleMessage CheckDeviceNameCharacters(std::u32string_view name, bool restricted) {
    if (restricted) {
        return PassesRestrictedCharacterRule(name) ? nullptr : rule_message::kNameRestricted;
    }
    return PassesGeneralCharacterRule(name) ? nullptr : rule_message::kNameGeneral;
}

RuleMessage CheckSsidCharacters(std::u32string_view ssid, bool restricted) {
    if (restricted) {
        return PassesRestrictedCharacterRule(ssid) ? nullptr : rule_message::kSsidRestricted;
    }
    return PassesGeneralCharacterRule(ssid) ? nullptr : rule_message::kSsidGeneral;
}

RuleMessage CheckDeviceName(std::u32string_view name, bool restricted) {
    if (name.empty()) {
        return CPE_TR("The device name can not be empty!");
    }
    return CheckDeviceNameCharacters(name, restricted);
}

RuleMessage CheckSsid(std::u32string_view ssid, bool restricted) {
    if (ssid.empty()) {
        return CPE_TR("The ssid can not be empty!");
    }
    // An SSID of spaces only, such as "   ", is not empty but still fails here, before the
    // character rule runs.
    if (!IsNonBlank(ssid)) {
        return rule_message::kSsidBlank;
    }
    return CheckSsidCharacters(ssid, restricted);
}

} // namespace cpe
