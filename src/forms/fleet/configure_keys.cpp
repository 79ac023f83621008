/*
 * Defines the settings keys that configure files and fleet commands accept, each with help text, a
 * setting group and a secret flag, and the parsers for their word-valued forms. FleetKeys extends
 * the configure table with two switch keys, and lookups, group lists and secrecy checks all go
 * through it. ValueFormError checks only a value's form; ReadConfigureFile loads a JSON file into
 * text values, rejecting keys the fleet table does not know.
 */
#include "forms/fleet/configure_keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

namespace cpe {
namespace {

using G = SettingGroup;

// A name's position is its security code: "none" is 0 and "wpa2" is 6, and SecurityName maps back.
constexpr const char* kSecurityNames[] = {"none", "wep", "wpa-psk", "wpa2-psk", "mixed", "wpa", "wpa2"};
// Position is the cipher code: aes 0, tkip 1, aes-tkip 2.
constexpr const char* kCipherNames[] = {"aes", "tkip", "aes-tkip"};
// Day numbers start at 0 for Monday.
constexpr const char* kDayNames[kWeekDayCount] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
// Keys whose only values are on and off.
constexpr const char* kOnOffKeys[] = {"hide-ssid", "dfs", "vlan", kTransparentBridgeKey, kAirslotKey};
// Upper bound for wep-default, matching the four wep-key entries.
constexpr int kWepKeys = 4;

// Characters pass through unsigned char so bytes above 127 are valid input to std::tolower.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The whole text must be the number: "3x", "+3" and "" fail, and "5" fails when max is 4.
bool IsNumber(std::string_view text, int min, int max) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() && n >= min && n <= max;
}

} // namespace

const std::vector<ConfigureKey>& ConfigureKeys() {
    // Entries are name, help text, group and, for the keys that hold passwords or shared secrets,
    // a true secret flag.
    static const std::vector<ConfigureKey> keys = {
        {"ssid", "the SSID", G::kWireless},
        {"hide-ssid", "hide the SSID: on or off", G::kWireless},
        {"country", "country code (US, CN, ...) or name as the wireless tab lists it", G::kWireless},
        {"channel", "channel number, or auto", G::kWireless},
        {"bandwidth", "20, 40, 80, 10, 30, 50, 60 or auto (as offered for the device)", G::kWireless},
        {"net-mode", "network mode as the wireless tab lists it (11b/g/n, 11ac, ...)", G::kWireless},
        {"power", "transmit power in dBm, within the device's range", G::kWireless},
        {"security", "none, wep, wpa-psk, wpa2-psk, mixed, wpa or wpa2", G::kWireless},
        {"key", "pre-shared key (WPA-PSK, WPA2-PSK, mixed)", G::kWireless, true},
        {"cipher", "aes, tkip or aes-tkip (pre-shared key or RADIUS)", G::kWireless},
        {"key-interval", "key renewal interval in seconds", G::kWireless},
        {"wep-key1", "WEP key 1 (10 or 26 hex digits: Hex, otherwise ASCII)", G::kWireless, true},
        {"wep-key2", "WEP key 2", G::kWireless, true},
        {"wep-key3", "WEP key 3", G::kWireless, true},
        {"wep-key4", "WEP key 4", G::kWireless, true},
        {"wep-default", "the WEP key in use: 1 to 4", G::kWireless},
        {"radius-ip", "RADIUS server address (WPA, WPA2)", G::kWireless},
        {"radius-port", "RADIUS server port", G::kWireless},
        {"radius-key", "RADIUS shared secret", G::kWireless, true},
        {"dfs", "DFS channels: on or off", G::kWireless},
        {"ip", "the device's IPv4 address", G::kAddressing},
        {"mask", "subnet mask", G::kAddressing},
        {"gateway", "gateway address", G::kAddressing},
        {"dns1", "primary DNS server", G::kAddressing},
        {"dns2", "secondary DNS server", G::kAddressing},
        {"name", "the device's name", G::kAddressing},
        {"vlan", "VLAN: on or off", G::kVlan},
        {"vlan-id", "management VLAN id (1-4094)", G::kVlan},
        {"wlan-vlan", "WLAN VLAN id", G::kVlan},
        {"pvid", "PVID", G::kVlan},
        {"lan2", "LAN2 VLAN id (the port field of the VLAN tab)", G::kVlan},
        {"lan3", "LAN3 VLAN id", G::kVlan},
        {"lan4", "LAN4 VLAN id", G::kVlan},
        {"trunk", "trunk port: lan1 or lan2", G::kVlan},
        {"reboot-at", "scheduled reboot time HH:MM", G::kReboot},
        {"reboot-days", "mon,tue,... | everyday | off", G::kReboot},
    };
    return keys;
}

