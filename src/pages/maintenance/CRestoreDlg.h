#pragma once

#include "pages/maintenance/CMaintenancePageDlg.h"

namespace cpe {

// The restore page (138): resets the ticked devices to their factory settings.
class CRestoreDlg final : public CMaintenancePageDlg {
    Q_OBJECT
public:
    CRestoreDlg(const ShellLook& look, PageServices services, CChildDlg* container)
        : CMaintenancePageDlg(RestoreOperation(), look, std::move(services), container) {}
};

} // namespace cpe
