/*
 * Applies a command's key-value settings to one device's configuration tabs without any window,
 * then collects the tabs into requests. Apply first refuses blank choice keys and any value with a
 * form error. It then feeds the values to the wireless, IP, VLAN and reboot tabs through their own
 * event handlers, so dependent lists and control flags update as they would after a click. Each
 * refusal stores a message in refusal_ and returns false, and the first refusal ends Apply. Each
 * Collect method runs its tab's collector and turns that tab's refusal into translated text.
 */
#include "forms/fleet/ConfigureTabs.h"

#include "core/CodePage.h"
#include "forms/rules/address_rules.h"
#include "forms/rules/radio_tables.h"
#include "lang/language.h"

#include <algorithm>
#include <cctype>

namespace cpe {
namespace {

using C = WirelessControl;

// Keys whose value picks a list row or a switch, so an empty value is refused instead of clearing
// anything.
constexpr const char* kChoiceKeys[] = {"hide-ssid", "dfs",         "vlan",       "country", "channel",
                                       "bandwidth", "net-mode",    "security",   "cipher",  "trunk",
                                       "reboot-at", "reboot-days", "wep-default"};
// Lengths at which a WEP key made only of hex digits is marked as hex in ApplySecurity.
constexpr std::size_t kWepHexShort = 10, kWepHexLong = 26;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "20MHz" and "20" name the same row, as do "Auto" and "auto".
std::string Normal(const std::string& text) {
    std::string t = Lower(text);
    // The size check keeps a bare "mhz" from becoming empty.
    if (t.size() > 3 && t.ends_with("mhz")) {
        t.resize(t.size() - 3);
    }
    return t;
}

// An absent key gives nullopt; a present key gives whatever ParseOnOff makes of its text.
std::optional<bool> OnOff(const ConfigureValues& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    return ParseOnOff(it->second);
}

// The pointer points into the map and stays valid while the map is alive and unchanged.
const std::string* Value(const ConfigureValues& values, const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// An empty text counts as hex, but ApplySecurity checks the length before it asks.
bool IsHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

ConfigureTabs::ConfigureTabs(const ap_info_stu& record, IDeviceListStore& store)
    : wireless_(record), ip_(record, store), vlan_(record),
      reboot_(RebootScheduleOf(record.report().data() + report_offset::restart_en)) {}

// Always returns false, so callers can return Refuse(...) directly.
bool ConfigureTabs::Refuse(std::string text) {
    refusal_ = std::move(text);
    return false;
}

// unsupportedKey_ is set only here.
bool ConfigureTabs::RefuseUnsupported(const char* key) {
    unsupportedKey_ = key;
    return Refuse(std::string("--") + key + " cannot be changed on this device");
}

// A row matches by its translated or its raw key, both compared after Normal, and the first match
// wins. For example, "40" matches a row keyed 40MHz. With no match, the refusal lists every row's
// translated key.
bool ConfigureTabs::Choose(ComboList& list, const std::string& key, const std::string& value, int& position) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (Normal(TranslateText(list.items[i].key)) == Normal(value) ||
            Normal(list.items[i].key) == Normal(value)) {
            position = static_cast<int>(i);
            return true;
        }
    }
    std::string offered;
    for (const auto& item : list.items) {
        offered += (offered.empty() ? "" : ", ") + TranslateText(item.key);
    }
    return Refuse("--" + key + " \"" + value + "\" is not offered for this device (offered: " + offered +
                  ")");
}

bool ConfigureTabs::Apply(const ConfigureValues& values) {
    // A text or address may be blank, as its control may; a choice may not.
    for (const char* key : kChoiceKeys) {
        const auto it = values.find(key);
        if (it != values.end() && it->second.empty()) {
            return Refuse("--" + std::string(key) + " needs a value");
        }
    }
    // Every value is checked for form before any tab is touched, so a form error refuses before
    // anything is applied.
    for (const auto& [key, value] : values) {
        if (std::string error = ValueFormError(key, value); !error.empty()) {
            return Refuse(std::move(error));
        }
    }
    if (!ApplyWireless(values)) {
        return false;
    }
    // ApplyIp cannot refuse; IP values are judged when CollectIp runs the tab's collector.
    ApplyIp(values);
    // VLAN is applied before reboot, and a VLAN refusal skips reboot.
    return ApplyVlan(values) && ApplyReboot(values);
}

bool ConfigureTabs::ApplyWireless(const ConfigureValues& values) {
    WirelessTabState& s = wireless_.state();
    int position = 0;
    // A key is accepted only if its control is both enabled and visible as the tab stands at that
    // moment; otherwise the refusal names the key as unsupported.
    auto enabled = [&](C control, const char* key) {
        const ControlFlags& f = wireless_.flags(control);
        return (f.enabled && f.visible) || RefuseUnsupported(key);
    };
    // The handlers run in the order country, network mode, bandwidth, DFS, channel. Each later key
    // is therefore matched against the lists as the earlier selections left them.
    if (const std::string* v = Value(values, "country")) {
        ComboList& list = s.country;
        const auto table = CountryTable();
        // The value is first matched case-insensitively against each row's code in CountryTable,
        // skipping rows whose data is not a valid table index. Only when no code matches does
        // Choose match it by name.
        const auto code = std::find_if(list.items.begin(), list.items.end(), [&](const ComboItem& item) {
            return item.data >= 0 && static_cast<std::size_t>(item.data) < table.size() &&
                   Lower(table[static_cast<std::size_t>(item.data)].code) == Lower(*v);
        });
        // Checked before any selection, so an unsupported country control refuses whatever the
        // value.
        if (!enabled(C::kCountry, "country")) {
            return false;
        }
        if (code != list.items.end()) {
            wireless_.OnCountrySelected(static_cast<int>(code - list.items.begin()));
        } else if (Choose(list, "country", *v, position)) {
            wireless_.OnCountrySelected(position);
        } else {
            return false;
        }
    }
    const std::pair<const char*, std::pair<C, void (CWirelessSetForm::*)(int)>> lists[] = {
        {"net-mode", {C::kNetworkMode, &CWirelessSetForm::OnNetworkModeSelected}},
        {"bandwidth", {C::kBandwidth, &CWirelessSetForm::OnBandwidthSelected}},
    };
    for (const auto& [key, what] : lists) {
        if (const std::string* v = Value(values, key)) {
            // Only these two controls are in the table, so any control other than kNetworkMode
            // uses the bandwidth list.
            ComboList& list = what.first == C::kNetworkMode ? s.networkMode : s.bandwidth;
            if (!enabled(what.first, key) || !Choose(list, key, *v, position)) {
                return false;
            }
            (wireless_.*what.second)(position);
        }
    }
    if (const auto dfs = OnOff(values, "dfs")) {
        if (!enabled(C::kDfs, "dfs")) {
            return false;
        }
        wireless_.OnDfsClicked(*dfs);
    }
    if (const std::string* v = Value(values, "channel")) {
        if (!enabled(C::kChannel, "channel") || !Choose(s.channel, "channel", *v, position)) {
            return false;
        }
        wireless_.OnChannelSelected(position);
    }
    if (const std::string* v = Value(values, "ssid")) {
        // The SSID and hide-SSID are taken without a control check; the SSID's rules apply when
        // CollectWireless runs Check.
        s.ssid = DecodeUtf8(*v);
    }
    if (const auto hide = OnOff(values, "hide-ssid")) {
        s.ssidHide = *hide;
    }
    if (const std::string* v = Value(values, "power")) {
        if (!enabled(C::kPower, "power")) {
            return false;
        }
        // Stored as text; Check compares it with the record's power range at collection.
        s.power = DecodeUtf8(*v);
    }
    return ApplySecurity(values);
}

bool ConfigureTabs::ApplySecurity(const ConfigureValues& values) {
    WirelessTabState& s = wireless_.state();
    // An unknown name and a name missing from this device's list give the same refusal.
    if (const std::string* v = Value(values, "security")) {
        const auto code = ParseSecurityName(*v);
        const int position = code ? s.security.FindData(*code) : -1;
        if (position < 0) {
            return Refuse("--security \"" + *v + "\" is not offered for this device");
        }
        wireless_.OnSecuritySelected(position);
    }
    // Read after any security change above, so cipher and key-interval go to the RADIUS fields
    // only when the resulting mode is kSecureWpa or kSecureWpa2.
    const int mode = wireless_.SecurityMode();
    const bool radius = mode == radio_code::kSecureWpa || mode == radio_code::kSecureWpa2;
    if (const std::string* v = Value(values, "cipher")) {
        const int index = ParseCipherName(*v).value_or(-1);
        if (index < 0) {
            return Refuse("--cipher must be aes, tkip or aes-tkip");
        }
        // In RADIUS modes the index is set directly on the list; otherwise it goes through
        // OnCipherChecked as a PskCipher.
        if (radius) {
            s.radius.cipher.selected = index;
        } else {
            wireless_.OnCipherChecked(static_cast<PskCipher>(index));
        }
    }
    if (const std::string* v = Value(values, "key")) {
        s.key = DecodeUtf8(*v);
    }
    if (const std::string* v = Value(values, "key-interval")) {
        (radius ? s.radius.keyTime : s.keyTime) = DecodeUtf8(*v);
    }
    for (std::size_t i = 0; i < s.wep.keys.size(); ++i) {
        // Numbered from 1 on the command line: wep-key1 fills keys[0].
        const std::string key = "wep-key" + std::to_string(i + 1);
        if (const std::string* v = Value(values, key.c_str())) {
            s.wep.keys[i] = DecodeUtf8(*v);
            // The type is inferred from the text: hex only when the text is all hex digits at one
            // of the two lengths, otherwise type 0. The length counts bytes of the UTF-8 input.
            const bool hex = (v->size() == kWepHexShort || v->size() == kWepHexLong) && IsHex(*v);
            s.wep.types[i].selected = hex ? 1 : 0;
        }
    }
    if (const std::string* v = Value(values, "wep-default")) {
        // atoi reads a non-number as 0, which is then looked up like any other number.
        const int position = s.wep.defaultKey.FindData(std::atoi(v->c_str()));
        if (position < 0) {
            return Refuse("--wep-default must be 1, 2, 3 or 4");
        }
        s.wep.defaultKey.selected = position;
    }
    if (const std::string* v = Value(values, "radius-ip")) {
        // An unparsable address becomes a default IpBytes instead of a refusal; CheckRadiusServer
        // decides at collection.
        s.radius.server = ParseDottedAddress(DecodeUtf8(*v)).value_or(IpBytes{});
    }
    if (const std::string* v = Value(values, "radius-port")) {
        s.radius.port = DecodeUtf8(*v);
    }
    if (const std::string* v = Value(values, "radius-key")) {
        s.radius.key = DecodeUtf8(*v);
    }
    return true;
}

void ConfigureTabs::ApplyIp(const ConfigureValues& values) {
    // keys[i] fills addresses[i], so this order must match the tab's address order.
    const char* keys[kIpAddressControls] = {"ip", "mask", "gateway", "dns1", "dns2"};
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        if (const std::string* v = Value(values, keys[i])) {
            ip_.state().addresses[i] = DecodeUtf8(*v);
        }
    }
    if (const std::string* v = Value(values, "name")) {
        ip_.state().name = DecodeUtf8(*v);
    }
}

