/*
 * Builds the status page's view over StatusPageForm. The constructor creates the messages
 * fallback, the container host, the timer set and the form, then lays out the button row, the
 * search animation, the shared device list panel and the no-device label. Each handler passes its
 * event to the form, then calls SyncView, which copies the form's captions, enabled state,
 * animation flag and no-device reason back into the controls. The Set IP, switch and ScanMac
 * buttons open modal dialogs through services_.RunDialog, handing them the form's workers, queues
 * and outcome. Buttons are kept in buttons_ by numeric id so SyncView and callers can reach them.
 */
#include "pages/status/CStatusDlg.h"

#include "lang/language.h"
#include "pages/common/dialog_parts.h"
#include "pages/status/CBridgeSetMultiDlg.h"
#include "pages/status/CIpsetMutilDlg.h"
#include "pages/status/CTdmaxenSetMultiDlg.h"
#include "pages/status/ScanMacDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/window/CChildDlg.h"

#include <QLabel>
#include <QMovie>
#include <QTableView>

namespace cpe {
namespace {

// Image 0 of the web-button strip (50 x 16 pixels), white as the mask colour.
QPixmap WebButtonPicture(const ShellLook& look) {
    QImage strip(look.Skin("bt_url.bmp"));
    if (strip.isNull()) {
        return {};
    }
    // The copy is clamped to the strip's own size, so a strip narrower than 50 or shorter than 16
    // pixels gives a smaller picture instead of reaching past its edge.
    QPixmap picture =
        QPixmap::fromImage(strip.copy(0, 0, std::min(50, strip.width()), std::min(16, strip.height())));
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return picture;
}

} // namespace

CStatusDlg::CStatusDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : CTDialog(container, Qt::Widget), look_(look), services_(std::move(services)), container_(container) {
    setObjectName("page133");
    // The page takes its container's size when there is one; otherwise it starts at 915 x 605.
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look_.childBk);
    // Without injected messages the page owns an OperatorMessageBox; messages() chooses between
    // the two, so this box must exist before the form below takes messages().
    if (!services_.messages) {
        ownMessages_ = std::make_unique<OperatorMessageBox>(this);
    }
    // The host and timers are made before the form because the form is given references to both;
    // the timer callback routes each id through OnTimer so the view is resynced after every tick.
    host_ = std::make_unique<ContainerHost>(container);
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    form_ = std::make_unique<StatusPageForm>(*services_.store, *services_.link, messages(), *host_, *timers_);
    form_->SetNoDeviceDiagnosis(services_.diagnoseNoDevice);
    // BuildControls needs form_ for the list the panel shows, so it runs after the form exists;
    // SyncView then sets the first captions and visibility.
    BuildControls();
    SyncView();
}

CStatusDlg::~CStatusDlg() {
    // The grid reads the form until it is gone; the form's workers stop while the timers exist.
    grid()->setModel(nullptr);
    // The panel is deleted here rather than left to QObject child cleanup, so it is gone before
    // form_, whose list it was built on.
    delete panel_;
    panel_ = nullptr;
    form_.reset();
}

IOperatorMessages& CStatusDlg::messages() {
    // The constructor makes ownMessages_ whenever services_.messages is null, so one of the two
    // always exists.
    return services_.messages ? *services_.messages : *ownMessages_;
}

CTButtonPicture* CStatusDlg::MakeButton(int id, const char* text, const char* image, const QRect& geometry) {
    auto* b = MakeDialogButton(look_, text, geometry, this, image);
    b->setObjectName(QString("button%1").arg(id));
    // A second call with the same id replaces the map entry; the earlier widget stays alive as a
    // child of the page.
    buttons_[id] = b;
    return b;
}

CTButtonPicture* CStatusDlg::button(int id) const {
    auto it = buttons_.find(id);
    // Returns null for an id never registered, so SyncView relies on 1003 and 1001 having been
    // made in BuildControls.
    return it == buttons_.end() ? nullptr : it->second;
}

