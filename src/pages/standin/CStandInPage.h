#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/IPage.h"
#include "shell/window/ShellLook.h"

namespace cpe {

class CChildDlg;

// A page that this build does not have yet: its title (`titleKey`, translated) on the page.
class CStandInPage : public CTDialog, public IPage {
    Q_OBJECT
public:
    CStandInPage(const ShellLook& look, int pageId, const char* titleKey, CChildDlg* container);

    void ShowPage(int page) override;
    void RefreshList() override;

    int pageId() const { return pageId_; }

private:
    int pageId_;
};

} // namespace cpe
