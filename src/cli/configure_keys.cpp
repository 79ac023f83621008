/*
 * Lists the keys configure accepts, with their help text, and reads a --from JSON file into the
 * same string map that the command-line options fill. Every accepted JSON value is turned into the
 * text form an option would have given, so later code handles both sources the same way.
 */
#include "cli/configure_keys.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace cpe::cli {

const std::vector<ConfigureKey>& ConfigureKeys() {
    // A static table, built once; its order is the order --help lists the options, and each name
    // is the option without its leading "--".
    static const std::vector<ConfigureKey> keys = {
        {"ssid", "the SSID"},
        {"hide-ssid", "hide the SSID: on or off"},
        {"country", "country code (US, CN, ...) or name as the wireless tab lists it"},
        {"channel", "channel number, or auto"},
        {"bandwidth", "20, 40, 80, 10, 30, 50, 60 or auto (as offered for the device)"},
        {"net-mode", "network mode as the wireless tab lists it (11b/g/n, 11ac, ...)"},
        {"power", "transmit power in dBm, within the device's range"},
        {"security", "none, wep, wpa-psk, wpa2-psk, mixed, wpa or wpa2"},
        {"key", "pre-shared key (WPA-PSK, WPA2-PSK, mixed)"},
        {"cipher", "aes, tkip or aes-tkip (pre-shared key or RADIUS)"},
        {"key-interval", "key renewal interval in seconds"},
        {"wep-key1", "WEP key 1 (10 or 26 hex digits: Hex, otherwise ASCII)"},
        {"wep-key2", "WEP key 2"},
        {"wep-key3", "WEP key 3"},
        {"wep-key4", "WEP key 4"},
        {"wep-default", "the WEP key in use: 1 to 4"},
        {"radius-ip", "RADIUS server address (WPA, WPA2)"},
        {"radius-port", "RADIUS server port"},
        {"radius-key", "RADIUS shared secret"},
        {"dfs", "DFS channels: on or off"},
        {"ip", "the device's IPv4 address"},
        {"mask", "subnet mask"},
        {"gateway", "gateway address"},
        {"dns1", "primary DNS server"},
        {"dns2", "secondary DNS server"},
        {"name", "the device's name"},
        {"vlan", "VLAN: on or off"},
        {"vlan-id", "management VLAN id (1-4094)"},
        {"wlan-vlan", "WLAN VLAN id"},
        {"pvid", "PVID"},
        {"lan2", "LAN2 VLAN id (the port field of the VLAN tab)"},
        {"lan3", "LAN3 VLAN id"},
        {"lan4", "LAN4 VLAN id"},
        {"trunk", "trunk port: lan1 or lan2"},
        {"reboot-at", "scheduled reboot time HH:MM"},
        {"reboot-days", "mon,tue,... | everyday | off"},
    };
    return keys;
}

bool ReadConfigureFile(const std::string& path, ConfigureValues& values, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing,
    // which is checked next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // The top level must be an object: an array or a bare string is rejected even if it parses.
    if (j.is_discarded() || !j.is_object()) {
        error = path + " is not a JSON object";
        return false;
    }
    const auto& keys = ConfigureKeys();
    for (const auto& [key, value] : j.items()) {
        // A linear search of the key table; one unknown key fails the whole read.
        if (std::none_of(keys.begin(), keys.end(), [&](const ConfigureKey& k) { return key == k.name; })) {
            error = path + ": unknown key \"" + key + "\"";
            return false;
        }
        // Keys read before a failing key have already been written into `values`, so on a false
        // return the map may be partly filled.
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_boolean()) {
            // Booleans become the words the options take: "hide-ssid": true gives "on".
            values[key] = value.get<bool>() ? "on" : "off";
        } else if (value.is_number_integer()) {
            // Whole numbers become decimal text, so 6 gives "6"; floats, null, arrays and objects
            // fall through to the error below.
            values[key] = std::to_string(value.get<long long>());
        } else {
            error = path + ": \"" + key + "\" must be a string, a whole number or true/false";
            return false;
        }
    }
    return true;
}

} // namespace cpe::cli
