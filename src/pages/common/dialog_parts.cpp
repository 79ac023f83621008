/*
 * Builds the common pieces of pages and batch dialogs from the shell look. These are a page title
 * with an accent line, translated labels, skinned picture buttons, and a dialog's title band with
 * its close button. Each widget is made as a child of the given parent, which then owns it.
 */
#include "pages/common/dialog_parts.h"

#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTDialog.h"

#include <QLabel>

namespace cpe {

QLabel* AddPageTitle(const ShellLook& look, const char* key, QWidget* page) {
    const QColor titleColour(45, 55, 72);
    constexpr int kLeft = 24;
    // The text is translated here, and the cpeKeepText property marks it as already translated.
    auto* label = new QLabel(Tr(key), page);
    label->setObjectName("pageTitle");
    label->setProperty("cpeKeepText", true); // already translated
    QFont font = look.StaticFont();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QString("color: %1").arg(titleColour.name()));
    // The title is 30 pixels high from y = 14, so its bottom is at 44. The accent line sits at 48,
    // 32 pixels wide and 3 high, and starts at the same left edge as the title.
    label->setGeometry(kLeft, 14, 600, 30);
    auto* underline = new QLabel(page);
    underline->setObjectName("pageTitleLine");
    underline->setStyleSheet(QString("background: %1").arg(look.gridTitleTextColor.name()));
    underline->setGeometry(kLeft, 48, 32, 3);
    return label;
}

QLabel* MakeDialogLabel(const ShellLook& look, const char* key, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(Tr(key), parent);
    label->setFont(look.StaticFont());
    label->setGeometry(geometry);
    return label;
}

CTButtonPicture* MakeDialogButton(const ShellLook& look, const char* key, const QRect& geometry,
                                  QWidget* parent, const char* image) {
    auto* b = new CTButtonPicture(parent);
    const QString path = look.Skin(image);
    // The same picture is used for all four button states; only the text colour changes.
    b->SetImages(path, path, path, path);
    b->SetFont(look.fontName, look.buttonFontHeight, look.buttonFontWeight);
    const QColor disabledText(90, 90, 90); // on the faded picture
    // Normal text uses the look's button colour and the second state uses white. Disabled text is
    // dark grey, so it can be read on the faded picture.
    b->SetTextColors(look.buttonFontColor, QColor(255, 255, 255), disabledText);
    b->SetText(Tr(key));
    b->setGeometry(geometry);
    return b;
}

CTButtonPicture* DecorateDialog(const ShellLook& look, const char* titleKey, QWidget* dialog) {
    // Only a CTDialog gets the white fill, the skinned frame and dragging. The band, title and
    // close button are added to any widget.
    if (auto* d = qobject_cast<CTDialog*>(dialog)) {
        d->SetFillColor(QColor(255, 255, 255));
        d->MakeSkinnedDialog(look.lineColor); // Escape works like the close button
        d->SetDrag(true);
    }
    auto* band = new QLabel(dialog);
    // The band, title and close button are placed from dialog->width() as it is now, so the dialog
    // must have its final size before this call.
    band->setGeometry(1, 1, dialog->width() - 2, 35); // inside the frame
    band->setStyleSheet("background: rgb(242,242,242)");
    auto* title = MakeDialogLabel(look, titleKey, QRect(16, 0, dialog->width() - 60, 36), dialog);
    title->setObjectName("title");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* close = new CTButtonPicture(dialog);
    close->setObjectName("closeButton");
    const QString path = look.Skin("close_config.bmp");
    close->SetImages(path, path, path, path);
    close->SetDescription(Tr("Close"));
    // The close button sits 32 pixels from the right edge and 8 from the top, and is 20 by 20. It
    // is returned without a connection, so the caller must connect its click.
    close->setGeometry(dialog->width() - 32, 8, 20, 20);
    return close;
}

} // namespace cpe
