#pragma once

#include "forms/requests/config_bridge.h"
#include "forms/rules/tab_refusal.h"
#include "forms/rules/wireless_controls.h"
#include "store/config_otherwl_basic.h"

#include <array>
#include <optional>

namespace cpe {

enum class BridgeSecureControl : int {
    kSsid,
    kChannel,
    kBandwidthLabel,
    kBandwidth,
    kSecurity,
    kCipherLabel,
    kCipherAes,
    kCipherTkip,
    kCipherBoth,
    kKeyLabel,
    kKey,
    kKeyTimeLabel,
    kKeyTime,
    kWepPage,
    kRadiusPage,
    kCount,
};
inline constexpr std::size_t kBridgeSecureControlCount =
    static_cast<std::size_t>(BridgeSecureControl::kCount);

// What the security page takes from the device it bridges.
struct BridgeRadio {
    int apType = 6;
    int rfType = 0;
    int countryCode = 0;
    int bandwidth = 0;
    int networkMode = 0;
    bool dfs = false;
};
BridgeRadio BridgeRadioOf(const ap_info_stu& device);

struct BridgeSecureState {
    std::u32string ssid;
    ComboList channel, bandwidth, security;
    PskCipher cipher = PskCipher::kAes;
    std::u32string key;
    std::u32string keyTime = U"0"; // hidden; the device takes 0
    WepPageState wep;
    RadiusPageState radius; // no list item shows it; its bytes stay zero
};

// The bridge wizard's security page without widgets: pre-filled from the surveyed access point,
// it offers the device's channels and security modes and builds the security block.
class CBridgeSecureForm {
public:
    CBridgeSecureForm();

    // Each move from the survey page: the device's radio and the ticked access point.
    void Initialise(const BridgeRadio& radio, const config_otherwl_basic& ap);

    void OnBandwidthSelected(int position);
    void OnSecuritySelected(int position);
    void OnCipherChecked(PskCipher cipher);

    BridgeSecureState& state() { return state_; }
    const BridgeSecureState& state() const { return state_; }
    const ControlFlags& flags(BridgeSecureControl control) const;
    int SecurityMode() const;

    // Checks the entries in their order and builds the block; the refusal to show otherwise.
    std::optional<TabRefusal> Collect(BridgeSecurityBlock& block);
    const BridgeSecurityBlock& collected() const { return collected_; }

private:
    ControlFlags& Flags(BridgeSecureControl control);
    void RebuildChannels(int bandwidth);
    void SelectFromAp();
    void ApplySecurityRules();
    std::optional<TabRefusal> Check() const;
    BridgeSecurityBlock Build() const;

    BridgeRadio radio_;
    config_otherwl_basic ap_;
    BridgeSecureState state_;
    std::array<ControlFlags, kBridgeSecureControlCount> flags_{};
    BridgeSecurityBlock collected_{};
};

// The WEP sub-page's lists at their first items and empty keys.
WepPageState BridgeWepState();

} // namespace cpe
