/*
 * A three-step dialog that copies chosen setting groups from one device to the ticked devices in
 * the list. The steps are tabs, and the footer buttons move between them. On the choose step the
 * operator picks the groups and the targets. The preview step lists what each device would change.
 * The result step runs CopySettingsForm::Send on a worker thread, and a timer polls the form and
 * redraws the results until it reports sent. At the end the form's notice goes to the device list.
 */
#include "pages/config/CCopySettingsDlg.h"

#include "lang/language.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <tuple>

namespace cpe {
namespace {

// The dialog is 720 by 560. With 16-pixel margins, the page content is 720 - 2 - 32 = 686 pixels
// wide; the 2 pixels are the frame.
constexpr QSize kDialogSize(720, 560);
constexpr int kMargin = 16;
constexpr int kRowHeight = 24;
constexpr int kGroupWidth = 200;

// The tables are read-only, with no selection and no row numbers. The last column stretches to
// fill the width left by the fixed widths set by each step.
QTableWidget* MakeTable(const ShellLook& look, const std::vector<const char*>& headers, const QRect& geometry,
                        QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    QStringList titles;
    for (const char* key : headers) {
        titles << Tr(key);
    }
    table->setHorizontalHeaderLabels(titles);
    table->setGeometry(geometry);
    table->setFont(look.GridFont());
    table->horizontalHeader()->setFont(look.GridTitleFont());
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(false);
    table->setStyleSheet(GridStyle(look));
    return table;
}

QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    // Word wrap is off, so a cell may be cut short; the tooltip shows its full text.
    item->setToolTip(item->text());
    return item;
}

void SetRow(QTableWidget* table, int row, const std::vector<std::string>& texts, const QColor& colour) {
    for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
        QTableWidgetItem* item = Cell(texts[static_cast<std::size_t>(c)]);
        item->setForeground(colour);
        table->setItem(row, c, item);
    }
}

} // namespace

CCopySettingsDlg::CCopySettingsDlg(const ShellLook& look, const ap_info_stu& source,
                                   const PageServices& services, IOperatorMessages& messages,
                                   DeviceListForm& list, QWidget* parent)
    : CTabbedEditorDlg(look, CPE_TR("Copy settings"), kDialogSize, parent, Navigation::kSteps),
      form_(source, list, *services.store, *services.link), list_(list), messages_(messages) {
    setObjectName("CCopySettingsDlg");
    BuildChooseStep();
    BuildPreviewStep();
    BuildResultStep();
    // The buttons start with the choose step's texts; ShowStep resets them on every step change.
    std::tie(back_, next_) = AddFooterButtons(CPE_TR("Cancel"), CPE_TR("Preview"));
    back_->setObjectName("back");
    next_->setObjectName("next");
    connect(back_, &QAbstractButton::clicked, this, &CCopySettingsDlg::OnBack);
    connect(next_, &QAbstractButton::clicked, this, &CCopySettingsDlg::OnNext);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CCopySettingsDlg::OnPoll);
    ShowStep(kChooseStep);
}

CCopySettingsDlg::~CCopySettingsDlg() {
    // Stops the worker before the members go, since its job calls form_.Send on this dialog's
    // form.
    worker_.Stop();
}

QCheckBox* CCopySettingsDlg::groupBox(SettingGroup group) const {
    // Finds the box by the group's index in kGroups; a group that is not listed there gives
    // nullptr.
    for (std::size_t i = 0; i < CopySettingsForm::kGroups.size(); ++i) {
        if (CopySettingsForm::kGroups[i] == group) {
            return groups_[i];
        }
    }
    return nullptr;
}

