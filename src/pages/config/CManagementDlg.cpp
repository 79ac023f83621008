/*
 * Sets up the management page over ManagementPageForm and opens a device's configuration dialog
 * when a row's cell is clicked. The form decides which clicks yield a record, and it is told once
 * the dialog has closed.
 */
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
    // A missing skin file gives a null pixmap, which is returned unmasked and unscaled.
    if (picture.isNull()) {
        return picture;
    }
    // White pixels become transparent first; scaling to 50×16 ignores the aspect ratio, so the
    // picture fills the cell exactly.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return picture.scaled(kOperateSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CManagementDlg::CManagementDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : OperateListPage(look, std::move(services), container, "page134") {
    // form_ is built in the body, after the OperateListPage base has set up services_, host_ and
    // timers_, and before BuildPanel runs.
    form_ = std::make_unique<ManagementPageForm>(*services_.store, *services_.link, *host_, *timers_);
    DeviceListPanel::Look panelLook;
    panelLook.title = CPE_TR("Device management");
    panelLook.picture = OperatePicture(look_);
    BuildPanel(panelLook, ManagementPageForm::kPageId, container);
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
