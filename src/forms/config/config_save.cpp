/*
 * Decides which tabs a model may use and runs Save. Each tab is collected into a cleared
 * PendingSave, stopping at the first refusal. The IP+VLAN byte rule is applied, then the page's
 * send is started and the needed wait is reported.
 */
#include "forms/config/config_save.h"

#include "forms/rules/device_type_sets.h"

namespace cpe {

bool VlanTabEnabled(int apType) {
    return !InRestrictedSet(apType);
}

bool RebootTabEnabled(int apType) {
    return !InMinimalSet(apType);
}

bool CollectPendingSave(IConfigTabs& tabs, PendingSave& save) {
    // Cleared first so flags from a previous save cannot leak into this one.
    save.Clear();
    WirelessRequest wireless;
    IpTabResult ip;
    VlanTabResult vlan;
    RebootTabResult reboot;
    if (!tabs.CollectWireless(wireless) || !tabs.CollectIp(ip) || !tabs.CollectVlan(vlan) ||
        !tabs.CollectReboot(reboot)) {
        // A refusal leaves the area empty, so a later send finds nothing changed.
        save.Clear();
        return false;
    }
    save.wirelessChanged = wireless.changed;
    save.wireless = wireless.payload;
    save.wirelessExtension = wireless.extension;
    save.ipChanged = ip.ipChanged;
    save.ip = ip.ip;
    save.nameChanged = ip.nameChanged;
    save.name = ip.name;
    save.vlanChanged = vlan.changed;
    save.vlan = vlan.payload;
    save.vlanExtension = vlan.extension;
    save.rebootChanged = reboot.changed;
    save.reboot = reboot.payload;
    // Runs after both the IP and VLAN flags are copied, since it needs both.
    ApplyIpWithVlan(save);
    return true;
}

SaveOutcome SaveConfiguration(IConfigTabs& tabs, ManagementPageForm& page) {
    PendingSave& save = page.pending();
    if (!CollectPendingSave(tabs, save)) {
        // The default outcome has saved false and no wait; nothing is sent.
        return {};
    }
    page.StartSend();
    return {true, WaitForSave(save)};
}

} // namespace cpe
