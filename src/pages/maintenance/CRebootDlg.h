#pragma once

#include "pages/maintenance/CMaintenancePageDlg.h"

namespace cpe {

// The reboot page (136): restarts the ticked devices.
class CRebootDlg final : public CMaintenancePageDlg {
    Q_OBJECT
public:
    CRebootDlg(const ShellLook& look, PageServices services, CChildDlg* container)
        : CMaintenancePageDlg(RebootOperation(), look, std::move(services), container) {}
};

} // namespace cpe
