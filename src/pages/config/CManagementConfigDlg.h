#pragma once

#include "forms/config/config_save.h"
#include "pages/common/CTabbedEditorDlg.h"
#include "pages/common/QtPageServices.h"

namespace cpe {

class CIPSetDlg;
class CTButtonPicture;
class CTimeRebootDlg;
class CVlanDlg;
class CWirelessSetDlg;

// The configuration dialog (141) of one device: the wireless, IP, VLAN and reboot tabs, Save and
// Cancel. Save collects the tabs in order, hands the result to the management page's send worker
// and runs the wait an IP or VLAN change needs.
class CManagementConfigDlg : public CTabbedEditorDlg, public IConfigTabs {
    Q_OBJECT
public:
    enum Tab { kWirelessTab, kIpTab, kVlanTab, kRebootTab };

    CManagementConfigDlg(const ShellLook& look, const ap_info_stu& record, const PageServices& services,
                         IOperatorMessages& messages, ManagementPageForm& page, QWidget* parent = nullptr);

    CWirelessSetDlg* wirelessTab() const { return wireless_; }
    CIPSetDlg* ipTab() const { return ip_; }
    CVlanDlg* vlanTab() const { return vlan_; }
    CTimeRebootDlg* rebootTab() const { return reboot_; }
    CTButtonPicture* saveButton() const { return save_; }
    CTButtonPicture* cancelButton() const { return cancel_; }
    CTButtonPicture* copyButton() const { return copy_; }

    void OnSave();
    // "Copy settings": this device's settings to devices the operator ticks.
    void OnCopySettings();

    bool CollectWireless(WirelessRequest& request) override;
    bool CollectIp(IpTabResult& result) override;
    bool CollectVlan(VlanTabResult& result) override;
    bool CollectReboot(RebootTabResult& result) override;

private:
    bool Shown(bool collected, int tab);

    const PageServices& services_;
    ManagementPageForm& page_;
    CWirelessSetDlg* wireless_ = nullptr;
    CIPSetDlg* ip_ = nullptr;
    CVlanDlg* vlan_ = nullptr;
    CTimeRebootDlg* reboot_ = nullptr;
    CTButtonPicture* save_ = nullptr;
    CTButtonPicture* cancel_ = nullptr;
    CTButtonPicture* copy_ = nullptr;
    IOperatorMessages& messages_;
    ap_info_stu record_; // the record the dialog opened with
};

} // namespace cpe
