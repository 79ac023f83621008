#include "pages/standin/CStandInPage.h"

#include "lang/language.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/dialog_parts.h"
#include "pages/standin/standin_columns.h"
#include "shell/forms/page_ids.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

#include <QTableView>

namespace cpe {
namespace {

const char* PageTitle(int pageId) {
    (void)pageId;
    return CPE_TR("Device bridge");
}

} // namespace

CStandInPage::CStandInPage(const ShellLook& look, int pageId, PageServices services, CChildDlg* container)
    : CTDialog(container, Qt::Widget), pageId_(pageId), services_(std::move(services)) {
    setObjectName(QString("page%1").arg(pageId));
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look.childBk);
    if (HasDeviceList(pageId) && services_.store && services_.link) {
        ListOptions options;
        options.searchedRows = pageId != kPageBridge; // the bridge page lists stored devices only
        list_ = std::make_unique<DeviceListForm>(*services_.store, *services_.link, StandInColumns(pageId),
                                                 options);
        DeviceListPanel::Look panelLook;
        panelLook.title = PageTitle(pageId);
        panel_ = new DeviceListPanel(look, *list_, pageId, container, panelLook, this);
        connect(panel_, &DeviceListPanel::listChanged, panel_, &DeviceListPanel::Sync);
        panel_->Sync();
    } else {
        BuildTitleOnly(look);
    }
    TranslateWindow(this);
}

CStandInPage::~CStandInPage() {
    if (panel_) {
        panel_->grid()->setModel(nullptr);
    }
}

void CStandInPage::BuildTitleOnly(const ShellLook& look) {
    AddPageTitle(look, PageTitle(pageId_), this);
}

void CStandInPage::ShowPage(int page) {
    if (list_) {
        list_->RefreshPage(page);
        panel_->Sync();
    }
}

void CStandInPage::RefreshList() {
    if (list_) {
        list_->RefreshCurrentPage();
        panel_->Sync();
    }
}

} // namespace cpe
