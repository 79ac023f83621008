/*
 * Builds a page that shows only its translated title on the look's child background, named
 * "page<id>" so it can be found by object name.
 */
#include "pages/standin/CStandInPage.h"

#include "pages/common/dialog_parts.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

namespace cpe {

CStandInPage::CStandInPage(const ShellLook& look, int pageId, const char* titleKey, CChildDlg* container)
    : CTDialog(container, Qt::Widget), pageId_(pageId) {
    setObjectName(QString("page%1").arg(pageId));
    // Without a container the page takes 915 by 605.
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look.childBk);
    AddPageTitle(look, titleKey, this);
    TranslateWindow(this);
}

void CStandInPage::ShowPage(int page) {
    (void)page;
}

void CStandInPage::RefreshList() {}

} // namespace cpe
