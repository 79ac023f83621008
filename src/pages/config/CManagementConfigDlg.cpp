/*
 * Builds one device's configuration dialog: four tab widgets made from the opened record, a
 * Save/Cancel footer and a separate Copy settings button. Save passes this dialog, which
 * implements IConfigTabs, to SaveConfiguration along with the page form, so the Collect overrides
 * here can be reached; each override brings a refusing tab to the front. After a successful save,
 * a wait dialog may run before this dialog is accepted. Copy settings opens a nested dialog whose
 * source is the store's latest report for this device.
 */
#include "pages/config/CManagementConfigDlg.h"

#include "lang/language.h"
#include "pages/common/dialog_parts.h"
#include "pages/config/CCopySettingsDlg.h"
#include "pages/config/CIPSetDlg.h"
#include "pages/config/CTimeRebootDlg.h"
#include "pages/config/CVlanDlg.h"
#include "pages/config/CWirelessSetDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/window/CWaitDlg.h"

#include <tuple>

namespace cpe {
namespace {

constexpr QSize kDialogSize(500, 640);
// Left in the footer, apart from Save and Cancel: it opens another dialog and saves nothing here.
constexpr QRect kCopyButton(12, kDialogSize.height() - 44, 100, 30);

} // namespace

CManagementConfigDlg::CManagementConfigDlg(const ShellLook& look, const ap_info_stu& record,
                                           const PageServices& services, IOperatorMessages& messages,
                                           ManagementPageForm& page, QWidget* parent)
    : CTabbedEditorDlg(look, CPE_TR("Device management "), kDialogSize, parent), services_(services),
      page_(page), messages_(messages), record_(record) {
    setObjectName("CManagementConfigDlg");
    wireless_ = new CWirelessSetDlg(look, record, messages);
    ip_ = new CIPSetDlg(look, record, *services.store, messages);
    vlan_ = new CVlanDlg(look, record, messages);
    // The reboot tab receives only the schedule value that RebootScheduleOf reads from the
    // record's report at the restart_en offset, not the whole record.
    reboot_ = new CTimeRebootDlg(look, RebootScheduleOf(record.report().data() + report_offset::restart_en),
                                 messages);
    // Tabs are added in the same order as the Tab enum, because SetTabEnabled, SelectTab and Shown
    // use those enum values as tab indices.
    AddTab(CPE_TR("WirelessSet"), wireless_);
    AddTab(CPE_TR("IPSET"), ip_);
    AddTab(CPE_TR("VLAN"), vlan_);
    AddTab(CPE_TR("TimeReboot"), reboot_);
    // The VLAN and reboot tabs always exist but are enabled only when the record's ap_type passes
    // the matching check, so tab positions never shift.
    SetTabEnabled(kVlanTab, VlanTabEnabled(record.ap_type()));
    SetTabEnabled(kRebootTab, RebootTabEnabled(record.ap_type()));

    std::tie(save_, cancel_) = AddFooterButtons(CPE_TR("Save"), CPE_TR("Cancel"));
    save_->setObjectName("save");
    cancel_->setObjectName("cancel");
    connect(save_, &QAbstractButton::clicked, this, &CManagementConfigDlg::OnSave);
    // Cancel rejects straight away: no tab is collected and nothing is sent.
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    copy_ = MakeDialogButton(look, CPE_TR("Copy settings"), kCopyButton, this);
    copy_->setObjectName("copySettings");
    copy_->SetDescription(Tr(CPE_TR("Copy this device's settings to other devices")));
    connect(copy_, &QAbstractButton::clicked, this, &CManagementConfigDlg::OnCopySettings);
}

void CManagementConfigDlg::OnCopySettings() {
    // The source is what the device holds now: its latest stored report, else the opened one.
    ap_info_stu source = record_;
    services_.store->GetApInfo(record_.mac(), source);
    // The copy dialog is a local, so its members, including its worker, are destroyed when
    // RunDialog returns.
    CCopySettingsDlg dialog(look(), source, services_, messages_, page_.list(), this);
    services_.RunDialog(dialog);
}

void CManagementConfigDlg::OnSave() {
    // When saved is false the dialog stays open, and any tab that refused has already been
    // selected by Shown.
    const SaveOutcome outcome = SaveConfiguration(*this, page_);
    if (!outcome.saved) {
        return;
    }
    // The wait dialog runs to completion before accept, so this dialog closes only after the wait
    // is over.
    if (outcome.wait) {
        CWaitDlg wait(look(), services_.link, outcome.wait->seconds, outcome.wait->rediscover,
                      outcome.wait->passes, this);
        services_.RunDialog(wait);
    }
    accept();
}

// A refusing tab comes to the front, so the control its message names can be seen.
bool CManagementConfigDlg::Shown(bool collected, int tab) {
    // Shown passes collected through unchanged; its only effect is selecting the tab on failure.
    if (!collected) {
        SelectTab(tab);
    }
    return collected;
}

bool CManagementConfigDlg::CollectWireless(WirelessRequest& request) {
    // Each collector delegates to its own tab and routes the result through Shown with that tab's
    // enum index.
    return Shown(wireless_->Collect(request), kWirelessTab);
}
bool CManagementConfigDlg::CollectIp(IpTabResult& result) {
    return Shown(ip_->Collect(result), kIpTab);
}
bool CManagementConfigDlg::CollectVlan(VlanTabResult& result) {
    return Shown(vlan_->Collect(result), kVlanTab);
}
bool CManagementConfigDlg::CollectReboot(RebootTabResult& result) {
    return Shown(reboot_->Collect(result), kRebootTab);
}

} // namespace cpe