void CStatusDlg::BuildControls() {
    int x = DeviceListPanel::kMargin;
    // Lays buttons left to right on the panel's button row: each call returns a 30-pixel-high rect
    // at x and moves x past it plus an 8-pixel gap, e.g. from margin m, Search covers m to m+96
    // and Set IP starts at m+104.
    auto next = [&x](int w) {
        const QRect r(x, DeviceListPanel::kButtonRowTop, w, 30);
        x += w + 8;
        return r;
    };
    connect(MakeButton(1003, CPE_TR("Search"), "btn_search.bmp", next(96)), &QAbstractButton::clicked, this,
            &CStatusDlg::OnSearchClicked);
    connect(MakeButton(1004, CPE_TR("Set IP"), "btn_config.bmp", next(96)), &QAbstractButton::clicked, this,
            &CStatusDlg::OnSetIpClicked);
    connect(MakeButton(1005, CPE_TR("Set Bridge"), "btn_config.bmp", next(120)), &QAbstractButton::clicked,
            this, [this] { OnSwitchClicked(SwitchKind::TransparentBridge); });
    connect(MakeButton(1006, CPE_TR("AIRSLOT"), "btn_config.bmp", next(96)), &QAbstractButton::clicked, this,
            [this] { OnSwitchClicked(SwitchKind::Airslot); });
    connect(MakeButton(1001, CPE_TR("ScanMac"), "btn_search.bmp", next(96)), &QAbstractButton::clicked, this,
            &CStatusDlg::OnScanMacClicked);

    animation_ = new QLabel(this);
    animation_->setObjectName("searchAnimation");
    // The animation sits just right of the last button, since x already points past it.
    animation_->setGeometry(x, DeviceListPanel::kButtonRowTop, 30, 30);
    // The movie is owned by the label; SyncView starts and stops it with the form's animation
    // flag.
    auto* movie = new QMovie(look_.Skin("wait_search.gif"), {}, animation_);
    animation_->setMovie(movie);
    animation_->hide();

    DeviceListPanel::Look panelLook;
    panelLook.title = CPE_TR("Device status");
    panelLook.picture = WebButtonPicture(look_);
    panelLook.editableNames = true;
    panelLook.services = &services_;
    panel_ = new DeviceListPanel(look_, form_->list(), StatusPageForm::kPageId, container_, panelLook, this);
    // The panel's refresh button is entered as id 1074 so button() reaches it like the others.
    buttons_[1074] = panel_->refreshButton();
    connect(panel_, &DeviceListPanel::listChanged, this, &CStatusDlg::SyncView);
    // BuildNoDeviceReason reads the online label and pager geometry, so it must follow the panel's
    // creation.
    BuildNoDeviceReason();
    connect(panel_, &DeviceListPanel::cellClicked, this, &CStatusDlg::OnCellClicked);
    // A rename takes effect only when the form agrees to begin it for that row; EndRename fills
    // shown with the name to display, which then replaces the cell text.
    panel_->model()->SetNameEdited([this](int row, const QString& name) {
        std::string shown;
        if (form_->BeginRename(row)) {
            form_->EndRename(row, name.toStdString(), shown);
            form_->list().SetText(row, DeviceField::Name, shown);
        }
    });
}

// Why the last search found nothing: beside the online count, where the pager would be (there is
// no page to choose when nothing was found). The fix is in the tooltip.
void CStatusDlg::BuildNoDeviceReason() {
    QLabel* online = panel_->onlineLabel();
    const int left = panel_->pager()->geometry().left();
    noDeviceReason_ = new QLabel(online->parentWidget());
    noDeviceReason_->setObjectName("noDeviceReason");
    noDeviceReason_->setFont(look_.StaticFont());
    noDeviceReason_->setStyleSheet(QString("color: %1").arg(look_.textDownColor.name()));
    noDeviceReason_->setWordWrap(true);
    noDeviceReason_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label spans from the pager's left edge to 8 pixels before the online label and starts 8
    // pixels above it, 40 pixels high so wrapped lines fit; e.g. pager left 400 and online label
    // left 700 give a width of 292.
    noDeviceReason_->setGeometry(left, online->geometry().top() - 8, online->geometry().left() - 8 - left,
                                 40);
    noDeviceReason_->hide();
}

