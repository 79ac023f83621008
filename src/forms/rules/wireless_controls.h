#pragma once

#include "forms/rules/radio_lists.h"
#include "store/vocabulary.h" // IpBytes

#include <array>
#include <cstddef>
#include <string>

// The controls of the wireless tab and its WEP and RADIUS pages, and what each holds. The form
// keeps this state; the view mirrors it into widgets and copies the operator's input back.
namespace cpe {

enum class WirelessControl : int {
    kSsid,
    kSsidHide,
    kDfs,
    kDfsLabel,
    kNetworkMode,
    kBandwidth,
    kPower,
    kCountry,
    kChannel,
    kExtension,
    kSecurity,
    // The pre-shared key group.
    kCipherLabel,
    kCipherAes,
    kCipherTkip,
    kCipherBoth,
    kKeyTimeLabel,
    kKeyTime,
    kKeyLabel,
    kKey,
    // The WEP page.
    kWepPage,
    kWepAuth,
    kWepDefaultKey,
    kWepKey0,
    kWepKey1,
    kWepKey2,
    kWepKey3,
    kWepType0,
    kWepType1,
    kWepType2,
    kWepType3,
    // The RADIUS page.
    kRadiusPage,
    kRadiusCipher,
    kRadiusServer,
    kRadiusPort,
    kRadiusKey,
    kRadiusKeyTime,
    kCount,
};

inline constexpr std::size_t kWirelessControlCount = static_cast<std::size_t>(WirelessControl::kCount);

struct ControlFlags {
    bool enabled = true;
    bool visible = true;
};

// The cipher radio buttons of the pre-shared key group (none checked until the record says).
enum class PskCipher : int { kNone = -1, kAes = 0, kTkip = 1, kTkipAes = 2 };

struct WepPageState {
    ComboList auth;       // "Open" 0, "Share" 1
    ComboList defaultKey; // "Key 1" to "Key 4", data 1 to 4
    std::array<std::u32string, 4> keys;
    std::array<ComboList, 4> types; // "ASCII" 0, "Hex" 1
};

struct RadiusPageState {
    ComboList cipher; // "AES" 0, "TKIP" 1, "AES/TKIP" 2
    IpBytes server{};
    std::u32string port;
    std::u32string key;
    std::u32string keyTime;
};

struct WirelessTabState {
    std::u32string ssid;
    bool ssidHide = false;
    bool dfs = false;
    ComboList networkMode, bandwidth, country, channel, extension, security;
    std::u32string power;
    std::string powerRange; // "(min-max)"
    PskCipher cipher = PskCipher::kNone;
    std::u32string keyTime;
    std::u32string key;
    WepPageState wep;
    RadiusPageState radius;
};

// Edit limits of the tab and its pages (characters).
namespace wireless_limit {
inline constexpr int kSsid = 32;
inline constexpr int kKey = 64;
inline constexpr int kKeyTime = 5;
inline constexpr int kWepKey = 26;
inline constexpr int kRadiusKey = 64;
inline constexpr int kRadiusPort = 5;
inline constexpr int kPower = 3;
} // namespace wireless_limit

} // namespace cpe
