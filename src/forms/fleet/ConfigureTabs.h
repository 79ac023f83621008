#pragma once

#include "forms/config/CIPSetForm.h"
#include "forms/config/CTimeRebootForm.h"
#include "forms/config/CVlanForm.h"
#include "forms/config/CWirelessSetForm.h"
#include "forms/config/config_save.h"
#include "forms/fleet/configure_keys.h"

#include <optional>
#include <string>

namespace cpe {

// The configuration dialog's four tabs without a window: opened from the device's record as the
// dialog opens them, given the command's values through the same events an operator's clicks
// make, and collected by Save's own collector. A refusal keeps the tab's message.
class ConfigureTabs final : public IConfigTabs {
public:
    ConfigureTabs(const ap_info_stu& record, IDeviceListStore& store);

    // Puts the values into the tabs; false with refusal() set when a value is not one the tab
    // offers for this device.
    bool Apply(const ConfigureValues& values);

    bool CollectWireless(WirelessRequest& request) override;
    bool CollectIp(IpTabResult& result) override;
    bool CollectVlan(VlanTabResult& result) override;
    bool CollectReboot(RebootTabResult& result) override;

    // The tabs as opened or as the values left them, for reading a device's settings.
    const CWirelessSetForm& wireless() const { return wireless_; }
    const CIPSetForm& ip() const { return ip_; }
    const CVlanForm& vlan() const { return vlan_; }
    const CTimeRebootForm& reboot() const { return reboot_; }

    // The message the operator would have seen, translated.
    const std::string& refusal() const { return refusal_; }
    // The key of a refusal because the device has no control for it; empty for other refusals.
    const std::string& unsupportedKey() const { return unsupportedKey_; }

private:
    bool ApplyWireless(const ConfigureValues& values);
    bool ApplySecurity(const ConfigureValues& values);
    void ApplyIp(const ConfigureValues& values);
    bool ApplyVlan(const ConfigureValues& values);
    bool ApplyReboot(const ConfigureValues& values);
    bool Choose(ComboList& list, const std::string& key, const std::string& value, int& position);
    bool Refuse(std::string text);
    bool RefuseUnsupported(const char* key);

    CWirelessSetForm wireless_;
    CIPSetForm ip_;
    CVlanForm vlan_;
    CTimeRebootForm reboot_;
    std::string refusal_;
    std::string unsupportedKey_;
};

} // namespace cpe