bool ConfigureTabs::ApplyVlan(const ConfigureValues& values) {
    using V = VlanControl;
    auto editable = [&](V control, const char* key) {
        const ControlFlags& f = vlan_.flags(control);
        return (f.enabled && f.visible) || RefuseUnsupported(key);
    };
    // The switch is applied first, so the field checks below see the control flags it leaves.
    if (const auto on = OnOff(values, "vlan")) {
        if (!editable(V::kEnable, "vlan")) {
            return false;
        }
        vlan_.OnEnableClicked(*on);
    }
    VlanTabState& s = vlan_.state();
    // Each key maps to a control for the editable check and to the state string it overwrites.
    // Values are stored raw, not decoded, and the VLAN collector validates them.
    const std::pair<const char*, std::pair<V, std::string*>> fields[] = {
        {"vlan-id", {V::kManage, &s.manage}}, {"wlan-vlan", {V::kWlan, &s.wlan}},
        {"pvid", {V::kPvid, &s.pvid}},        {"lan2", {V::kPort, &s.port}},
        {"lan3", {V::kLan3, &s.lan3}},        {"lan4", {V::kLan4, &s.lan4}},
    };
    for (const auto& [key, field] : fields) {
        if (const std::string* v = Value(values, key)) {
            if (!editable(field.first, key)) {
                return false;
            }
            *field.second = *v;
        }
    }
    if (const std::string* v = Value(values, "trunk")) {
        // Lowered, so "LAN1" is accepted; the trunk control for that port must be editable before
        // its click handler runs.
        const std::string t = Lower(*v);
        if (t != "lan1" && t != "lan2") {
            return Refuse("--trunk must be lan1 or lan2");
        }
        if (!editable(t == "lan1" ? V::kTrunkLan1 : V::kTrunkLan2, "trunk")) {
            return false;
        }
        t == "lan1" ? vlan_.OnTrunkLan1Clicked() : vlan_.OnTrunkLan2Clicked();
    }
    return true;
}

