#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/PageEntry.h"
#include "shell/window/ShellLook.h"

#include <vector>

namespace cpe {

class CChildDlg;
class CTButtonPicture;
class CTStatic;

// The left navigation menu: one button per page of the table, the version label under them.
// Exactly the button of the page last chosen is drawn pressed.
class CMenuDlg : public CTDialog {
    Q_OBJECT
public:
    CMenuDlg(const ShellLook& look, const PageTable& pages, QWidget* parent);

    // The container the buttons switch; without one a click only marks its button.
    void SetContainer(CChildDlg* container) { container_ = container; }
    // A click on button `index` (0 at the top).
    void Choose(int index);
    // All together (the status page disables them while a search runs).
    void EnableButtons(bool enabled);

    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    CTButtonPicture* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    CTStatic* versionLabel() const { return version_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<int> pageIds_;
    std::vector<CTButtonPicture*> buttons_;
    CTStatic* version_ = nullptr;
    CChildDlg* container_ = nullptr;
    int chosen_ = 0;
};

} // namespace cpe
