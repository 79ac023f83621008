/*
 * Holds the bridge wizard's security page: the SSID, the channel, bandwidth and security mode
 * lists, the cipher, the key and WEP settings, and each control's shown and enabled flags.
 * Initialise fits the lists to the device's radio and preselects the surveyed access point's own
 * security. Every mode change goes through ApplySecurityRules, so the flags and the cipher stay
 * consistent. Collect runs Check, and Build packs the station-mode bridge block only when nothing
 * is refused.
 */
#include "forms/bridge/CBridgeSecureForm.h"

#include "core/CodePage.h"
#include "forms/bridge/bridge_messages.h"
#include "forms/rules/character_rules.h"
#include "forms/rules/device_type_sets.h"
#include "forms/rules/key_rules.h"
#include "forms/rules/radio_tables.h"
#include "lang/language.h"

#include <algorithm>

namespace cpe {
namespace {

using C = BridgeSecureControl;
using namespace radio_code;
namespace b = bridge_offset;

constexpr int kWepHexType = 1;
constexpr int kApCodeWep = 1; // survey security code of a WEP access point

// A surveyed access point's security code as the list item and the cipher it selects.
struct ApSecurity {
    int code;
    int mode;
    std::optional<PskCipher> cipher; // nullopt: the buttons stay as they are
};
// Each surveyed code maps to the mode to select and its cipher. For example, code 6 selects
// WPA2-PSK with TKIP and AES, and code 1 selects WEP and leaves the cipher untouched.
constexpr std::array<ApSecurity, 10> kApSecurity = {{
    {kApCodeWep, kSecureWep, std::nullopt},
    {2, kSecureWpaPsk, PskCipher::kAes},
    {3, kSecureWpaPsk, PskCipher::kTkip},
    {4, kSecureWpa2Psk, PskCipher::kAes},
    {5, kSecureWpa2Psk, PskCipher::kTkip},
    {6, kSecureWpa2Psk, PskCipher::kTkipAes},
    {7, kSecureMixedPsk, PskCipher::kAes},
    {8, kSecureMixedPsk, PskCipher::kTkip},
    {9, kSecureMixedPsk, PskCipher::kTkipAes},
    {10, kSecureWpaPsk, PskCipher::kTkipAes},
}};

// These are the modes offered whatever the device type, in list order. WEP is inserted at position
// 1 only for device types in the WEP set.
constexpr std::array kFixedModes = {kSecureNone, kSecureWpaPsk, kSecureWpa2Psk, kSecureMixedPsk};

bool IsPskMode(int mode) {
    return mode == kSecureWpaPsk || mode == kSecureWpa2Psk || mode == kSecureMixedPsk;
}

ComboList FirstSelected(std::initializer_list<ComboItem> items) {
    ComboList list;
    list.items = items;
    list.selected = 0;
    return list;
}

} // namespace

// The DFS flag is true only when wl_dfs equals 1.
BridgeRadio BridgeRadioOf(const ap_info_stu& device) {
    return {device.ap_type(),   device.rf_type(),      device.country_code(),
            device.bandwidth(), device.network_mode(), device.wl_dfs() == 1};
}

// Every list starts at its first item: Open, Key 1, and ASCII for each of the four key types.
WepPageState BridgeWepState() {
    WepPageState wep;
    wep.auth = FirstSelected({{CPE_TR("Open"), 0}, {CPE_TR("Share"), 1}});
    wep.defaultKey = FirstSelected(
        {{CPE_TR("Key 1"), 0}, {CPE_TR("Key 2"), 1}, {CPE_TR("Key 3"), 2}, {CPE_TR("Key 4"), 3}});
    for (ComboList& type : wep.types) {
        type = FirstSelected({{CPE_TR("ASCII"), 0}, {CPE_TR("Hex"), kWepHexType}});
    }
    return wep;
}

CBridgeSecureForm::CBridgeSecureForm() {
    for (int mode : kFixedModes) {
        state_.security.Add(SecurityModeKey(mode), mode);
    }
    state_.security.selected = 0;
    state_.wep = BridgeWepState();
    // The constructor builds its channel list from default radio and access point values, and
    // Initialise rebuilds it.
    RebuildChannels(kBw20);
    Flags(C::kKeyTime) = {false, false};
    Flags(C::kKeyTimeLabel) = {false, false};
    ApplySecurityRules();
}

ControlFlags& CBridgeSecureForm::Flags(C control) {
    return flags_[static_cast<std::size_t>(control)];
}
const ControlFlags& CBridgeSecureForm::flags(C control) const {
    return flags_[static_cast<std::size_t>(control)];
}

int CBridgeSecureForm::SecurityMode() const {
    return state_.security.SelectedData().value_or(kSecureNone);
}

void CBridgeSecureForm::Initialise(const BridgeRadio& radio, const config_otherwl_basic& ap) {
    radio_ = radio;
    ap_ = ap;
    state_.ssid = ConsoleCodePage().Decode(ap_.ssid());
    RebuildChannels(radio_.bandwidth);
    state_.bandwidth = BridgeBandwidthList(radio_.apType, radio_.rfType, radio_.networkMode, ap_.bandwidth());
    // The FindData check keeps a second WEP item out when Initialise runs again on the same form.
    if (InBridgeWepSet(radio_.apType) && state_.security.FindData(kSecureWep) < 0) {
        state_.security.items.insert(state_.security.items.begin() + 1,
                                     {SecurityModeKey(kSecureWep), kSecureWep});
    }
    // Drops any as-reported item an earlier Initialise added, so it appears only for the current
    // access point.
    std::erase_if(state_.security.items,
                  [](const ComboItem& item) { return item.data == kSecureAsReported; });
    // Selects None before SelectFromAp, which leaves this choice whenever it finds no matching
    // item.
    state_.security.selected = 0;
    SelectFromAp();
    const bool bandwidthShown = InBridgeBandwidthSet(radio_.apType);
    Flags(C::kBandwidth) = {bandwidthShown, bandwidthShown};
    Flags(C::kBandwidthLabel) = {bandwidthShown, bandwidthShown};
    ApplySecurityRules();
}

// A WEP access point on a device without "WEP" finds no item: "None" stays selected, and the
// page refuses to go on (see Check). A code of no known mode is shown as the access point's own,
// selected, so that it never passes for "None" unseen; the operator picks the mode to send.
void CBridgeSecureForm::SelectFromAp() {
    const auto row = std::find_if(kApSecurity.begin(), kApSecurity.end(),
                                  [this](const ApSecurity& s) { return s.code == ap_.secure_mode(); });
    if (row == kApSecurity.end()) {
        if (ap_.secure_mode() != kSecureNone) {
            AddReportedSecurity(state_.security, kSecureAsReported);
        }
        return;
    }
    const int position = state_.security.FindData(row->mode);
    if (position < 0) {
        return;
    }
    state_.security.selected = position;
    if (row->cipher) {
        state_.cipher = *row->cipher;
    }
    if (row->mode == kSecureWep) {
        state_.wep.auth.selected = 0;
    }
}

void CBridgeSecureForm::RebuildChannels(int bandwidth) {
    // A country code with no entry uses the fallback entry.
    const int entry = CountryEntryForCode(radio_.countryCode).value_or(FallbackCountryEntry());
    state_.channel = ChannelList(entry, radio_.apType, radio_.rfType, bandwidth, radio_.dfs, ap_.channel(),
                                 ChannelRules::kBridgeWizard);
}

void CBridgeSecureForm::OnBandwidthSelected(int position) {
    state_.bandwidth.selected = position;
    // With no bandwidth selected, the channels are rebuilt as for 20 MHz.
    RebuildChannels(state_.bandwidth.SelectedData().value_or(kBw20));
}

void CBridgeSecureForm::OnSecuritySelected(int position) {
    state_.security.selected = position;
    ApplySecurityRules();
}

void CBridgeSecureForm::OnCipherChecked(PskCipher cipher) {
    // A click on a disabled cipher button changes nothing.
    if (flags(cipher == PskCipher::kAes    ? C::kCipherAes
              : cipher == PskCipher::kTkip ? C::kCipherTkip
                                           : C::kCipherBoth)
            .enabled) {
        state_.cipher = cipher;
    }
}

void CBridgeSecureForm::ApplySecurityRules() {
    const int mode = SecurityMode();
    const bool psk = IsPskMode(mode);
    // The key and cipher controls are shown and enabled for the three PSK modes and hidden for
    // every other mode.
    for (C control :
         {C::kKey, C::kKeyLabel, C::kCipherLabel, C::kCipherAes, C::kCipherTkip, C::kCipherBoth}) {
        Flags(control) = {psk, psk};
    }
    if (mode == kSecureWpaPsk) {
        Flags(C::kCipherBoth).enabled = false;
    }
    if (InMinimalSet(radio_.apType)) {
        Flags(C::kCipherTkip).enabled = false;
        Flags(C::kCipherBoth).enabled = false;
    }
    // Keeps the cipher valid once the flags change. Access point code 10, for example, selects
    // WPA-PSK with TKIP and AES, and this turns the cipher into AES because the both-ciphers
    // button is disabled for WPA-PSK.
    if (mode == kSecureWpaPsk && state_.cipher == PskCipher::kTkipAes) {
        state_.cipher = PskCipher::kAes;
    }
    Flags(C::kWepPage) = {mode == kSecureWep, mode == kSecureWep};
    Flags(C::kRadiusPage) = {false, false};
}

std::optional<TabRefusal> CBridgeSecureForm::Check() const {
    const int ssidFocus = static_cast<int>(C::kSsid);
    if (state_.ssid.empty()) {
        return WarningRefusal(CPE_TR("The ssid can not be empty!"), ssidFocus);
    }
    if (RuleMessage message = CheckSsidCharacters(state_.ssid, InRestrictedSsidSet(radio_.apType))) {
        return WarningRefusal(message, ssidFocus);
    }
    // Checked before the mode, so a WEP access point on a device without WEP is refused even
    // though None is selected.
    if (ap_.secure_mode() == kApCodeWep && state_.security.FindData(kSecureWep) < 0) {
        return WarningRefusal(bridge_message::kWepNotSupported);
    }
    const int mode = SecurityMode();
    // The as-reported item only shows the access point's code, and it is refused so that the
    // operator picks a mode to send.
    if (mode == kSecureAsReported) {
        return WarningRefusal(bridge_message::kReportedSecurity, static_cast<int>(C::kSecurity));
    }
    if (mode == kSecureWep) {
        const WepPageState& wep = state_.wep;
        std::array<bool, 4> hexTypes{};
        for (std::size_t i = 0; i < hexTypes.size(); ++i) {
            hexTypes[i] = wep.types[i].SelectedData().value_or(0) == kWepHexType;
        }
        const int defaultKey = wep.defaultKey.SelectedData().value_or(0);
        if (RuleMessage message = CheckWepPage(wep.keys, hexTypes, defaultKey, WepAsciiMessage::kLength)) {
            // Unlike the other refusals, the WEP refusal names no control to focus.
            return TabRefusal{message, MessageIcon::Warning, true, TabRefusal::kNoFocus};
        }
    } else if (IsPskMode(mode)) {
        if (RuleMessage message = CheckPreSharedKey(state_.key, radio_.apType)) {
            return WarningRefusal(message, static_cast<int>(C::kKey));
        }
    }
    return std::nullopt;
}

BridgeSecurityBlock CBridgeSecureForm::Build() const {
    BridgeSecurityBlock block{};
    block[b::kWorkMode] = kBridgeStationMode;
    // The bridge MAC is the surveyed access point's six MAC bytes.
    std::copy_n(ap_.mac(), 6, &block[b::kBridgeMac]);
    // If no channel is selected, kChannelAuto is sent.
    block[b::kChannel] = static_cast<std::uint8_t>(state_.channel.SelectedData().value_or(kChannelAuto));
    PutCountedText(block, b::kSsid, b::kSsidWidth, state_.ssid);
    SecurityEntries entries;
    entries.mode = SecurityMode();
    entries.cipher = state_.cipher;
    entries.key = state_.key;
    // A key time that does not parse as decimal is sent as 0.
    entries.keyTime = ParseDecimal(state_.keyTime).value_or(0);
    entries.wep = &state_.wep;
    entries.wepKeyIndex = state_.wep.defaultKey.SelectedData().value_or(0);
    WriteSecurityGroup(SecurityGroupOf(block), entries);
    return block;
}

std::optional<TabRefusal> CBridgeSecureForm::Collect(BridgeSecurityBlock& block) {
    // Cleared first, so a refusal leaves the block all zeros, and collected_ changes only on
    // success.
    block = BridgeSecurityBlock{};
    if (auto refusal = Check()) {
        return refusal;
    }
    block = Build();
    collected_ = block;
    return std::nullopt;
}

} // namespace cpe