void CStatusDlg::SyncView() {
    panel_->Sync();
    panel_->SetControlsEnabled(form_->controlsEnabled());
    button(1003)->SetText(Tr(form_->searchButtonText()));
    button(1001)->SetText(Tr(form_->scanButtonText()));
    animation_->setVisible(form_->animationVisible());
    const QString reason = QString::fromStdString(form_->noDeviceReason());
    // Only the first line of the reason follows the translated prefix; the whole text goes to the
    // tooltips of both labels.
    const QString what = reason.section('\n', 0, 0);
    noDeviceReason_->setText(reason.isEmpty() ? QString() : Tr("No device found:") + " " + what);
    noDeviceReason_->setToolTip(reason);
    // An empty reason hides the label and shows the pager again, so the two never appear together.
    noDeviceReason_->setVisible(!reason.isEmpty());
    panel_->pager()->setVisible(reason.isEmpty());
    onlineLabel()->setToolTip(reason);
    if (animation_->movie()) {
        // The movie runs only while the form asks for the animation and is stopped otherwise.
        form_->animationVisible() ? animation_->movie()->start() : animation_->movie()->stop();
    }
}

void CStatusDlg::ShowPage(int page) {
    form_->list().RefreshPage(page);
    SyncView();
}

void CStatusDlg::RefreshList() {
    form_->list().RefreshCurrentPage();
    SyncView();
}

void CStatusDlg::OnTimer(int id) {
    // The form handles the tick first; the resync after it shows whatever state the timer changed.
    form_->OnTimer(id);
    SyncView();
}

void CStatusDlg::OnSearchClicked() {
    form_->OnSearchClicked();
    SyncView();
}

void CStatusDlg::OnScanMacClicked() {
    // The form decides whether the click opens the dialog; a MAC scan starts only when the dialog
    // was accepted and gave bytes. SyncView runs in every case, since the click itself may change
    // the form's state.
    if (form_->OnScanMacClicked()) {
        ScanMacDlg dialog(look_, messages(), this);
        if (services_.RunDialog(dialog) == QDialog::Accepted && dialog.mac()) {
            form_->StartMacScan(*dialog.mac());
        }
    }
    SyncView();
}

void CStatusDlg::OnSetIpClicked() {
    auto request = form_->PrepareSetIp();
    // When the form gives no request, nothing opens. The dialog takes the queue by move and
    // reports into the form's outcome; its result is not read here.
    if (!request) {
        return;
    }
    CIpsetMutilDlg dialog(look_, *services_.link, messages(), form_->ipWorker(), std::move(request->queue),
                          request->addressing, this, &form_->outcome());
    services_.RunDialog(dialog);
}

void CStatusDlg::OnSwitchClicked(SwitchKind kind) {
    auto request = form_->PrepareSwitch(kind);
    if (!request) {
        return;
    }
    // The switch form lives on the stack for the dialog's lifetime; its callback arms the page's
    // refresh through the form, and the kind picks which dialog shows it.
    SwitchSetForm switchForm(
        kind, *services_.link, form_->switchWorker(kind), std::move(request->queue), request->initialValue,
        [this] { form_->ArmRefresh(); }, &form_->outcome());
    if (kind == SwitchKind::TransparentBridge) {
        CBridgeSetMultiDlg dialog(look_, switchForm, this);
        services_.RunDialog(dialog);
    } else {
        CTdmaxenSetMultiDlg dialog(look_, switchForm, this);
        services_.RunDialog(dialog);
    }
}

void CStatusDlg::OnCellClicked(const QModelIndex& index) {
    // Invalid indexes are ignored. Check cells toggle through the list and emit dataChanged for
    // the check role so the grid repaints that cell; editable cells open the editor; picture cells
    // open the row's web link when the form has one.
    if (!index.isValid()) {
        return;
    }
    const ListColumn& column = form_->list().columns()[static_cast<std::size_t>(index.column())];
    if (column.kind == CellKind::Check) {
        form_->list().OnCheckClicked(index.row());
        emit model()->dataChanged(index, index, {Qt::CheckStateRole});
    } else if (model()->flags(index) & Qt::ItemIsEditable) {
        grid()->edit(index);
    } else if (column.kind == CellKind::Picture) {
        if (auto link = form_->WebLink(index.row())) {
            services_.OpenUrl(QUrl(QString::fromStdString(*link)));
        }
    }
}

void CStatusDlg::OnHeaderClicked(int column) {
    // The list handles the header click; SyncView then refreshes the panel and controls.
    form_->list().OnHeaderClicked(column);
    SyncView();
}

} // namespace cpe
