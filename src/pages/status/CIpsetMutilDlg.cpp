/*
 * Modal dialog that edits the six address fields of CIpsetMutilForm and drives its save. The edits
 * start from the form's values. OnSave copies the trimmed texts back and, if the form accepts
 * them, locks the controls and starts a timer. Each tick advances the form and the progress bar
 * until the form reports it is closing, and then the dialog accepts. With a single device the
 * end-address row is hidden and the begin row takes its place.
 */
#include "pages/status/CIpsetMutilDlg.h"

#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/skin_assets.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace cpe {
namespace {

// Rows start at y 52, 33 px apart: the sixth row is at 217, and the progress bar goes below it at
// 52 + 6 * 33 = 250.
constexpr int kRowTop = 52;
constexpr int kRowStep = 33;

std::u32string Text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdU32String();
}

} // namespace

CIpsetMutilDlg::CIpsetMutilDlg(const ShellLook& look, IPageLink& link, IOperatorMessages& messages,
                               PageWorker& worker, std::vector<SelectionRecord> queue,
                               const std::array<std::uint8_t, 22>& addressing, QWidget* parent,
                               ChangeOutcome* outcome)
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      form_(link, messages, worker, std::move(queue), addressing, outcome) {
    setObjectName("CIpsetMutilDlg");
    setModal(true);
    resize(380, 330);
    CTButtonPicture* close = DecorateDialog(look, CPE_TR("Set IP"), this);
    // The title-bar close stops the form and the timer before rejecting. It stays usable during
    // the save, while Cancel gets disabled.
    connect(close, &QAbstractButton::clicked, this, [this] {
        form_.Close();
        timer_.stop();
        reject();
    });

    const char* keys[kFieldCount] = {CPE_TR("IP_Address_Begin"), CPE_TR("IP_Address_End"),
                                     CPE_TR("Sub_Network"),      CPE_TR("Gate_Way"),
                                     CPE_TR("Major_Dns"),        CPE_TR("Dns")};
    const CIpsetMutilForm::Fields& f = form_.fields();
    // Values are listed in the same order as the keys, so label, edit and value pair up by index.
    const std::u32string* values[kFieldCount] = {&f.begin, &f.end, &f.mask, &f.gateway, &f.dns1, &f.dns2};
    for (int i = 0; i < kFieldCount; ++i) {
        const int top = kRowTop + i * kRowStep;
        labels_[i] =
            MakeDialogLabel(look, i == kBegin ? form_.beginLabel() : keys[i], QRect(20, top, 150, 26), this);
        fields_[i] = new QLineEdit(QString::fromStdU32String(*values[i]), this);
        fields_[i]->setObjectName(QString("field%1").arg(i));
        fields_[i]->setGeometry(176, top, 180, 26);
        fields_[i]->setAccessibleName(labels_[i]->text());
        labels_[i]->setBuddy(fields_[i]);
    }
    beginLabel_ = labels_[kBegin];
    // With one device, the begin row moves down by one step into the hidden end row's place.
    if (form_.singleDevice()) {
        // One device: no end address; the begin row moves into the end row.
        labels_[kEnd]->hide();
        fields_[kEnd]->hide();
        labels_[kBegin]->move(labels_[kBegin]->x(), labels_[kBegin]->y() + kRowStep);
        fields_[kBegin]->move(fields_[kBegin]->x(), fields_[kBegin]->y() + kRowStep);
    }
    progress_ = new QProgressBar(this);
    progress_->setStyleSheet(kProgressBarStyle);
    progress_->setGeometry(20, kRowTop + kFieldCount * kRowStep, 336, 14);
    progress_->setRange(0, CIpsetMutilForm::kProgressEnd);
    progress_->setTextVisible(false);
    progress_->hide();

    save_ = MakeDialogButton(look, CPE_TR("Save"), QRect(90, 284, 90, 30), this);
    cancel_ = MakeDialogButton(look, CPE_TR("Cancel"), QRect(200, 284, 90, 30), this);
    connect(save_, &QAbstractButton::clicked, this, &CIpsetMutilDlg::OnSave);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    timer_.setInterval(CIpsetMutilForm::kProgressPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CIpsetMutilDlg::OnProgressTick);
}

void CIpsetMutilDlg::OnSave() {
    CIpsetMutilForm::Fields& f = form_.fields();
    f = {Text(fields_[kBegin]),   Text(fields_[kEnd]),  Text(fields_[kMask]),
         Text(fields_[kGateway]), Text(fields_[kDns1]), Text(fields_[kDns2])};
    // A refused save leaves every control editable so the operator can correct the fields.
    if (!form_.Save()) {
        return;
    }
    for (QLineEdit* edit : fields_) {
        edit->setEnabled(false);
    }
    save_->setEnabled(false);
    cancel_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    timer_.start();
}

void CIpsetMutilDlg::OnProgressTick() {
    // Tick returns true once the form is finished; the bar shows the form's position up to
    // kProgressEnd.
    const bool closing = form_.Tick();
    progress_->setValue(form_.position());
    if (closing) {
        timer_.stop();
        accept();
    }
}

} // namespace cpe
