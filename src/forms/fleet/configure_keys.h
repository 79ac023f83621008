#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings of one device by key, as `cpe-cli configure` takes them on its command line and in
// its --from file, and as fleet files (export, plan, apply) hold them. Every key's value is read
// here, once, for all of them.
namespace cpe {

// Values by key (the option's name without "--"), texts in UTF-8.
using ConfigureValues = std::map<std::string, std::string>;

// Which part of the configuration a key belongs to; "Copy settings" offers the groups.
enum class SettingGroup { kWireless, kAddressing, kVlan, kReboot, kSwitches };

struct ConfigureKey {
    const char* name;
    const char* help;
    SettingGroup group;
    bool secret = false; // written to a file only when asked for
};

// Every key configure takes, in the order --help lists them.
const std::vector<ConfigureKey>& ConfigureKeys();
// The keys of a fleet file: configure's and the two switches, in the order an export writes them.
const std::vector<ConfigureKey>& FleetKeys();
const ConfigureKey* FindFleetKey(std::string_view name);
bool IsSecretKey(std::string_view name);
std::vector<std::string> KeysOfGroup(SettingGroup group);

// The switch keys, set through the batch switch forms rather than the configuration dialog.
inline constexpr const char* kTransparentBridgeKey = "transparent-bridge";
inline constexpr const char* kAirslotKey = "airslot";

// Read-only keys of an exported device object.
namespace identity_key {
inline constexpr const char* kMac = "mac";
inline constexpr const char* kIp = "ip"; // also the address setting: the same value
inline constexpr const char* kModel = "model";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kWorkMode = "work_mode";
inline constexpr const char* kSecretsOmitted = "secrets_omitted";
inline constexpr const char* kMatch = "match";
} // namespace identity_key
// The read-only keys an export writes besides the settings ("ip" is a setting as well).
bool IsIdentityKey(std::string_view name);

// "on" or "off" in any case; nullopt for anything else.
std::optional<bool> ParseOnOff(std::string_view text);
// The security mode code (0 none to 6 WPA2) of a name configure takes, or nullopt.
std::optional<int> ParseSecurityName(std::string_view text);
const char* SecurityName(int code); // nullptr outside 0..6
// The cipher position (0 AES, 1 TKIP, 2 AES/TKIP) of "aes", "tkip", "aes-tkip", or nullopt.
std::optional<int> ParseCipherName(std::string_view text);
const char* CipherName(int position); // nullptr outside 0..2
// The seven weekdays, Monday first, from "mon,tue,...". nullopt when a day is not one of them.
std::optional<std::vector<int>> ParseRebootDays(std::string_view text);
inline constexpr int kWeekDayCount = 7;
const char* DayName(int day); // "mon".."sun"

// Why a value can never be taken whatever the device ("" when its form is right): on/off keys,
// the names of security modes, ciphers and trunk ports, the days, the time and the WEP key
// number. What the device offers is judged by its tabs.
std::string ValueFormError(const std::string& key, const std::string& value);

// A JSON value as configure takes it: a string, a whole number, or true/false as "on"/"off".
// False for anything else.
bool ValueText(const nlohmann::json& value, std::string& text);

// Reads a --from file: one JSON object of keys to strings, numbers or booleans ("on"/"off"); an
// exported device object is one (its read-only keys are left out). False with `error` set when
// the file cannot be read or holds an unknown key.
bool ReadConfigureFile(const std::string& path, ConfigureValues& values, std::string& error);

} // namespace cpe
