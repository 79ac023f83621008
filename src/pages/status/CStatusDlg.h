#pragma once

#include "forms/status/StatusPageForm.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

#include <QUrl>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace cpe {

class CChildDlg;
class CTButtonPicture;
class CTMultiPages;
class DeviceListModel;

// The status page (133): discovery, the device list, the in-place rename, the web link and the
// batch buttons. The behaviour is in StatusPageForm; this view copies control state in and out.
class CStatusDlg : public CTDialog, public IPage {
    Q_OBJECT
public:
    CStatusDlg(const ShellLook& look, PageServices services, CChildDlg* container);
    ~CStatusDlg() override;

    void ShowPage(int page) override;
    void RefreshList() override;

    StatusPageForm& form() { return *form_; }
    DeviceListModel* model() const { return panel_->model(); }
    QTableView* grid() const { return panel_->grid(); }
    QLineEdit* searchEdit() const { return panel_->searchEdit(); }
    QComboBox* pageSizeList() const { return panel_->pageSizeList(); }
    CTMultiPages* pager() const { return panel_->pager(); }
    QLabel* onlineLabel() const { return panel_->onlineLabel(); }
    QLabel* noDeviceReasonLabel() const { return noDeviceReason_; }
    DeviceListPanel* panel() const { return panel_; }
    CTButtonPicture* button(int id) const; // 1003, 1004, 1005, 1006, 1001, 1074
    PageTimerSet& timers() { return *timers_; }

    // The handlers the controls call; tests call them too.
    void OnSearchClicked();
    void OnScanMacClicked();
    void OnSetIpClicked();
    void OnSwitchClicked(SwitchKind kind);
    void OnCellClicked(const QModelIndex& index);
    void OnHeaderClicked(int column);
    void OnTimer(int id);
    // Copies the form's state into the controls.
    void SyncView();

private:
    ShellLook look_;
    PageServices services_;
    CChildDlg* container_;
    std::unique_ptr<OperatorMessageBox> ownMessages_;
    std::unique_ptr<ContainerHost> host_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<StatusPageForm> form_; // after the timers: its workers stop first
    DeviceListPanel* panel_ = nullptr;
    QLabel* animation_ = nullptr;
    QLabel* noDeviceReason_ = nullptr;
    std::map<int, CTButtonPicture*> buttons_;

    void BuildControls();
    void BuildNoDeviceReason();
    CTButtonPicture* MakeButton(int id, const char* text, const char* image, const QRect& geometry);
    IOperatorMessages& messages();
};

} // namespace cpe
