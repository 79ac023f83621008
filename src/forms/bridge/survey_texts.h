#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a surveyed access point shows besides its own texts: the security text of its code and the
// signal mark of its strength. The survey page and `cpe-cli survey` share them.
namespace cpe {

// Security texts by survey code 0..9; every other code shows kOtherSurveySecurity. They are shown
// as they are, without the language lookup.
inline constexpr std::array<const char*, 10> kSurveySecurityTexts = {
    "None",
    "WEP",
    "WPA-PSK/AES",
    "WPA-PSK/TKIP",
    "WPA2-PSK/AES",
    "WPA2-PSK/TKIP",
    "WPA2-PSK/TKIP&AES",
    "WPA/WPA2-PSK/AES",
    "WPA/WPA2-PSK/TKIP",
    "WPA/WPA2-PSK/TKIP&AES",
};
inline constexpr const char* kOtherSurveySecurity = "WPA-PSK/TKIP&AES";

std::string SurveySecurityText(int secureMode);

// Index 0..5 of the signal marks ("singal_strength<i>.bmp") for a signal in dBm.
inline constexpr int kWeakSignalImage = 1;   // -75 dBm or lower
inline constexpr int kMediumSignalImage = 3; // -74 to -60 dBm
inline constexpr int kStrongSignalImage = 5; // -59 dBm or higher
inline constexpr int kSignalImageCount = 6;

int SignalImageIndex(std::int8_t signal);

} // namespace cpe
