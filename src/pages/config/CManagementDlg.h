#pragma once

#include "pages/common/DeviceListPanel.h"
#include "pages/common/QtPageServices.h"
#include "pages/config/ManagementPageForm.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

#include <memory>

namespace cpe {

class CChildDlg;

// The management page (134): the device list with an "Operate" cell per row that opens the
// configuration dialog of that device. The behaviour is in ManagementPageForm.
class CManagementDlg : public CTDialog, public IPage {
    Q_OBJECT
public:
    CManagementDlg(const ShellLook& look, PageServices services, CChildDlg* container);
    ~CManagementDlg() override;

    void ShowPage(int page) override;
    void RefreshList() override;

    ManagementPageForm& form() { return *form_; }
    DeviceListPanel* panel() const { return panel_; }
    PageTimerSet& timers() { return *timers_; }

    void OnCellClicked(const QModelIndex& index);
    void OnTimer(int id);

private:
    IOperatorMessages& messages();

    ShellLook look_;
    PageServices services_;
    std::unique_ptr<OperatorMessageBox> ownMessages_;
    std::unique_ptr<ContainerHost> host_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<ManagementPageForm> form_; // after the timers: its worker stops first
    DeviceListPanel* panel_ = nullptr;
};

// The "Operate" picture: the skin's button picture with white as transparent, at the cell size.
QPixmap OperatePicture(const ShellLook& look);

} // namespace cpe
