#pragma once

#include "forms/maintenance/MaintenancePageForm.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

#include <memory>

class QTableView;

namespace cpe {

class CChildDlg;
class CTButtonPicture;
class CWaitDlg;

// The status store the services carry, or one that knows no device.
IDeviceStatusStore& StatusOf(const PageServices& services);

// The reboot, restore and upgrade pages' one view: the ticked device list on the shared panel, the action
// button and the wait dialog. The behaviour is in MaintenancePageForm.
class CMaintenancePageDlg : public CTDialog, public IPage {
    Q_OBJECT
public:
    CMaintenancePageDlg(const MaintenanceOperation& operation, const ShellLook& look, PageServices services,
                        CChildDlg* container);
    ~CMaintenancePageDlg() override;

    void ShowPage(int page) override;
    void RefreshList() override;

    MaintenancePageForm& form() { return *form_; }
    DeviceListPanel* panel() const { return panel_; }
    QTableView* grid() const { return panel_->grid(); }
    CTButtonPicture* actionButton() const { return action_; }
    PageTimerSet& timers() { return *timers_; }
    // The wait dialog while it runs (tests drive its ticks), else nullptr.
    CWaitDlg* waitDialog() const { return wait_; }

    // The handlers the controls call; tests call them too.
    void OnActionClicked();
    void OnCellClicked(const QModelIndex& index);
    void OnTimer(int id);
    void SyncView();

protected:
    // Runs what follows an accepted action: the wait dialog here; the upgrade page runs its own.
    virtual void RunOperationDialog();
    const ShellLook& look() const { return look_; }
    const PageServices& services() const { return services_; }
    IOperatorMessages& messages();

private:
    ShellLook look_;
    PageServices services_;
    std::unique_ptr<OperatorMessageBox> ownMessages_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<MaintenancePageForm> form_; // after the timers: its worker stops first
    DeviceListPanel* panel_ = nullptr;
    CTButtonPicture* action_ = nullptr;
    CWaitDlg* wait_ = nullptr;
};

} // namespace cpe
