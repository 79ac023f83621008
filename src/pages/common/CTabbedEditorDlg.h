#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <QRect>
#include <vector>

namespace cpe {

class CTButtonPicture;

// A frameless dialog with a title band, a row of tab buttons under it and one page per button in
// the body; one page shows at a time and its button takes the selected look. The configuration
// dialog and the bridge wizard build on it.
class CTabbedEditorDlg : public CTDialog {
    Q_OBJECT
public:
    static constexpr int kTabTop = 44;
    static constexpr int kTabHeight = 30;
    static constexpr int kBodyTop = kTabTop + kTabHeight + 8;

    CTabbedEditorDlg(const ShellLook& look, const char* titleKey, QSize size, QWidget* parent);

    int tabCount() const { return static_cast<int>(pages_.size()); }
    int currentTab() const { return current_; }
    CTButtonPicture* tabButton(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    QWidget* page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    CTButtonPicture* closeButton() const { return close_; }

    // Shows `index`'s page and hides the others.
    void SelectTab(int index);
    // A disabled button cannot be clicked; its page is still there.
    void SetTabEnabled(int index, bool enabled);

protected:
    // Adds a tab; `page` is reparented into the body, which ends `bodyBottom` above the bottom.
    int AddTab(const char* key, QWidget* page, int bodyBottom);
    const ShellLook& look() const { return look_; }

private:
    ShellLook look_;
    std::vector<CTButtonPicture*> buttons_;
    std::vector<QWidget*> pages_;
    CTButtonPicture* close_ = nullptr;
    int current_ = -1;
};

} // namespace cpe