const std::vector<ConfigureKey>& FleetKeys() {
    // Built once on first call from a copy of ConfigureKeys plus the two switch keys, so the
    // returned pointers stay valid.
    static const std::vector<ConfigureKey> keys = [] {
        std::vector<ConfigureKey> all = ConfigureKeys();
        all.push_back({kTransparentBridgeKey, "transparent bridge: on or off", G::kSwitches});
        all.push_back({kAirslotKey, "AIRSLOT: on or off", G::kSwitches});
        return all;
    }();
    return keys;
}

const ConfigureKey* FindFleetKey(std::string_view name) {
    const auto& keys = FleetKeys();
    // Names match exactly and case-sensitively; nullptr when unknown.
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const ConfigureKey& k) { return name == k.name; });
    return it == keys.end() ? nullptr : &*it;
}

bool IsSecretKey(std::string_view name) {
    const ConfigureKey* key = FindFleetKey(name);
    return key != nullptr && key->secret;
}

// Names come in table order; kReboot gives "reboot-at" then "reboot-days".
std::vector<std::string> KeysOfGroup(SettingGroup group) {
    std::vector<std::string> names;
    for (const ConfigureKey& k : FleetKeys()) {
        if (k.group == group) {
            names.emplace_back(k.name);
        }
    }
    return names;
}

// These keys describe the device rather than set it, so ReadConfigureFile skips them.
bool IsIdentityKey(std::string_view name) {
    return name == identity_key::kMac || name == identity_key::kModel || name == identity_key::kVersion ||
           name == identity_key::kWorkMode || name == identity_key::kSecretsOmitted;
}

std::optional<bool> ParseOnOff(std::string_view text) {
    // Case-insensitive: "ON" gives true, while "yes" gives nullopt.
    const std::string t = Lower(text);
    if (t == "on" || t == "off") {
        return t == "on";
    }
    return std::nullopt;
}

std::optional<int> ParseSecurityName(std::string_view text) {
    const auto it = std::find(std::begin(kSecurityNames), std::end(kSecurityNames), Lower(text));
    if (it == std::end(kSecurityNames)) {
        return std::nullopt;
    }
    return static_cast<int>(it - std::begin(kSecurityNames));
}

const char* SecurityName(int code) {
    return code >= 0 && code < static_cast<int>(std::size(kSecurityNames)) ? kSecurityNames[code] : nullptr;
}

std::optional<int> ParseCipherName(std::string_view text) {
    const std::string c = Lower(text);
    // "aes/tkip" is accepted as another spelling of code 2.
    if (c == "aes/tkip") {
        return 2;
    }
    const auto it = std::find(std::begin(kCipherNames), std::end(kCipherNames), c);
    if (it == std::end(kCipherNames)) {
        return std::nullopt;
    }
    return static_cast<int>(it - std::begin(kCipherNames));
}

const char* CipherName(int position) {
    return position >= 0 && position < static_cast<int>(std::size(kCipherNames)) ? kCipherNames[position]
                                                                                 : nullptr;
}

