/*
 * Shows the install help picture for the current language skin in a scrolling picture window,
 * placed inside a margin of kPictureMargin. The picture window is never larger than the picture,
 * and larger pictures scroll.
 */
#include "pages/maintenance/CInstallHelpDlg.h"

#include "lang/language.h"
#include "link/log.h"
#include "shell/widgets/CScrollBitmapWnd.h"
#include "shell/widgets/skin_assets.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

namespace cpe {

CInstallHelpDlg::CInstallHelpDlg(const ShellLook& look, CChildDlg* container)
    : CTDialog(container, Qt::Widget), picture_(new CScrollBitmapWnd(this)),
      path_(look.LanguageSkin("help")) {
    setObjectName("page139");
    // Without a container the page falls back to 915 by 605.
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look.childBk);
    TranslateWindow(this);
    picture_->setObjectName("helpPicture");
    const QPixmap pixmap = LoadSkinPixmap(path_);
    // An unreadable picture is logged, but the empty pixmap is still handed to the window.
    if (pixmap.isNull()) {
        LOG_ERROR("help picture %s cannot be read", path_.toLocal8Bit().constData());
    }
    picture_->SetBitmap(pixmap);
    picture_->SetDescription(Tr("Install Help"));
    // A window no larger than the picture leaves no empty grey band beside it; a larger picture
    // (another skin) scrolls.
    QSize area = size() - QSize(2 * kPictureMargin, 2 * kPictureMargin);
    // With the 915 by 605 fallback, the area is 905 by 595; an 800 by 1200 picture bounds it to
    // 800 by 595, so only the height scrolls. A null pixmap leaves the full area.
    if (!pixmap.isNull()) {
        area = area.boundedTo(pixmap.deviceIndependentSize().toSize());
    }
    picture_->setGeometry(QRect(QPoint(kPictureMargin, kPictureMargin), area));
    picture_->show();
}

} // namespace cpe
