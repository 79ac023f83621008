#include "pages/maintenance/CUpgradeDlg.h"

#include "pages/maintenance/CUpgradeConfigDlg.h"

namespace cpe {

CUpgradeDlg::CUpgradeDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : CMaintenancePageDlg(UpgradeOperation(), look, std::move(services), container),
      serverPaths_(FileServerProcess::BesideConsole()) {}

void CUpgradeDlg::RunOperationDialog() {
    FileServerProcess server(serverPaths_);
    CUpgradeConfigDlg dialog(look(), services(), StatusOf(services()), messages(), server, form().selected(),
                             this);
    connect(&server, &FileServerProcess::changed, &dialog, &CUpgradeConfigDlg::OnServerChanged);
    dialog_ = &dialog;
    server_ = &server;
    services().RunDialog(dialog);
    dialog_ = nullptr;
    server_ = nullptr;
    // The dialog's form has stopped the server; this makes sure on every path out.
    server.Stop();
}

} // namespace cpe
