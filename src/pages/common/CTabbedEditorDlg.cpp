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

} // namespace

CTabbedEditorDlg::CTabbedEditorDlg(const ShellLook& look, const char* titleKey, QSize size, QWidget* parent)
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), look_(look) {
    setModal(true);
    resize(size);
    close_ = DecorateDialog(look, titleKey, this);
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
}

int CTabbedEditorDlg::AddTab(const char* key, QWidget* page, int bodyBottom) {
    const int index = tabCount();
    const QRect geometry(kTabLeft + index * (kTabWidth + kTabGap), kTabTop, kTabWidth, kTabHeight);
    CTButtonPicture* button = MakeDialogButton(look_, key, geometry, this, kTabImage);
    button->setObjectName(QString("tab%1").arg(index));
    button->SetFont(look_.fontName, kTabFontHeight, look_.buttonFontWeight);
    connect(button, &QAbstractButton::clicked, this, [this, index] { SelectTab(index); });
    page->setParent(this);
    page->setGeometry(1, kBodyTop, width() - 2, height() - kBodyTop - bodyBottom);
    page->hide();
    buttons_.push_back(button);
    pages_.push_back(page);
    if (current_ < 0) {
        SelectTab(index);
    }
    return index;
}

void CTabbedEditorDlg::SelectTab(int index) {
    if (index < 0 || index >= tabCount()) {
        return;
    }
    current_ = index;
    for (int i = 0; i < tabCount(); ++i) {
        const bool selected = i == index;
        const QString image = look_.Skin(selected ? kSelectedTabImage : kTabImage);
        CTButtonPicture* button = buttons_[static_cast<std::size_t>(i)];
        button->SetImages(image, image, image, image);
        button->SetCheckedFlag(selected);
        pages_[static_cast<std::size_t>(i)]->setVisible(selected);
    }
}

void CTabbedEditorDlg::SetTabEnabled(int index, bool enabled) {
    if (index >= 0 && index < tabCount()) {
        buttons_[static_cast<std::size_t>(index)]->setEnabled(enabled);
    }
}

} // namespace cpe
