/*
 * Reads configure tab state back into configure's own key/value text, so a device's settings can
 * be shown, compared or fed to configure again. TabValues always reads radio, security and
 * addressing, and reads VLAN and reboot only when the device type has those tabs. Most readers
 * write a key only when its control is both enabled and visible. SettingsOf builds read-only tabs
 * from a stored record, adds identity fields and the switch states taken straight from the record.
 * OmitSecrets strips secret keys before values leave, and FleetMatch filters devices by model and
 * work mode.
 */
#include "core/CodePage.h"
#include "forms/config/config_save.h"
#include "forms/fleet/ConfigureTabs.h"
#include "forms/fleet/fleet_engine.h"
#include "forms/fleet/tab_values.h"
#include "forms/requests/switch_request.h"
#include "forms/rules/radio_tables.h"
#include "store/device_text.h"
#include "store/vocabulary.h"

#include <algorithm>
#include <cctype>

namespace cpe {
namespace {

using C = WirelessControl;
using V = VlanControl;

std::string OnOffText(bool on) {
    return on ? "on" : "off";
}

// A list row as configure takes it back: lower case, "20MHz" as "20".
std::string ChoiceText(const std::string& key) {
    // tolower takes the char as unsigned char so bytes above 127 are not passed as negative
    // values. For example, "20MHz" becomes "20mhz" and then "20". The size check keeps a bare
    // "MHz" as "mhz".
    std::string t = key;
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t.size() > 3 && t.ends_with("mhz")) {
        t.resize(t.size() - 3);
    }
    return t;
}

// Points into the list's items, so the pointer lives only as long as the list. Null when nothing
// is selected.
const std::string* SelectedKey(const ComboList& list) {
    return list.HasSelection() ? &list.items[static_cast<std::size_t>(list.selected)].key : nullptr;
}

void ReadRadio(const CWirelessSetForm& w, ConfigureValues& out) {
    const WirelessTabState& s = w.state();
    // Only a control that is both enabled and visible is written, so keys the device does not let
    // the operator change are left out.
    auto editable = [&](C c) { return w.flags(c).enabled && w.flags(c).visible; };
    // SSID and hide-ssid are written for every device, with no editability check.
    out["ssid"] = EncodeUtf8(s.ssid);
    out["hide-ssid"] = OnOffText(s.ssidHide);
    if (editable(C::kCountry) && s.country.HasSelection()) {
        const int entry = s.country.items[static_cast<std::size_t>(s.country.selected)].data;
        const CountryEntry* country = FindCountry(entry);
        // HasSelection was checked above, so SelectedKey is not null here. The table's country
        // code is preferred. The row key is used when the entry is unknown or its code is empty.
        out["country"] =
            country != nullptr && country->code[0] != '\0' ? country->code : *SelectedKey(s.country);
    }
    if (const std::string* mode = SelectedKey(s.networkMode); mode && editable(C::kNetworkMode)) {
        out["net-mode"] = *mode;
    }
    if (const std::string* width = SelectedKey(s.bandwidth); width && editable(C::kBandwidth)) {
        out["bandwidth"] = ChoiceText(*width);
    }
    if (editable(C::kDfs)) {
        out["dfs"] = OnOffText(s.dfs);
    }
    if (const std::string* channel = SelectedKey(s.channel); channel && editable(C::kChannel)) {
        out["channel"] = ChoiceText(*channel);
    }
    if (editable(C::kPower)) {
        out["power"] = EncodeUtf8(s.power);
    }
}

void ReadSecurity(const CWirelessSetForm& w, ConfigureValues& out) {
    const WirelessTabState& s = w.state();
    const int mode = w.SecurityMode();
    // A security mode with no name writes nothing at all, so cipher and keys of that mode are also
    // left out.
    const char* name = s.security.SelectedData() ? SecurityName(*s.security.SelectedData()) : nullptr;
    if (name == nullptr) {
        return; // a mode only the device knows: left as it is
    }
    out["security"] = name;
    // PSK modes carry the cipher, the shared key and the key interval. WEP carries numbered keys.
    // WPA/WPA2 carry the RADIUS server settings.
    if (mode == radio_code::kSecureWpaPsk || mode == radio_code::kSecureWpa2Psk ||
        mode == radio_code::kSecureMixedPsk) {
        if (const char* cipher = CipherName(static_cast<int>(s.cipher))) {
            out["cipher"] = cipher;
        }
        out["key"] = EncodeUtf8(s.key);
        out["key-interval"] = EncodeUtf8(s.keyTime);
    } else if (mode == radio_code::kSecureWep) {
        for (std::size_t i = 0; i < s.wep.keys.size(); ++i) {
            // Keys are numbered from 1: index 0 becomes "wep-key1".
            out["wep-key" + std::to_string(i + 1)] = EncodeUtf8(s.wep.keys[i]);
        }
        if (const auto key = s.wep.defaultKey.SelectedData()) {
            out["wep-default"] = std::to_string(*key);
        }
    } else if (mode == radio_code::kSecureWpa || mode == radio_code::kSecureWpa2) {
        // The RADIUS cipher comes from the combo's selected index, not from the PSK cipher field.
        if (const char* cipher = CipherName(s.radius.cipher.selected)) {
            out["cipher"] = cipher;
        }
        out["key-interval"] = EncodeUtf8(s.radius.keyTime);
        out["radius-ip"] = IpBytesToText(s.radius.server);
        out["radius-port"] = EncodeUtf8(s.radius.port);
        out["radius-key"] = EncodeUtf8(s.radius.key);
    }
}

void ReadAddressing(const CIPSetForm& ip, ConfigureValues& out) {
    // Addresses are stored in control order: addresses[i] is written under keys[i].
    const char* keys[kIpAddressControls] = {"ip", "mask", "gateway", "dns1", "dns2"};
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        out[keys[i]] = EncodeUtf8(ip.state().addresses[i]);
    }
    out["name"] = EncodeUtf8(ip.state().name);
}

