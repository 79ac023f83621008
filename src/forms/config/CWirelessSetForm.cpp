/*
 * Builds the wireless tab's state from a device record and keeps it consistent as the operator
 * changes selections. The constructor fills the WEP and RADIUS pages, then the main lists, then
 * applies the security switch and the work-mode limits. Country, network mode, bandwidth and
 * channel are chained. A change rebuilds the channel list and then the extension list from the
 * current selections, and falls back to the record's values where a list has nothing selected.
 * Each control's visible and enabled flags live in flags_, indexed by the control's enum value.
 */
#include "forms/config/CWirelessSetForm.h"

#include "core/CodePage.h"
#include "forms/rules/device_type_sets.h"
#include "forms/rules/radio_tables.h"
#include "lang/language.h"

#include <cstdio>
#include <initializer_list>

namespace cpe {
namespace {

using C = WirelessControl;
using namespace radio_code;

// Work-mode codes compared with record_.work_mode(). Station and repeater lock nearly every
// control, and WISP locks country, channel and extension.
constexpr int kWorkModeStation = 2, kWorkModeRepeater = 3, kWorkModeWisp = 6;
// The two models whose radio settings are fixed apart from the SSID, the channel and the key.
constexpr int kFixedRadioTypes[] = {33, 286};

// The PSK controls that ApplySecuritySwitch shows and enables together for a PSK mode, and hides
// and disables otherwise.
constexpr C kPskGroup[] = {C::kCipherLabel,  C::kCipherAes, C::kCipherTkip, C::kCipherBoth,
                           C::kKeyTimeLabel, C::kKeyTime,   C::kKeyLabel,   C::kKey};
std::u32string Decode(const std::string& text) {
    return ConsoleCodePage().Decode(text);
}

// Decimal text of a reported number, e.g. 100 becomes "100".
std::u32string Number(std::uint32_t value) {
    return ToU32(std::to_string(value));
}

// A fixed list with the reported value selected by position; a value the list does not have
// selects the first row, so that Save never writes a row that does not exist.
ComboList FixedList(std::initializer_list<ComboItem> items, int position) {
    ComboList list;
    list.items = items;
    // An out-of-range position falls back to row 0, e.g. three items with position 3 or -1 select
    // the first item.
    list.selected = position >= 0 && position < static_cast<int>(list.items.size()) ? position : 0;
    return list;
}

} // namespace

// record_ is copied first because both OpenPages and Open read from it.
CWirelessSetForm::CWirelessSetForm(const ap_info_stu& record) : record_(record) {
    OpenPages();
    Open();
}

const ControlFlags& CWirelessSetForm::flags(WirelessControl control) const {
    return flags_[static_cast<std::size_t>(control)];
}

ControlFlags& CWirelessSetForm::Flags(WirelessControl control) {
    return flags_[static_cast<std::size_t>(control)];
}

void CWirelessSetForm::OpenPages() {
    WepPageState& wep = state_.wep;
    wep.auth = FixedList({{CPE_TR("Open"), 0}, {CPE_TR("Share"), 1}}, record_.wep_auth_type());
    // The reported key index is 1-based and list positions are 0-based, so index 1 selects "Key
    // 1". Index 0 or anything above 4 lands on row 0 through FixedList.
    wep.defaultKey =
        FixedList({{CPE_TR("Key 1"), 1}, {CPE_TR("Key 2"), 2}, {CPE_TR("Key 3"), 3}, {CPE_TR("Key 4"), 4}},
                  record_.wep_key_index() - 1);
    const std::uint8_t types[] = {record_.wep_key_type0(), record_.wep_key_type1(), record_.wep_key_type2(),
                                  record_.wep_key_type3()};
    const std::string keys[] = {record_.wep_key_value0(), record_.wep_key_value1(), record_.wep_key_value2(),
                                record_.wep_key_value3()};
    for (std::size_t i = 0; i < 4; ++i) {
        // A key type above 1 selects the first row, ASCII.
        wep.types[i] = FixedList({{CPE_TR("ASCII"), 0}, {CPE_TR("Hex"), 1}}, types[i]);
        wep.keys[i] = Decode(keys[i]);
    }
    RadiusPageState& radius = state_.radius;
    radius.cipher = FixedList({{CPE_TR("AES"), 0}, {CPE_TR("TKIP"), 1}, {CPE_TR("AES/TKIP"), 2}},
                              record_.wpa_auth_type());
    radius.port = Number(record_.wpa_radius_port());
    radius.key = Decode(record_.wpa_key());
    radius.keyTime = Number(record_.wpa_key_time());
    // The RADIUS server address is taken as four raw report bytes at its offset, first byte first.
    const auto ip = record_.report().subspan(report_offset::wpa_radius_ip, 4);
    radius.server = {ip[0], ip[1], ip[2], ip[3]};
}

void CWirelessSetForm::Open() {
    const int type = apType();
    const int band = record_.rf_type();
    const bool extensionSet = InWirelessExtensionSet(type);
    Flags(C::kDfs).visible = extensionSet;
    Flags(C::kDfsLabel).visible = extensionSet;
    // Only a reported value of 1 counts as DFS on.
    state_.dfs = record_.wl_dfs() == 1;
    state_.ssid = Decode(record_.ssid());
    state_.ssidHide = record_.ssid_hide() != 0;

    // An unknown country code gives nullopt. The country list is built from it, and the channel
    // list then uses FallbackCountryEntry.
    const std::optional<int> entry = CountryEntryForCode(record_.country_code());
    state_.country = CountryList(entry);
    state_.networkMode = NetworkModeList(type, band, record_.network_mode());
    state_.security = SecurityList(type, record_.secure_mode());
    AddReportedSecurity(state_.security, record_.secure_mode());
    // A cipher value beyond kTkipAes leaves state_.cipher at its default instead of casting an
    // out-of-range value into the enum.
    if (record_.wpapsk_auth_type() <= static_cast<int>(PskCipher::kTkipAes)) {
        state_.cipher = static_cast<PskCipher>(record_.wpapsk_auth_type());
    }
    state_.key = Decode(record_.wpapsk_key_value());
    state_.keyTime = Number(record_.wpapsk_key_time());
    state_.power = Number(record_.tx_power());
    char range[32];
    // e.g. min 1 and max 27 give "(1-27)"; 32 bytes hold two ints with the brackets and dash.
    std::snprintf(range, sizeof range, "(%d-%d)", record_.tx_power_min(), record_.tx_power_max());
    state_.powerRange = range;

    state_.bandwidth = BandwidthList(type, band, record_.network_mode(), record_.bandwidth());
    state_.channel = ChannelList(entry.value_or(FallbackCountryEntry()), type, band, record_.bandwidth(),
                                 record_.wl_dfs() == 1, record_.channel());
    // Uses the record's reported channel and the size of the channel list just built. The
    // extension's enabled flag changes only when the builder returns a value for it.
    const ExtensionList extension =
        BuildExtensionList(type, record_.channel(), static_cast<int>(state_.channel.items.size()), band,
                           record_.network_mode(), record_.bandwidth(), record_.expand_channel());
    state_.extension = extension.list;
    if (extension.enabled) {
        Flags(C::kExtension).enabled = *extension.enabled;
    }
    // At open the security switch runs first, so the work-mode limits, which only disable, decide
    // the final state of the PSK controls.
    ApplySecuritySwitch();
    ApplyWorkModeLimits();
}

void CWirelessSetForm::ApplyWorkModeLimits() {
    const int workMode = record_.work_mode();
    const int type = apType();
    // Station or repeater disables every control except power and the WEP and RADIUS pages.
    if (workMode == kWorkModeStation || workMode == kWorkModeRepeater) {
        for (std::size_t i = 0; i < flags_.size(); ++i) {
            const C control = static_cast<C>(i);
            if (control != C::kPower && control != C::kWepPage && control != C::kRadiusPage) {
                flags_[i].enabled = false;
            }
        }
    }
    if (workMode == kWorkModeWisp) {
        for (C control : {C::kCountry, C::kChannel, C::kExtension}) {
            Flags(control).enabled = false;
        }
    }
    // DFS is re-enabled for extension-set types even after the station/repeater loop disabled it.
    if (InWirelessExtensionSet(type)) {
        Flags(C::kDfs).enabled = true;
    }
    if (TypeIn(kFixedRadioTypes, type)) {
        for (C control : {C::kSsidHide, C::kNetworkMode, C::kCountry, C::kExtension, C::kCipherTkip,
                          C::kCipherBoth, C::kKeyTime}) {
            Flags(control).enabled = false;
        }
    }
}

int CWirelessSetForm::SecurityMode() const {
    // Nothing selected counts as kSecureNone.
    return state_.security.SelectedData().value_or(kSecureNone);
}

void CWirelessSetForm::ApplySecuritySwitch() {
    const int mode = SecurityMode();
    const bool psk = mode == kSecureWpaPsk || mode == kSecureWpa2Psk || mode == kSecureMixedPsk;
    for (C control : kPskGroup) {
        Flags(control) = {psk, psk};
    }
    // The WEP page appears only for WEP, and the RADIUS page only for WPA or WPA2.
    Flags(C::kWepPage).visible = mode == kSecureWep;
    Flags(C::kRadiusPage).visible = mode == kSecureWpa || mode == kSecureWpa2;
    if (!psk) {
        return;
    }
    const bool minimal = InMinimalSet(apType());
    // WPA-PSK cannot use AES/TKIP together, so a stored TKIP/AES choice is moved to AES rather
    // than kept on a disabled control.
    if (mode == kSecureWpaPsk) {
        Flags(C::kCipherBoth).enabled = false;
        if (state_.cipher == PskCipher::kTkipAes) {
            state_.cipher = PskCipher::kAes;
        }
    }
    // Minimal-set models keep only AES and lose the key time.
    if (minimal) {
        for (C control : {C::kCipherTkip, C::kCipherBoth, C::kKeyTime}) {
            Flags(control).enabled = false;
        }
    }
}

std::optional<int> CWirelessSetForm::CountryEntry() const {
    return state_.country.SelectedData();
}

bool CWirelessSetForm::DfsApplies() const {
    // The DFS checkbox counts only for extension-set types; others always rebuild channels without
    // DFS.
    return InWirelessExtensionSet(apType()) && state_.dfs;
}

int CWirelessSetForm::CurrentBandwidth() const {
    // Falls back to the record's bandwidth when the list has no selection.
    return state_.bandwidth.SelectedData().value_or(record_.bandwidth());
}

void CWirelessSetForm::RebuildChannels(int bandwidth, bool dfs) {
    // Passes the selected channel value as the wanted channel so the rebuild can keep it; -1 when
    // nothing is selected.
    const int wanted = state_.channel.SelectedData().value_or(-1);
    state_.channel = ChannelList(CountryEntry().value_or(FallbackCountryEntry()), apType(), record_.rf_type(),
                                 bandwidth, dfs, wanted);
}

void CWirelessSetForm::RebuildExtension(int networkMode, int bandwidth, int wanted) {
    // Built from the selected channel value (0 when none) and the current channel count, so it
    // must run after RebuildChannels.
    const ExtensionList extension = BuildExtensionList(apType(), state_.channel.SelectedData().value_or(0),
                                                       static_cast<int>(state_.channel.items.size()),
                                                       record_.rf_type(), networkMode, bandwidth, wanted);
    state_.extension = extension.list;
    if (extension.enabled) {
        Flags(C::kExtension).enabled = *extension.enabled;
    }
}

void CWirelessSetForm::OnCountrySelected(int position) {
    state_.country.selected = position;
    // Channels are rebuilt before the extension because the extension reads the new channel list;
    // wanted 0 drops the earlier extension choice.
    RebuildChannels(CurrentBandwidth(), DfsApplies());
    RebuildExtension(state_.networkMode.SelectedData().value_or(record_.network_mode()), CurrentBandwidth(),
                     0);
}

void CWirelessSetForm::OnChannelSelected(int position) {
    state_.channel.selected = position;
    RebuildExtension(state_.networkMode.SelectedData().value_or(record_.network_mode()), CurrentBandwidth(),
                     0);
}

void CWirelessSetForm::OnNetworkModeSelected(int position) {
    state_.networkMode.selected = position;
    const int networkMode = state_.networkMode.SelectedData().value_or(record_.network_mode());
    // The bandwidth is read before its list is rebuilt and serves as the wanted value for the new
    // list and for the channels.
    const int bandwidthBefore = CurrentBandwidth();
    state_.bandwidth = BandwidthList(apType(), record_.rf_type(), networkMode, bandwidthBefore);
    // In WISP mode the channel and extension lists are left as they were, since those controls are
    // locked.
    if (record_.work_mode() != kWorkModeWisp) {
        RebuildChannels(bandwidthBefore, DfsApplies());
        RebuildExtension(networkMode, bandwidthBefore, 0);
    }
}

void CWirelessSetForm::OnBandwidthSelected(int position) {
    state_.bandwidth.selected = position;
    const int workMode = record_.work_mode();
    // In station, repeater or WISP mode a bandwidth change only records the selection.
    if (workMode == kWorkModeStation || workMode == kWorkModeRepeater || workMode == kWorkModeWisp) {
        return;
    }
    RebuildChannels(CurrentBandwidth(), DfsApplies());
    RebuildExtension(state_.networkMode.SelectedData().value_or(record_.network_mode()), CurrentBandwidth(),
                     0);
}

void CWirelessSetForm::OnSecuritySelected(int position) {
    state_.security.selected = position;
    ApplySecuritySwitch();
}

void CWirelessSetForm::OnDfsClicked(bool checked) {
    state_.dfs = checked;
    // A DFS toggle rebuilds the channel list but leaves the extension list as it is.
    RebuildChannels(CurrentBandwidth(), DfsApplies());
}

void CWirelessSetForm::OnCipherChecked(PskCipher cipher) {
    // Stored as given; nothing here checks it against the cipher controls' enabled flags.
    state_.cipher = cipher;
}

} // namespace cpe
