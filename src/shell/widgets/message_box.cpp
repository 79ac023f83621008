/*
 * Restyles a message box with a stylesheet of accent buttons and a focus border, removes the
 * button icons, and gives the four standard buttons texts from the language pack.
 */
#include "shell/widgets/message_box.h"

#include "lang/language.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace cpe {
namespace {

// The pack's key for each standard button the console uses.
const char* ButtonKey(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return CPE_TR("Ok");
    case QMessageBox::Cancel:
        return CPE_TR("Cancel");
    case QMessageBox::Yes:
        return CPE_TR("Yes");
    case QMessageBox::No:
        return CPE_TR("No");
    default:
        // Any other button keeps the text Qt gave it.
        return nullptr;
    }
}

} // namespace

void SkinMessageBox(QMessageBox& box) {
    box.setStyleSheet("QMessageBox { background: white; }"
                      "QPushButton { background: rgb(237,112,32); color: white; border: none;"
                      " border-radius: 4px; padding: 6px 20px; min-width: 64px; }"
                      "QPushButton:hover { background: rgb(214,96,22); }"
                      "QPushButton:focus { outline: none; border: 2px solid rgb(45,55,72); }");
    for (QAbstractButton* button : box.buttons()) {
        button->setIcon({});
        // A custom button maps to no standard button, so its text is left alone.
        if (const char* key = ButtonKey(box.standardButton(button))) {
            button->setText(QString::fromStdString(TranslateText(key)));
        }
    }
}

} // namespace cpe
