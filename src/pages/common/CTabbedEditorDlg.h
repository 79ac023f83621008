#pragma once

#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <QRect>
#include <utility>
#include <vector>

namespace cpe {

class CTButtonPicture;

// A frameless modal dialog that edits one device: a title band with the close button, a body that
// shows one page at a time, and a footer line with two buttons under it. How the operator moves
// between the pages is the subclass's choice:
// - `kTabRow`: a row of tab buttons under the title band, one per page; a click shows its page
//   and the button takes the selected look (the configuration dialog).
// - `kSteps`: no row; the body starts under the title band and the subclass shows the pages in
//   turn from its footer buttons (the bridge wizard's "Back" and "Next").
// Pages are numbered from 0 in the order they are added.
class CTabbedEditorDlg : public CTDialog {
    Q_OBJECT
public:
    enum class Navigation { kTabRow, kSteps };

    static constexpr int kTabTop = 44;
    static constexpr int kTabHeight = 30;
    static constexpr int kBodyTop = kTabTop + kTabHeight + 8;
    static constexpr int kFooterHeight = 58;

    CTabbedEditorDlg(const ShellLook& look, const char* titleKey, QSize size, QWidget* parent,
                     Navigation navigation = Navigation::kTabRow);

    int tabCount() const { return static_cast<int>(pages_.size()); }
    int currentTab() const { return current_; }
    // The page's tab button; none in `kSteps` dialogs.
    CTButtonPicture* tabButton(int index) const;
    QWidget* page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    CTButtonPicture* closeButton() const { return close_; }

    // Shows `index`'s page and hides the others.
    void SelectTab(int index);
    // A disabled button cannot be clicked; its page is still there.
    void SetTabEnabled(int index, bool enabled);

protected:
    // Adds a page with its tab button (`kTabRow`); `page` is reparented into the body.
    int AddTab(const char* key, QWidget* page);
    // Adds a page without a button (`kSteps`); `page` is reparented into the body.
    int AddPage(QWidget* page);
    // The footer's line and its two buttons, left and right of the middle.
    std::pair<CTButtonPicture*, CTButtonPicture*> AddFooterButtons(const char* leftKey, const char* rightKey);
    const ShellLook& look() const { return look_; }

private:
    int bodyTop() const;

    ShellLook look_;
    Navigation navigation_;
    std::vector<CTButtonPicture*> buttons_;
    std::vector<QWidget*> pages_;
    CTButtonPicture* close_ = nullptr;
    int current_ = -1;
};

} // namespace cpe
