#pragma once

#include "forms/maintenance/SystemToolForm.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <memory>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace cpe {

class CChildDlg;
class CTMultiPages;

// The system tool page (155): the PC's adapters as the link sees them, read again every five
// seconds. Clicks on the grid do nothing.
class CSystemToolDlg : public CTDialog {
    Q_OBJECT
public:
    CSystemToolDlg(const ShellLook& look, PageServices services, CChildDlg* container);

    SystemToolForm& form() { return *form_; }
    QTableView* grid() const { return grid_; }
    QStandardItemModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }
    PageTimerSet& timers() { return *timers_; }

    void OnTimer(int id);
    void SyncView();

private:
    ShellLook look_;
    PageServices services_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<SystemToolForm> form_;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    CTMultiPages* pager_ = nullptr;

    void BuildControls(CChildDlg* container);
};

} // namespace cpe
