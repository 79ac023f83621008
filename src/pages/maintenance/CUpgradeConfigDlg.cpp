/*
 * Runs the modal upgrade dialog around CUpgradeConfigForm, which holds all of the run's state.
 * Each handler (scan, upgrade, timer tick, file-server change) first passes the event to the form.
 * SyncView then repaints every control from the form, and CloseWhenDone reads the form's outcome.
 * An Ok outcome switches the dialog to showing each device's result and, if a NextDevices callback
 * was set, offers the next selection. A Cancel outcome rejects. Once results show, closing accepts
 * instead of rejecting, so only an unfinished run goes through the form's Close.
 */
#include "pages/maintenance/CUpgradeConfigDlg.h"

#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/skin_assets.h"
#include "shell/window/translate_window.h"
#include "store/vocabulary.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>

namespace cpe {
namespace {

// Column indices serve both the width table and the item lookups in SyncView; kDeviceColumns is
// their count.
enum DeviceColumn { kIpColumn, kMacColumn, kStatusColumn, kTransferColumn, kResultColumn, kDeviceColumns };
// Together narrower than the table, so no scroll bar appears under the five columns.
constexpr int kDeviceColumnWidths[kDeviceColumns] = {100, 126, 96, 60, 110};
// kInner leaves a 20 px margin on each side: 540 - 40 = 500, against column widths that sum to
// 492.
constexpr int kWidth = 540;
constexpr int kInner = kWidth - 40;

// The file dialog's filter in its "text|patterns|...||" form, as Qt's "text (patterns);;..." list.
QString QtFilter(const QString& pairs) {
    // SkipEmptyParts drops the empty pieces that the trailing "||" makes. Parts are then read in
    // text/pattern pairs, and an unpaired last text is dropped. For example, "Files
    // (*.bin)|*.bin|All files (*.*)|*.*||" gives "Files (*.bin);;All files (*.*)", while
    // "Bin|*.bin" gives "Bin (*.bin)".
    const QStringList parts = pairs.split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
    }
    return filters.join(";;");
}

// Empty while the device has no transfer, and a failure outranks any progress.
QString TransferText(const std::optional<FileTransfer>& transfer) {
    if (!transfer) {
        return {};
    }
    if (transfer->failed) {
        return Qs(TranslateText(CPE_TR("Transfer failed")));
    }
    // Integer percent of bytes sent, truncated: 512 of 2048 gives 25. A zero size skips the
    // division and shows 100 once done, else 0.
    const std::uint64_t percent =
        transfer->size == 0 ? (transfer->done ? 100 : 0) : transfer->sent * 100 / transfer->size;
    return QString("%1%").arg(percent);
}

} // namespace

CUpgradeConfigDlg::CUpgradeConfigDlg(const ShellLook& look, const PageServices& services,
                                     IDeviceStatusStore& status, IOperatorMessages& messages,
                                     IFileServer& server, std::vector<SelectionRecord> selection,
                                     QWidget* parent)
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), services_(services) {
    setObjectName("CUpgradeConfigDlg");
    setModal(true);
    resize(kWidth, 400);
    // The timers must exist before the form, which is handed *timers_; each timer id comes back
    // through OnTimer.
    timers_ = std::make_unique<PageTimerSet>([this](int id) { OnTimer(id); }, this);
    form_ = std::make_unique<CUpgradeConfigForm>(std::move(selection), *services.link, status, messages,
                                                 *timers_, server);
    close_ = DecorateDialog(look, CPE_TR("Device upgrade"), this);
    connect(close_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::reject);

    MakeDialogLabel(look, CPE_TR("Type"), QRect(20, 52, 90, 26), this);
    models_ = new QComboBox(this);
    models_->setObjectName("combo1013");
    models_->setGeometry(116, 52, 220, 26);
    // Combo rows follow the form's model order, so a combo index can be passed straight to
    // SetModelIndex.
    for (const UpgradeModel& model : form_->models()) {
        models_->addItem(Qs(model.text), model.type);
    }
    connect(models_, &QComboBox::currentIndexChanged, this,
            [this](int index) { form_->SetModelIndex(index); });

    MakeDialogLabel(look, CPE_TR("ChooseFile"), QRect(20, 88, 90, 26), this);
    path_ = new QLineEdit(this);
    path_->setObjectName("edit1009");
    path_->setReadOnly(true);
    // The path edit spans x 116 to 420, ending 10 px before the Scan button at 430.
    path_->setGeometry(116, 88, kInner - 196, 26);
    scan_ = MakeDialogButton(look, CPE_TR("Scan"), QRect(kWidth - 110, 88, 90, 26), this);
    connect(scan_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::OnScan);

    phase_ = new QLabel(this);
    phase_->setObjectName("label1026");
    phase_->setGeometry(20, 126, kInner, 22);
    progress_ = new QProgressBar(this);
    progress_->setStyleSheet(kProgressBarStyle);
    progress_->setObjectName("progress1091");
    progress_->setGeometry(20, 150, kInner, 16);
    progress_->setTextVisible(false);

    // Rows are fixed here from the form's device count. SyncView indexes f.devices() by row, so
    // that list must not get shorter while the dialog lives.
    devices_ = new QTableWidget(static_cast<int>(form_->devices().size()), kDeviceColumns, this);
    devices_->setObjectName("devices");
    devices_->setGeometry(20, 176, kInner, 164);
    devices_->setHorizontalHeaderLabels({Qs(TranslateText("IP")), Qs(TranslateText("MAC")),
                                         Qs(TranslateText("Status")), Qs(TranslateText(CPE_TR("Transfer"))),
                                         Qs(TranslateText(CPE_TR("Result")))});
    devices_->verticalHeader()->hide();
    devices_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    devices_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int column = 0; column < kDeviceColumns; ++column) {
        devices_->setColumnWidth(column, kDeviceColumnWidths[column]);
    }
    devices_->horizontalHeader()->setStretchLastSection(true);
    // Every cell gets an item now so that SyncView can call item()->setText without checking for
    // null.
    for (int row = 0; row < devices_->rowCount(); ++row) {
        for (int column = 0; column < kDeviceColumns; ++column) {
            devices_->setItem(row, column, new QTableWidgetItem);
        }
    }

    // Upgrade and "Upgrade the next ten" sit at the same height. SyncView shows Upgrade only while
    // choosing, and ShowResults shows the other only when there is a next selection.
    upgrade_ = MakeDialogButton(look, CPE_TR("Upgrade"), QRect((kWidth - 90) / 2, 352, 90, 30), this);
    connect(upgrade_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::OnUpgrade);
    next_ =
        MakeDialogButton(look, CPE_TR("Upgrade the next ten"), QRect((kWidth - 180) / 2, 352, 180, 30), this);
    next_->setObjectName("nextTen");
    next_->hide();
    connect(next_, &QAbstractButton::clicked, this, &CUpgradeConfigDlg::OnNext);
    TranslateWindow(this);
    // Sets the initial enabled and visible states, since nothing has ticked yet.
    SyncView();
}

