#pragma once

#include "forms/bridge/BridgePageForm.h"
#include "pages/common/OperateListPage.h"

namespace cpe {

class CChildDlg;
class CBridgeSearcgAPDlg;

// The bridge page (135): the stored devices with an "Operate" cell per row that opens the bridge
// wizard for that device. The behaviour is in BridgePageForm.
class CBridgeDlg : public OperateListPage<BridgePageForm> {
    Q_OBJECT
public:
    CBridgeDlg(const ShellLook& look, PageServices services, CChildDlg* container);

    void OnCellClicked(const QModelIndex& index) override;

private:
    std::optional<BridgeSave> RunWizard(const ap_info_stu& device);
};

// The bridge page's "Operate" picture: the first 50 x 16 image of the language's bridge bitmap,
// white transparent.
QPixmap BridgeOperatePicture(const ShellLook& look);

} // namespace cpe
