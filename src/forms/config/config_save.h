#pragma once

#include "forms/config/CIPSetForm.h"
#include "forms/config/CTimeRebootForm.h"
#include "forms/config/CVlanForm.h"
#include "forms/config/ManagementPageForm.h"
#include "forms/requests/wireless_payload.h"

#include <optional>

// Save of the configuration dialog: the tabs' collectors in their order, then the send worker
// and the wait the change needs.
namespace cpe {

// The tabs as Save asks them; each shows its own refusal and returns false.
class IConfigTabs {
public:
    virtual ~IConfigTabs() = default;
    virtual bool CollectWireless(WirelessRequest& request) = 0;
    virtual bool CollectIp(IpTabResult& result) = 0;
    virtual bool CollectVlan(VlanTabResult& result) = 0;
    virtual bool CollectReboot(RebootTabResult& result) = 0;
};

// Which tab buttons a model can use; a disabled tab is still built and collected.
bool VlanTabEnabled(int apType);
bool RebootTabEnabled(int apType);

struct SaveOutcome {
    bool saved = false;           // false: a tab refused; nothing was sent and the dialog stays
    std::optional<SaveWait> wait; // the progress dialog to run before the dialog closes
};

// Save's collect order on its own: wireless, IP, VLAN and reboot (the first refusal stops it and
// returns false), then the IP+VLAN byte rule. cpe-cli configure collects through it too.
bool CollectPendingSave(IConfigTabs& tabs, PendingSave& save);

// Clears the page's pending save, collects wireless, IP, VLAN and reboot in that order (the first
// refusal stops it), fills the area, starts the page's send worker.
SaveOutcome SaveConfiguration(IConfigTabs& tabs, ManagementPageForm& page);

} // namespace cpe