void CUpgradeConfigDlg::OnScan() {
    const QString file =
        services_.OpenFile(this, Qs(TranslateText("ChooseFile")),
                           QtFilter(Qs(TranslateText(CPE_TR("Files (*.bin)|*.bin|All files (*.*)|*.*||")))));
    // An empty name means the file dialog was cancelled, and the form keeps its earlier path.
    if (file.isEmpty()) {
        return;
    }
    form_->SetFile(file.toStdString());
    SyncView();
}

void CUpgradeConfigDlg::OnUpgrade() {
    // The combo's index is pushed again because the initial item never emits currentIndexChanged,
    // so the form could otherwise start with a model the combo does not show.
    form_->SetModelIndex(models_->currentIndex());
    form_->Start();
    SyncView();
    CloseWhenDone();
}

// Timer ticks and server changes take the same path as a start: form, view, then outcome check.
void CUpgradeConfigDlg::OnTimer(int id) {
    form_->OnTimer(id);
    SyncView();
    CloseWhenDone();
}

void CUpgradeConfigDlg::OnServerChanged() {
    form_->OnServerChanged();
    SyncView();
    CloseWhenDone();
}

// Skips the file dialog and starts the run at once with the given file.
void CUpgradeConfigDlg::StartWith(const std::string& path) {
    form_->SetFile(path);
    OnUpgrade();
}

void CUpgradeConfigDlg::OnNext() {
    // Ignored until results show and a next selection exists. nextChosen_ tells the caller, after
    // the dialog returns accepted, that another run was asked for.
    if (!showsResults_ || nextSelection_.empty()) {
        return;
    }
    nextChosen_ = true;
    accept();
}

void CUpgradeConfigDlg::reject() {
    if (showsResults_) {
        accept(); // the run ended as it should; closing only dismisses its results
        return;
    }
    form_->Close();
    QDialog::reject();
}

// The next selection is computed once, from the finished form; without a callback it stays empty
// and the button stays hidden.
void CUpgradeConfigDlg::ShowResults() {
    showsResults_ = true;
    if (nextDevices_) {
        nextSelection_ = nextDevices_(*form_);
    }
    next_->setVisible(!nextSelection_.empty());
    SyncView();
}

void CUpgradeConfigDlg::CloseWhenDone() {
    switch (form_->outcome()) {
    case CUpgradeConfigForm::Outcome::Ok:
        // The guard keeps every later tick from recomputing the next selection.
        if (!showsResults_) {
            ShowResults();
        }
        break;
    case CUpgradeConfigForm::Outcome::Cancel:
        // Calls the base reject directly, so the override's form_->Close() is not run again for a
        // form that already ended itself.
        QDialog::reject();
        break;
    case CUpgradeConfigForm::Outcome::Open:
        break;
    }
}

// While choosing, only the model, file and Upgrade controls are live. The status column stays
// blank, and results appear only once ShowResults has run.
void CUpgradeConfigDlg::SyncView() {
    const CUpgradeConfigForm& f = *form_;
    const bool choosing = f.phase() == CUpgradeConfigForm::Phase::Choosing;
    path_->setText(Qs(f.path()));
    models_->setEnabled(choosing);
    scan_->setEnabled(choosing);
    upgrade_->setVisible(choosing);
    phase_->setVisible(!choosing);
    progress_->setVisible(!choosing);
    phase_->setText(Qs(TranslateText(f.phaseLabel())));
    progress_->setRange(0, f.progressMax());
    progress_->setValue(f.progressValue());
    for (int row = 0; row < devices_->rowCount(); ++row) {
        const CUpgradeConfigForm::DeviceState& device = f.devices()[static_cast<std::size_t>(row)];
        devices_->item(row, kIpColumn)->setText(Qs(device.entry.ip));
        devices_->item(row, kMacColumn)->setText(Qs(device.entry.mac));
        devices_->item(row, kStatusColumn)
            ->setText(choosing ? QString() : Qs(GetApStatusText(device.status)));
        devices_->item(row, kTransferColumn)->setText(TransferText(device.transfer));
        devices_->item(row, kResultColumn)
            ->setText(showsResults_ ? Qs(TranslateText(f.ResultText(device))) : QString());
    }
}

} // namespace cpe
