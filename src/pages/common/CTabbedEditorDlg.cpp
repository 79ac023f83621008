/*
 * Lays out a frameless modal editor in three parts. The decorated title band has a close button
 * that rejects the dialog. Below the tab row or the title band, the pages are stacked in one body
 * rectangle. At the bottom, a footer line carries two centred buttons. AddTab adds a button and a
 * page, AddPage only a page, and the first page added becomes current. SelectTab switches which
 * page is visible and which tab button shows the selected image.
 */
#include "pages/common/CTabbedEditorDlg.h"

#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"

namespace cpe {
namespace {

constexpr int kTabLeft = 16;
constexpr int kTabWidth = 114;
constexpr int kTabGap = 4;
constexpr const char* kTabImage = "btn_tab.bmp";
constexpr const char* kSelectedTabImage = "btn_tab2.bmp";
// A size smaller than the other buttons', so the longer tab names fit in every language.
constexpr int kTabFontHeight = 13;

constexpr int kFooterButtonWidth = 96;
constexpr int kFooterButtonHeight = 30;
constexpr int kFooterButtonGap = 10; // each side of the middle
constexpr const char* kFooterButtonImage = "btn_pie.bmp";

} // namespace

CTabbedEditorDlg::CTabbedEditorDlg(const ShellLook& look, const char* titleKey, QSize size, QWidget* parent,
                                   Navigation navigation)
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), look_(look), navigation_(navigation) {
    setModal(true);
    resize(size);
    // The close button rejects, so closing the dialog never counts as acceptance.
    close_ = DecorateDialog(look, titleKey, this);
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
}

CTButtonPicture* CTabbedEditorDlg::tabButton(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

int CTabbedEditorDlg::bodyTop() const {
    // kTabRow bodies start at 82, under the 44 + 30 tab row and an 8 px gap. kSteps bodies start
    // at 44, right under the title band.
    return navigation_ == Navigation::kTabRow ? kBodyTop : kTabTop;
}

int CTabbedEditorDlg::AddPage(QWidget* page) {
    const int index = tabCount();
    page->setParent(this);
    // Pages fill the width inside a 1 px border, down to the footer. In a 600 x 400 tab dialog
    // that is x 1, y 82, 598 wide and 260 high.
    page->setGeometry(1, bodyTop(), width() - 2, height() - bodyTop() - kFooterHeight);
    page->hide();
    pages_.push_back(page);
    // The first page added is selected at once; later pages stay hidden until chosen.
    if (current_ < 0) {
        SelectTab(index);
    }
    return index;
}

int CTabbedEditorDlg::AddTab(const char* key, QWidget* page) {
    const int index = tabCount();
    // Tabs run left to right, 118 px apart: tab 2 starts at 16 + 2 × 118 = 252.
    const QRect geometry(kTabLeft + index * (kTabWidth + kTabGap), kTabTop, kTabWidth, kTabHeight);
    CTButtonPicture* button = MakeDialogButton(look_, key, geometry, this, kTabImage);
    button->setObjectName(QString("tab%1").arg(index));
    button->SetFont(look_.fontName, kTabFontHeight, look_.buttonFontWeight);
    // The index is captured by value, so each button selects its own page.
    connect(button, &QAbstractButton::clicked, this, [this, index] { SelectTab(index); });
    buttons_.push_back(button);
    // The button is added before AddPage, so it already exists when the first page is selected and
    // takes the selected look.
    return AddPage(page);
}

std::pair<CTButtonPicture*, CTButtonPicture*> CTabbedEditorDlg::AddFooterButtons(const char* leftKey,
                                                                                 const char* rightKey) {
    // The buttons are centred vertically in the footer, 14 px below its line: (58 - 30) / 2.
    const int top = height() - kFooterHeight + (kFooterHeight - kFooterButtonHeight) / 2;
    // The left button ends 10 px left of the middle, and the right one starts 10 px right of it.
    const int middle = width() / 2;
    CTButtonPicture* left = MakeDialogButton(
        look_, leftKey,
        QRect(middle - kFooterButtonWidth - kFooterButtonGap, top, kFooterButtonWidth, kFooterButtonHeight),
        this, kFooterButtonImage);
    CTButtonPicture* right = MakeDialogButton(
        look_, rightKey, QRect(middle + kFooterButtonGap, top, kFooterButtonWidth, kFooterButtonHeight), this,
        kFooterButtonImage);
    AddLine(QLine(1, height() - kFooterHeight, width() - 2, height() - kFooterHeight));
    SetLineColor(look_.lineColor, 1);
    return {left, right};
}

void CTabbedEditorDlg::SelectTab(int index) {
    // An out-of-range index leaves the current page and the buttons as they were.
    if (index < 0 || index >= tabCount()) {
        return;
    }
    current_ = index;
    for (int i = 0; i < tabCount(); ++i) {
        pages_[static_cast<std::size_t>(i)]->setVisible(i == index);
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool selected = static_cast<int>(i) == index;
        // All buttons get their images reset each time, so only the chosen tab shows
        // kSelectedTabImage.
        const QString image = look_.Skin(selected ? kSelectedTabImage : kTabImage);
        buttons_[i]->SetImages(image, image, image, image);
        buttons_[i]->SetCheckedFlag(selected);
    }
}

void CTabbedEditorDlg::SetTabEnabled(int index, bool enabled) {
    // tabButton returns null for a bad index or a page without a button, and then the call does
    // nothing.
    if (CTButtonPicture* button = tabButton(index)) {
        button->setEnabled(enabled);
    }
}

} // namespace cpe
