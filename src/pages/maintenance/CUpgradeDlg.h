#pragma once

#include "pages/maintenance/CMaintenancePageDlg.h"
#include "pages/maintenance/FileServerProcess.h"

namespace cpe {

class CUpgradeConfigDlg;

// The upgrade page (137): at most ten ticked devices go to the upgrade dialog, which runs the
// file server and the requests; the page follows their status meanwhile.
class CUpgradeDlg final : public CMaintenancePageDlg {
    Q_OBJECT
public:
    CUpgradeDlg(const ShellLook& look, PageServices services, CChildDlg* container);

    // Where the dialog finds the file server (tests point it at their own profile file).
    void SetFileServerPaths(FileServerProcess::Paths paths) { serverPaths_ = std::move(paths); }
    // The upgrade dialog while it runs (tests drive its ticks), else nullptr.
    CUpgradeConfigDlg* upgradeDialog() const { return dialog_; }
    // The file server of the running dialog, else nullptr.
    FileServerProcess* fileServer() const { return server_; }

protected:
    void RunOperationDialog() override;

private:
    FileServerProcess::Paths serverPaths_;
    CUpgradeConfigDlg* dialog_ = nullptr;
    FileServerProcess* server_ = nullptr;
};

} // namespace cpe
