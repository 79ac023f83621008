/*
 * Provides the shared view for the reboot, restore and upgrade pages. It has an action button, the
 * device list panel over the form's list, and a wait dialog that runs after an accepted action.
 * The page owns its timers and a MaintenancePageForm that holds the behaviour. Every handler
 * passes the event to the form and then calls SyncView so the panel redraws. Missing message or
 * status services are replaced by a local message box and by a store that knows no device.
 */
#include "pages/maintenance/CMaintenancePageDlg.h"

#include "lang/language.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/CWaitDlg.h"
#include "shell/window/translate_window.h"

#include <QScrollBar>
#include <QTableView>

namespace cpe {
namespace {

// Without a store for status reads no device counts as bridged or known.
class NoDeviceStatus final : public IDeviceStatusStore {
public:
    // Every query answers no, or status 0, for any address.
    bool IsApBridged(const std::string&) override { return false; }
    int GetApStatus(const std::string&) override { return 0; }
    bool ResetApUpgradeFail(const std::string&) override { return false; }
    bool IsApWaitingUpgrade(const std::string&) override { return false; }
};

} // namespace

IDeviceStatusStore& StatusOf(const PageServices& services) {
    // A single function-local instance serves every page whose services carry no store.
    static NoDeviceStatus none;
    return services.status ? *services.status : none;
}

namespace {

constexpr int kActionWidth = 110;
constexpr int kActionHeight = 30;

} // namespace

CMaintenancePageDlg::CMaintenancePageDlg(const MaintenanceOperation& operation, const ShellLook& look,
                                         PageServices services, CChildDlg* container)
    : CTDialog(container, Qt::Widget), look_(look), services_(std::move(services)) {
    setObjectName(QString("page%1").arg(operation.pageId));
    resize(container ? container->size() : QSize(915, 605));
    SetFillColor(look_.childBk);
    // A local message box is made only when the services lack one; messages() picks whichever
    // exists.
    if (!services_.messages) {
        ownMessages_ = std::make_unique<OperatorMessageBox>(this);
    }
    // The timers come first because the form is built on *timers_; each tick goes to OnTimer.
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    // services_.store and services_.link are dereferenced here, so both must be set.
    form_ = std::make_unique<MaintenancePageForm>(operation, *services_.store, *services_.link,
                                                  StatusOf(services_), messages(), *timers_);

    action_ = new CTButtonPicture(this);
    action_->setObjectName("button1001");
    const QString image = look_.Skin("btn_config.bmp");
    action_->SetImages(image, image, image, image);
    action_->SetFont(look_.fontName, look_.buttonFontHeight, look_.buttonFontWeight);
    action_->SetTextColors(look_.buttonFontColor, QColor(255, 255, 255), QColor(153, 153, 153));
    action_->SetText(Tr(operation.action));
    action_->setGeometry(DeviceListPanel::kMargin, DeviceListPanel::kButtonRowTop, kActionWidth,
                         kActionHeight);
    connect(action_, &QAbstractButton::clicked, this, &CMaintenancePageDlg::OnActionClicked);

    DeviceListPanel::Look panelLook;
    panelLook.title = operation.title;
    panelLook.services = &services_;
    panelLook.statusInOnlineColour = true;
    panel_ = new DeviceListPanel(look_, form_->list(), operation.pageId, container, panelLook, this);
    connect(panel_, &DeviceListPanel::listChanged, this, &CMaintenancePageDlg::SyncView);
    connect(panel_, &DeviceListPanel::cellClicked, this, &CMaintenancePageDlg::OnCellClicked);
    TranslateWindow(this);
    SyncView();
}

CMaintenancePageDlg::~CMaintenancePageDlg() {
    // The grid reads the form until it is gone; the worker stops while the timers exist.
    grid()->setModel(nullptr);
    delete panel_;
    panel_ = nullptr;
    form_.reset();
}

void CMaintenancePageDlg::SyncView() {
    panel_->Sync();
}

void CMaintenancePageDlg::ShowPage(int page) {
    form_->list().RefreshPage(page);
    SyncView();
}

void CMaintenancePageDlg::RefreshList() {
    form_->list().RefreshCurrentPage();
    SyncView();
}

void CMaintenancePageDlg::OnCellClicked(const QModelIndex& index) {
    // Invalid indexes and columns past the form's column list are ignored.
    if (!index.isValid() || index.column() >= static_cast<int>(form_->list().columns().size())) {
        return;
    }
    // Only a Check column reacts to a click; other cells do nothing.
    if (form_->list().columns()[static_cast<std::size_t>(index.column())].kind == CellKind::Check) {
        form_->list().OnCheckClicked(index.row());
        SyncView();
    }
}

void CMaintenancePageDlg::OnActionClicked() {
    // When the form refuses the action, the view stays as it is and no dialog opens.
    if (!form_->OnActionClicked()) {
        return;
    }
    SyncView();
    // The page is narrower than its columns; the operator watches the Status column now.
    QScrollBar* across = grid()->horizontalScrollBar();
    across->setValue(across->maximum());
    // Virtual, so a subclass can run its own dialog; the form is told the wait ended only after it
    // returns.
    RunOperationDialog();
    form_->OnWaitEnded();
    SyncView();
}

void CMaintenancePageDlg::RunOperationDialog() {
    CWaitDlg wait(look_, services_.link, MaintenancePageForm::kWaitSeconds, true, form_->operation().searches,
                  this);
    // wait is a local, so wait_ is non-null only while RunDialog is running it.
    wait_ = &wait;
    wait.SetProgressText([this] { return QString::fromStdString(form_->WaitProgressText()); });
    services_.RunDialog(wait);
    wait_ = nullptr;
}

IOperatorMessages& CMaintenancePageDlg::messages() {
    // One of the two is always present, since the constructor makes ownMessages_ whenever services
    // lack messages.
    return services_.messages ? *services_.messages : *ownMessages_;
}

void CMaintenancePageDlg::OnTimer(int id) {
    form_->OnTimer(id);
    SyncView();
}

} // namespace cpe
