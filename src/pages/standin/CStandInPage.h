#pragma once

#include "pages/common/DeviceListForm.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

#include <memory>

namespace cpe {

class CChildDlg;
class DeviceListPanel;

// A page that this build does not have yet. List pages show their device list on the shared
// panel with their own columns, read from the store like every list page; without a store the
// page shows its title.
class CStandInPage : public CTDialog, public IPage {
    Q_OBJECT
public:
    CStandInPage(const ShellLook& look, int pageId, PageServices services, CChildDlg* container);
    ~CStandInPage() override;

    void ShowPage(int page) override;
    void RefreshList() override;

    int pageId() const { return pageId_; }
    DeviceListForm* list() const { return list_.get(); }
    DeviceListPanel* panel() const { return panel_; }

private:
    int pageId_;
    PageServices services_;
    std::unique_ptr<DeviceListForm> list_;
    DeviceListPanel* panel_ = nullptr;

    void BuildTitleOnly(const ShellLook& look);
};

} // namespace cpe
