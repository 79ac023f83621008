#include "shell/window/CMenuDlg.h"

#include "lang/language.h"
#include "shell/forms/dialog_units.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTStatic.h"
#include "shell/widgets/skin_assets.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

#include <QShowEvent>
#include <algorithm>

namespace cpe {

CMenuDlg::CMenuDlg(const ShellLook& look, const PageTable& pages, QWidget* parent)
    : CTDialog(parent, Qt::Widget) {
    setObjectName("CMenuDlg");
    resize(DluX(91), DluY(324));
    for (const PageEntry& e : pages) {
        auto* b = new CTButtonPicture(this);
        b->setObjectName(QString("menu%1").arg(e.menuButtonId));
        b->setText(e.caption);
        b->setGeometry(0, DluY(e.menuTop), DluX(90), DluY(28));
        const int index = static_cast<int>(buttons_.size());
        buttons_.push_back(b);
        pageIds_.push_back(e.pageId);
        connect(b, &CTButtonPicture::clicked, this, [this, index] { Choose(index); });
    }
    version_ = new CTStatic(this);
    version_->setGeometry(DluX(7), DluY(306), DluX(77), DluY(9));
    version_->setAlignment(Qt::AlignCenter);
    version_->setProperty("cpeKeepText", true);

    TranslateWindow(this);
    SetBackgroundPicture(look.Skin("main_left_bk.jpg"));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const PageEntry& e = pages[i];
        const QString normal = look.Skin(QString("bt_menu_%1_normal.bmp").arg(e.icon).toUtf8().constData());
        const QString down = look.Skin(QString("bt_menu_%1_down.bmp").arg(e.icon).toUtf8().constData());
        buttons_[i]->SetImages(normal, down, down, normal);
        buttons_[i]->SetFont(look.fontName, look.buttonMenuFontHeight, look.buttonMenuFontWeight);
        buttons_[i]->SetTextColors(look.buttonMenuFontColor, QColor(255, 255, 255), QColor(153, 153, 153));
        buttons_[i]->SetAlignment(kAlignCenter);
        buttons_[i]->SetText(Qs(TranslateText(e.title)));
    }
    version_->setFont(look.StaticFont());
    version_->SetTextColor(look.staticTextNumberColor);
    version_->setText(look.versionLabel);
    version_->setAccessibleName(Qs(TranslateText("Version")) + " " + look.versionLabel);
    Choose(0);
}

void CMenuDlg::Choose(int index) {
    if (index < 0 || index >= buttonCount()) {
        return;
    }
    chosen_ = index;
    for (int i = 0; i < buttonCount(); ++i) {
        button(i)->SetCheckedFlag(i == index);
    }
    // The keyboard's place goes with the choice: a frame left on the first page's button would
    // read as a second chosen page.
    const QWidget* focused = focusWidget();
    if (focused && focused != button(index) &&
        std::find(buttons_.begin(), buttons_.end(), focused) != buttons_.end()) {
        button(index)->setFocus(Qt::OtherFocusReason);
    }
    if (container_) {
        container_->SwitchTo(pageIds_[static_cast<std::size_t>(index)]);
    }
}

void CMenuDlg::showEvent(QShowEvent* event) {
    CTDialog::showEvent(event);
    // A window's first focus comes as if by Tab, which would draw the keyboard's frame on the
    // first button before any key was pressed and keep it there while other pages show. The
    // chosen page's button takes the focus as a click would; Tab draws the frame from there.
    if (!window()->focusWidget()) {
        button(chosen_)->setFocus(Qt::OtherFocusReason);
    }
}

void CMenuDlg::EnableButtons(bool enabled) {
    for (CTButtonPicture* b : buttons_) {
        b->setEnabled(enabled);
    }
}

} // namespace cpe
