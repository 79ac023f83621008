#include "pages/maintenance/CUpgradeDlg.h"

#include "forms/fleet/next_devices.h"
#include "pages/maintenance/CUpgradeConfigDlg.h"

namespace cpe {

CUpgradeDlg::CUpgradeDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : CMaintenancePageDlg(UpgradeOperation(), look, std::move(services), container),
      serverPaths_(FileServerProcess::BesideConsole()) {}

void CUpgradeDlg::RunOperationDialog() {
    std::vector<SelectionRecord> selection = form().selected();
    std::string file;
    // Each "Upgrade the next ten" is one more run of ten; the fleet bounds them.
    for (bool another = true; another && !selection.empty();) {
        FileServerProcess server(serverPaths_);
        CUpgradeConfigDlg dialog(look(), services(), StatusOf(services()), messages(), server, selection,
                                 this);
        connect(&server, &FileServerProcess::changed, &dialog, &CUpgradeConfigDlg::OnServerChanged);
        if (services().store) {
            dialog.SetNextDevices([store = services().store](const CUpgradeConfigForm& run) {
                return NextDevicesAfterRun(*store, run);
            });
        }
        dialog_ = &dialog;
        server_ = &server;
        form().BeginUpgradeRun(selection);
        if (!file.empty()) {
            dialog.StartWith(file);
        }
        services().RunDialog(dialog);
        dialog_ = nullptr;
        server_ = nullptr;
        // Judged once the page's search after the dialog has found the devices again.
        form().AddUpgradeResults(dialog.form().Results());
        // The dialog's form has stopped the server; this makes sure on every path out.
        server.Stop();
        another = dialog.nextChosen();
        selection = dialog.nextSelection();
        file = dialog.form().path();
    }
}

} // namespace cpe