bool ConfigureTabs::ApplyReboot(const ConfigureValues& values) {
    RebootTabState& s = reboot_.state();
    // "off" disables the schedule and "everyday" enables every day. Any other text enables the
    // schedule, turns every-day off and replaces days with exactly the parsed days. A parse
    // failure refuses after those clicks have already been applied.
    if (const std::string* v = Value(values, "reboot-days")) {
        const std::string days = Lower(*v);
        if (days == "off") {
            reboot_.OnEnableClicked(false);
        } else {
            reboot_.OnEnableClicked(true);
            reboot_.OnEverydayClicked(days == "everyday");
            if (days != "everyday") {
                const auto chosen = ParseRebootDays(*v);
                if (!chosen) {
                    return Refuse("--reboot-days \"" + *v + "\": days are mon,tue,wed,thu,fri,sat,sun");
                }
                s.days = {};
                for (int day : *chosen) {
                    s.days[static_cast<std::size_t>(day)] = true;
                }
            }
        }
    }
    if (const std::string* v = Value(values, "reboot-at")) {
        // Split at the first colon without checking the parts: "3:30" gives hour "3" and minute
        // "30", and the reboot collector judges them.
        const std::size_t colon = v->find(':');
        if (colon == std::string::npos) {
            return Refuse("--reboot-at needs HH:MM");
        }
        s.hour = v->substr(0, colon);
        s.minute = v->substr(colon + 1);
    }
    return true;
}

bool ConfigureTabs::CollectWireless(WirelessRequest& request) {
    WirelessRefusal refusal;
    if (wireless_.Collect(request, refusal)) {
        return true;
    }
    // OperatorText translates the wireless refusal and fills in its range, if it has one.
    return Refuse(refusal.OperatorText());
}

bool ConfigureTabs::CollectIp(IpTabResult& result) {
    if (auto refusal = ip_.Collect(result)) {
        // The other tabs' refusals are plain messages, translated here.
        return Refuse(TranslateText(refusal->text));
    }
    return true;
}

bool ConfigureTabs::CollectVlan(VlanTabResult& result) {
    if (auto refusal = vlan_.Collect(result)) {
        return Refuse(TranslateText(refusal->text));
    }
    return true;
}

bool ConfigureTabs::CollectReboot(RebootTabResult& result) {
    if (auto refusal = reboot_.Collect(result)) {
        return Refuse(TranslateText(refusal->text));
    }
    return true;
}

} // namespace cpe
