#include "pages/config/CManagementDlg.h"

#include "lang/language.h"
#include "pages/config/CManagementConfigDlg.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

#include <QBitmap>
#include <QTableView>

namespace cpe {
namespace {

constexpr QSize kOperateSize(50, 16);

} // namespace

QPixmap OperatePicture(const ShellLook& look) {
    QPixmap picture(look.Skin("config_btn.bmp"));
    if (picture.isNull()) {
        return picture;
    }
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return picture.scaled(kOperateSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CManagementDlg::CManagementDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : CTDialog(container, Qt::Widget), look_(look), services_(std::move(services)) {
    setObjectName("page134");
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look_.childBk);
    if (!services_.messages) {
        ownMessages_ = std::make_unique<OperatorMessageBox>(this);
    }
    host_ = std::make_unique<ContainerHost>(container);
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    form_ = std::make_unique<ManagementPageForm>(*services_.store, *services_.link, *host_, *timers_);
    DeviceListPanel::Look panelLook;
    panelLook.title = CPE_TR("Device management");
    panelLook.picture = OperatePicture(look_);
    panel_ =
        new DeviceListPanel(look_, form_->list(), ManagementPageForm::kPageId, container, panelLook, this);
    connect(panel_, &DeviceListPanel::listChanged, panel_, &DeviceListPanel::Sync);
    connect(panel_, &DeviceListPanel::cellClicked, this, &CManagementDlg::OnCellClicked);
    form_->list().RefreshCurrentPage();
    panel_->Sync();
    TranslateWindow(this);
}

CManagementDlg::~CManagementDlg() {
    // The grid reads the form until it is gone; the send worker stops while the timers exist.
    panel_->grid()->setModel(nullptr);
    delete panel_;
    panel_ = nullptr;
    form_.reset();
}

IOperatorMessages& CManagementDlg::messages() {
    return services_.messages ? *services_.messages : *ownMessages_;
}

void CManagementDlg::ShowPage(int page) {
    form_->list().RefreshPage(page);
    panel_->Sync();
}

void CManagementDlg::RefreshList() {
    form_->list().RefreshCurrentPage();
    panel_->Sync();
}

void CManagementDlg::OnTimer(int id) {
    form_->OnTimer(id);
    panel_->Sync();
}

void CManagementDlg::OnCellClicked(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    const std::optional<ap_info_stu> record = form_->OnCellClicked(index.row(), index.column());
    if (!record) {
        return;
    }
    {
        CManagementConfigDlg dialog(look_, *record, services_, messages(), *form_, this);
        services_.RunDialog(dialog);
    }
    form_->OnDialogClosed();
}

} // namespace cpe
