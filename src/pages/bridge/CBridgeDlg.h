#pragma once

#include "pages/bridge/BridgePageForm.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

#include <memory>

namespace cpe {

class CChildDlg;
class CBridgeSearcgAPDlg;

// The bridge page (135): the stored devices with an "Operate" cell per row that opens the bridge
// wizard for that device. The behaviour is in BridgePageForm.
class CBridgeDlg : public CTDialog, public IPage {
    Q_OBJECT
public:
    CBridgeDlg(const ShellLook& look, PageServices services, CChildDlg* container);
    ~CBridgeDlg() override;

    void ShowPage(int page) override;
    void RefreshList() override;

    BridgePageForm& form() { return *form_; }
    DeviceListPanel* panel() const { return panel_; }
    PageTimerSet& timers() { return *timers_; }

    void OnCellClicked(const QModelIndex& index);
    void OnTimer(int id);

private:
    IOperatorMessages& messages();
    void RunWizard(const ap_info_stu& device);

    ShellLook look_;
    PageServices services_;
    std::unique_ptr<OperatorMessageBox> ownMessages_;
    std::unique_ptr<ContainerHost> host_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<BridgePageForm> form_; // after the timers: its worker stops first
    DeviceListPanel* panel_ = nullptr;
};

// The bridge page's "Operate" picture: the first 50 x 16 image of the language's bridge bitmap,
// white transparent.
QPixmap BridgeOperatePicture(const ShellLook& look);

} // namespace cpe
