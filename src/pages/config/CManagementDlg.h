#pragma once

#include "forms/config/ManagementPageForm.h"
#include "pages/common/OperateListPage.h"

namespace cpe {

class CChildDlg;

// The management page (134): the device list with an "Operate" cell per row that opens the
// configuration dialog of that device. The behaviour is in ManagementPageForm.
class CManagementDlg : public OperateListPage<ManagementPageForm> {
    Q_OBJECT
public:
    CManagementDlg(const ShellLook& look, PageServices services, CChildDlg* container);

    void OnCellClicked(const QModelIndex& index) override;
};

// The "Operate" picture: the skin's button picture with white as transparent, at the cell size.
QPixmap OperatePicture(const ShellLook& look);

} // namespace cpe