void CCopySettingsDlg::BuildChooseStep() {
    auto* step = new QWidget;
    step->setObjectName("chooseStep");
    const int width = kDialogSize.width() - 2 - 2 * kMargin;
    auto* from =
        new QLabel(Tr(CPE_TR("Copy from:")) + " " + QString::fromStdString(form_.sourceText()), step);
    from->setObjectName("source");
    from->setProperty("cpeKeepText", true);
    from->setFont(look().StaticFont());
    from->setGeometry(kMargin, 8, width, kRowHeight);
    auto* what =
        MakeDialogLabel(look(), CPE_TR("Settings to copy (addressing and the name are never copied):"),
                        QRect(kMargin, 40, width, kRowHeight), step);
    QFont bold = what->font();
    bold.setBold(true);
    what->setFont(bold);
    for (std::size_t i = 0; i < CopySettingsForm::kGroups.size(); ++i) {
        const SettingGroup group = CopySettingsForm::kGroups[i];
        auto* box = new QCheckBox(Tr(CopySettingsForm::GroupTitle(group)), step);
        box->setObjectName(QString("group%1").arg(i));
        box->setFont(look().StaticFont());
        // The group boxes sit side by side in one row, each in a 200-pixel slot with an 8-pixel
        // gap. For example, group 2 starts at x = 16 + 400 = 416.
        box->setGeometry(kMargin + static_cast<int>(i) * kGroupWidth, 68, kGroupWidth - 8, kRowHeight);
        box->setChecked(form_.group(group));
        // Each box writes its tick straight into the form, and the box starts from the form's own
        // value.
        connect(box, &QCheckBox::toggled, this, [this, group](bool on) { form_.SetGroup(group, on); });
        groups_[i] = box;
    }
    auto* who = MakeDialogLabel(look(), CPE_TR("Devices that receive them:"),
                                QRect(kMargin, 106, width, kRowHeight), step);
    who->setFont(bold);
    tickAll_ = new QCheckBox(Tr(CPE_TR("Tick all")), step);
    tickAll_->setObjectName("tickAll");
    tickAll_->setFont(look().StaticFont());
    tickAll_->setGeometry(kMargin + width - 120, 106, 120, kRowHeight);
    const int tableTop = 136;
    const int tableHeight = kDialogSize.height() - kTabTop - kFooterHeight - tableTop - 12;
    targets_ =
        MakeTable(look(), {CPE_TR("Location"), CPE_TR("Type"), CPE_TR("IP"), CPE_TR("MAC"), CPE_TR("SSID")},
                  QRect(kMargin, tableTop, width, tableHeight), step);
    targets_->setObjectName("targets");
    const auto& targets = form_.targets();
    targets_->setRowCount(static_cast<int>(targets.size()));
    for (int r = 0; r < static_cast<int>(targets.size()); ++r) {
        const CopySettingsForm::Target& t = targets[static_cast<std::size_t>(r)];
        SetRow(targets_, r, {t.name, t.model, t.ip, t.mac, t.ssid}, look().gridTextColor);
        QTableWidgetItem* tick = targets_->item(r, 0);
        // Only the first cell of each row is checkable, and it holds the target's tick.
        tick->setFlags(tick->flags() | Qt::ItemIsUserCheckable);
        tick->setCheckState(t.ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Widths of the first four columns only; the SSID column takes the rest of the width.
    const int columns[] = {150, 90, 120, 140};
    for (int c = 0; c < 4; ++c) {
        targets_->setColumnWidth(c, columns[c]);
    }
    // Connected after the rows are filled, so the first setCheckState calls do not reach
    // SetTicked. Changes in other columns are ignored.
    connect(targets_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0) {
            form_.SetTicked(item->row(), item->checkState() == Qt::Checked);
        }
    });
    // The form is updated first. Each row's new check state then passes through itemChanged into
    // SetTicked with the same value.
    connect(tickAll_, &QCheckBox::toggled, this, [this](bool on) {
        form_.TickAll(on);
        for (int r = 0; r < targets_->rowCount(); ++r) {
            targets_->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    });
    AddPage(step);
}

void CCopySettingsDlg::BuildPreviewStep() {
    auto* step = new QWidget;
    step->setObjectName("previewStep");
    const int width = kDialogSize.width() - 2 - 2 * kMargin;
    previewLabel_ =
        MakeDialogLabel(look(), CPE_TR("What each ticked device would change; nothing is sent yet."),
                        QRect(kMargin, 8, width, kRowHeight), step);
    const int tableHeight = kDialogSize.height() - kTabTop - kFooterHeight - 40 - 12;
    preview_ = MakeTable(look(), {CPE_TR("Device"), CPE_TR("Setting"), CPE_TR("Now"), CPE_TR("After")},
                         QRect(kMargin, 40, width, tableHeight), step);
    preview_->setObjectName("preview");
    const int columns[] = {190, 110, 150};
    for (int c = 0; c < 3; ++c) {
        preview_->setColumnWidth(c, columns[c]);
    }
    AddPage(step);
}

void CCopySettingsDlg::BuildResultStep() {
    auto* step = new QWidget;
    step->setObjectName("resultStep");
    const int width = kDialogSize.width() - 2 - 2 * kMargin;
    resultLabel_ = new QLabel(step);
    resultLabel_->setObjectName("resultLabel");
    resultLabel_->setProperty("cpeKeepText", true);
    resultLabel_->setFont(look().StaticFont());
    resultLabel_->setGeometry(kMargin, 8, width, kRowHeight);
    const int tableHeight = kDialogSize.height() - kTabTop - kFooterHeight - 40 - 12;
    result_ = MakeTable(look(), {CPE_TR("Device"), CPE_TR("Answered"), CPE_TR("Verified"), CPE_TR("Detail")},
                        QRect(kMargin, 40, width, tableHeight), step);
    result_->setObjectName("result");
    const int columns[] = {190, 90, 90};
    for (int c = 0; c < 3; ++c) {
        result_->setColumnWidth(c, columns[c]);
    }
    AddPage(step);
}

void CCopySettingsDlg::ShowStep(Step step) {
    SelectTab(step);
    // These arrays are indexed by the step, so the steps must be 0, 1 and 2 in the order choose,
    // preview, result.
    const char* backKeys[] = {CPE_TR("Cancel"), CPE_TR("Back"), CPE_TR("Close")};
    const char* nextKeys[] = {CPE_TR("Preview"), CPE_TR("Send"), CPE_TR("Close")};
    back_->SetText(Tr(backKeys[step]));
    next_->SetText(Tr(nextKeys[step]));
    // No way back from the result step. The next button, labelled Close there, is the only way
    // out.
    back_->setVisible(step != kResultStep);
    // On the preview step, Send is enabled only when the form can send.
    next_->setEnabled(step != kPreviewStep || form_.CanSend());
}

void CCopySettingsDlg::OnBack() {
    if (currentTab() == kPreviewStep) {
        ShowStep(kChooseStep);
    } else {
        // On the choose step the button reads Cancel and rejects the dialog.
        reject();
    }
}

void CCopySettingsDlg::OnNext() {
    switch (currentTab()) {
    case kChooseStep: {
        std::string message;
        // BuildPreview fills `message` when it refuses. The warning is shown and the dialog stays
        // on the choose step.
        if (!form_.BuildPreview(message)) {
            messages_.ShowMessage(message, MessageIcon::Warning, true);
            return;
        }
        FillPreview();
        ShowStep(kPreviewStep);
        return;
    }
    case kPreviewStep:
        // This repeats the check behind the button's enabled state, so a send never starts when
        // the form cannot send.
        if (!form_.CanSend()) {
            return;
        }
        ShowStep(kResultStep);
        // ShowStep enables next on the result step, so it is disabled afterwards until OnPoll sees
        // the send end.
        next_->setEnabled(false);
        resultLabel_->setText(Tr(CPE_TR("Sending and verifying...")));
        // Shows the rows the form already has before the worker starts.
        FillResult();
        // The worker gets a stop token, which the job passes to Send.
        worker_.Start([this](std::stop_token stop) { form_.Send(stop); });
        poll_.start();
        return;
    default:
        // Any other step is the result step, where the button reads Close.
        accept();
    }
}

void CCopySettingsDlg::OnPoll() {
    // Redraws the results on each tick, so they grow while the worker sends.
    FillResult();
    if (!form_.sent()) {
        return;
    }
    poll_.stop();
    // Once the form reports sent, the worker is joined before the notice is read and the buttons
    // are enabled again.
    worker_.Join();
    const DeviceListForm::Notice notice = form_.Notice();
    list_.SetNotice(notice);
    resultLabel_->setText(QString::fromStdString(notice.text));
    resultLabel_->setStyleSheet(
        QString("color: %1").arg((notice.confirmed ? look().textOnlineColor : look().textFailColor).name()));
    next_->setEnabled(true);
}

void CCopySettingsDlg::FillPreview() {
    using Kind = CopySettingsForm::PreviewRow::Kind;
    const auto& rows = form_.preview();
    preview_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CopySettingsForm::PreviewRow& row = rows[static_cast<std::size_t>(r)];
        // Refused and not-found rows are shown in the fail colour, changes in the grid's text
        // colour, and any other kind in the look's textUnlineColor.
        const bool fault = row.kind == Kind::kRefused || row.kind == Kind::kNotFound;
        const QColor colour = fault                       ? look().textFailColor
                              : row.kind == Kind::kChange ? look().gridTextColor
                                                          : look().textUnlineColor;
        SetRow(preview_, r, {row.device, row.setting, row.before, row.after}, colour);
    }
}

void CCopySettingsDlg::FillResult() {
    // A local copy, so the rows stay the same while the table is filled.
    const std::vector<CopySettingsForm::ResultRow> rows = form_.results();
    result_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CopySettingsForm::ResultRow& row = rows[static_cast<std::size_t>(r)];
        SetRow(result_, r, {row.device, row.answered, row.verified, row.detail},
               row.confirmed ? look().textOnlineColor : look().gridTextColor);
    }
}

} // namespace cpe
