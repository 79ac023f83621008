#include "pages/common/tab_view_parts.h"

#include <QPalette>
#include <QWidget>

namespace cpe {

void PrepareTabBody(const ShellLook& look, QWidget* tab, const char* objectName) {
    tab->setObjectName(objectName);
    tab->setAutoFillBackground(true);
    QPalette pal = tab->palette();
    pal.setColor(QPalette::Window, look.childBk);
    tab->setPalette(pal);
}

void ShowRefusal(IOperatorMessages& messages, const TabRefusal& refusal, QWidget* focus) {
    messages.ShowMessage(refusal.text, refusal.icon, refusal.applicationCaption);
    if (focus && refusal.focus != TabRefusal::kNoFocus) {
        focus->setFocus();
    }
}

} // namespace cpe