void ReadVlan(const CVlanForm& v, ConfigureValues& out) {
    auto editable = [&](V c) { return v.flags(c).enabled && v.flags(c).visible; };
    // The whole VLAN tab is skipped when its enable control cannot be changed.
    if (!editable(V::kEnable)) {
        return; // read-only on this device
    }
    const VlanTabState& s = v.state();
    out["vlan"] = OnOffText(s.enabled);
    // Each key is paired with its control and state field. A field is written only when its own
    // control is editable.
    const std::pair<const char*, std::pair<V, const std::string*>> fields[] = {
        {"vlan-id", {V::kManage, &s.manage}}, {"wlan-vlan", {V::kWlan, &s.wlan}},
        {"pvid", {V::kPvid, &s.pvid}},        {"lan2", {V::kPort, &s.port}},
        {"lan3", {V::kLan3, &s.lan3}},        {"lan4", {V::kLan4, &s.lan4}},
    };
    for (const auto& [key, field] : fields) {
        if (editable(field.first)) {
            out[key] = *field.second;
        }
    }
    // A trunk is written only when a port is chosen and that port's trunk control is editable.
    if (s.trunk != TrunkPort::kNone &&
        editable(s.trunk == TrunkPort::kLan1 ? V::kTrunkLan1 : V::kTrunkLan2)) {
        out["trunk"] = s.trunk == TrunkPort::kLan1 ? "lan1" : "lan2";
    }
}

void ReadReboot(const CTimeRebootForm& r, ConfigureValues& out) {
    const RebootTabState& s = r.state();
    // Always written, whether or not reboot is enabled. For example, hour "3" and minute "30" give
    // "3:30".
    out["reboot-at"] = s.hour + ":" + s.minute;
    if (!s.enabled) {
        out["reboot-days"] = "off";
        return;
    }
    if (s.everyday) {
        out["reboot-days"] = "everyday";
        return;
    }
    // Day names are comma-joined in week order. With no day ticked, reboot-days is left out
    // entirely.
    std::string days;
    for (int d = 0; d < kWeekDayCount; ++d) {
        if (s.days[static_cast<std::size_t>(d)]) {
            days += (days.empty() ? "" : ",") + std::string(DayName(d));
        }
    }
    if (!days.empty()) {
        out["reboot-days"] = days;
    }
}

// Switch state is read from the record, not the tabs, and only for switches the type and work mode
// support.
void ReadSwitches(const ap_info_stu& record, ConfigureValues& out) {
    const std::pair<const char*, SwitchKind> switches[] = {
        {kTransparentBridgeKey, SwitchKind::TransparentBridge}, {kAirslotKey, SwitchKind::Airslot}};
    for (const auto& [key, kind] : switches) {
        if (SwitchApplies(kind, record.ap_type(), record.work_mode())) {
            out[key] = OnOffText(SwitchValue(kind, record) != 0);
        }
    }
}

} // namespace

// Each reader writes different keys, so the order of reads does not change the result.
ConfigureValues TabValues(const ConfigureTabs& tabs, int apType) {
    ConfigureValues values;
    ReadRadio(tabs.wireless(), values);
    ReadSecurity(tabs.wireless(), values);
    ReadAddressing(tabs.ip(), values);
    if (VlanTabEnabled(apType)) {
        ReadVlan(tabs.vlan(), values);
    }
    if (RebootTabEnabled(apType)) {
        ReadReboot(tabs.reboot(), values);
    }
    return values;
}

DeviceSettings SettingsOf(const ap_info_stu& record, IDeviceListStore& store) {
    DeviceSettings d;
    d.mac = record.mac();
    d.ip = record.ip();
    d.model = DeviceText(record, DeviceField::Type);
    const std::string version = DeviceText(record, DeviceField::Version);
    // Keeps only the first line of the version text.
    d.version = version.substr(0, version.find('\n'));
    d.workMode = DeviceText(record, DeviceField::WorkMode);
    d.apType = record.ap_type();
    d.workModeCode = record.work_mode();
    // The tabs are built from the stored record and only read here.
    const ConfigureTabs tabs(record, store);
    d.values = TabValues(tabs, record.ap_type());
    ReadSwitches(record, d.values);
    return d;
}

// Erases in place and returns the removed key names in the map's iteration order.
std::vector<std::string> OmitSecrets(ConfigureValues& values) {
    std::vector<std::string> omitted;
    for (auto it = values.begin(); it != values.end();) {
        if (IsSecretKey(it->first)) {
            omitted.push_back(it->first);
            it = values.erase(it);
        } else {
            ++it;
        }
    }
    return omitted;
}

bool FleetMatch::Matches(const DeviceSettings& device) const {
    // An empty wanted value matches any device. Otherwise it matches the text or the numeric code.
    // For example, model "5" matches a device with apType 5 whatever its model text.
    auto same = [](const std::string& wanted, const std::string& text, int code) {
        return wanted.empty() || wanted == text || wanted == std::to_string(code);
    };
    return same(model, device.model, device.apType) && same(workMode, device.workMode, device.workModeCode);
}

} // namespace cpe