// Splits on commas and maps each piece to a day number: "mon,wed" gives {0, 2}. An empty text, an
// empty piece as in "mon,,tue", or a trailing comma fails, and repeated days are kept; "off" and
// "everyday" are not handled here.
std::optional<std::vector<int>> ParseRebootDays(std::string_view text) {
    const std::string days = Lower(text);
    std::vector<int> found;
    std::size_t start = 0;
    // After the last piece end is the text size, so start becomes size + 1 and the loop stops; a
    // text ending in a comma runs once more with an empty piece.
    while (start <= days.size()) {
        const std::size_t end = std::min(days.find(',', start), days.size());
        const std::string day = days.substr(start, end - start);
        const auto it = std::find(std::begin(kDayNames), std::end(kDayNames), day);
        if (it == std::end(kDayNames)) {
            return std::nullopt;
        }
        found.push_back(static_cast<int>(it - std::begin(kDayNames)));
        start = end + 1;
    }
    return found;
}

const char* DayName(int day) {
    return day >= 0 && day < kWeekDayCount ? kDayNames[day] : nullptr;
}

// Returns an empty string when the value has a valid form or the key has no form check; otherwise
// a message naming the option as --key.
std::string ValueFormError(const std::string& key, const std::string& value) {
    const std::string option = "--" + key;
    if (std::find_if(std::begin(kOnOffKeys), std::end(kOnOffKeys), [&](const char* k) { return key == k; }) !=
        std::end(kOnOffKeys)) {
        return ParseOnOff(value) ? "" : option + " must be on or off";
    }
    if (key == "security") {
        return ParseSecurityName(value) ? "" : option + " \"" + value + "\" is not offered for this device";
    }
    if (key == "cipher") {
        return ParseCipherName(value) ? "" : "--cipher must be aes, tkip or aes-tkip";
    }
    if (key == "trunk") {
        const std::string t = Lower(value);
        return t == "lan1" || t == "lan2" ? "" : "--trunk must be lan1 or lan2";
    }
    if (key == "wep-default") {
        return IsNumber(value, 1, kWepKeys) ? "" : "--wep-default must be 1, 2, 3 or 4";
    }
    if (key == "reboot-days") {
        const std::string d = Lower(value);
        // "off" and "everyday" are accepted before the day-list check.
        return d == "off" || d == "everyday" || ParseRebootDays(d)
                   ? ""
                   : "--reboot-days \"" + value + "\": days are mon,tue,wed,thu,fri,sat,sun";
    }
    if (key == "reboot-at") {
        // Only the presence of a colon is checked here.
        return value.find(':') != std::string::npos ? "" : "--reboot-at needs HH:MM";
    }
    return "";
}

// Strings are kept as they are, true and false become "on" and "off", and integers become decimal
// text; fractions, null, arrays and objects give false.
bool ValueText(const nlohmann::json& value, std::string& text) {
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_boolean()) {
        text = value.get<bool>() ? "on" : "off";
    } else if (value.is_number_integer()) {
        text = value.is_number_unsigned() ? std::to_string(value.get<unsigned long long>())
                                          : std::to_string(value.get<long long>());
    } else {
        return false;
    }
    return true;
}

bool ReadConfigureFile(const std::string& path, ConfigureValues& values, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The non-throwing parse marks bad JSON as discarded instead of raising.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + " is not a JSON object";
        return false;
    }
    // The first unknown key or unusable value stops the read; values taken from earlier keys stay
    // in values.
    for (const auto& [key, value] : j.items()) {
        if (IsIdentityKey(key)) {
            continue;
        }
        if (FindFleetKey(key) == nullptr) {
            error = path + ": unknown key \"" + key + "\"";
            return false;
        }
        if (!ValueText(value, values[key])) {
            error = path + ": \"" + key + "\" must be a string, a whole number or true/false";
            return false;
        }
    }
    return true;
}

} // namespace cpe
