/*
 * Shows a frameless modal progress bar that a QTimer advances one schedule tick at a time. At each
 * tick, the WaitSchedule decides whether to send unmanage or discover requests through the device
 * link, what progress value to show and whether to close. The close button and Escape both go
 * through OnClose, which closes the schedule and accepts at once. SetProgressText can add a status
 * line that is asked for its text again at every tick.
 */
#include "shell/window/CWaitDlg.h"

#include "forms/common/IDeviceLink.h"
#include "lang/language.h"
#include "shell/forms/dialog_units.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/skin_assets.h"
#include "shell/window/translate_window.h"

#include <QLabel>
#include <QProgressBar>

namespace cpe {

CWaitDlg::CWaitDlg(const ShellLook& look, IDeviceLink* link, int seconds, bool rediscover, int passes,
                   QWidget* parent)
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), link_(link),
      schedule_(seconds, rediscover, passes), progress_(new QProgressBar(this)),
      close_(new CTButtonPicture(this)) {
    setObjectName("CWaitDlg");
    setModal(true);
    resize(DluX(264), DluY(26));
    progress_->setGeometry(DluX(7), DluY(9), DluX(250), DluY(10));
    progress_->setTextVisible(false);
    progress_->setStyleSheet(kProgressBarStyle);
    close_->setGeometry(DluX(252), 0, DluX(11), DluY(9));
    TranslateWindow(this);
    SetDrag(true);
    SetFillColor(QColor(242, 242, 242));
    MakeSkinnedDialog(look.lineColor); // Escape is the close button
    const QString closeImage = look.Skin("close_wait.bmp");
    close_->SetImages(closeImage, closeImage, closeImage, closeImage);
    close_->SetDescription(Qs(TranslateText("Close")));
    progress_->setAccessibleName(Qs(TranslateText("Please wait")));
    // The bar runs from 0 to the schedule's tick count, so each step's progress value fills a
    // matching share of the bar.
    progress_->setRange(0, schedule_.ticks());
    progress_->setValue(0);
    connect(close_, &CTButtonPicture::clicked, this, &CWaitDlg::OnClose);
    timer_.setInterval(WaitSchedule::kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CWaitDlg::OnTick);
    timer_.start();
}

void CWaitDlg::OnTick() {
    // A timeout that arrives after the schedule is closed changes nothing, so the bar and the link
    // stay as they were.
    if (schedule_.closed()) {
        return;
    }
    const WaitSchedule::Step step = schedule_.Tick();
    // With a null link the schedule still runs to its end, but no requests are sent.
    if (link_ && step.unmanage) {
        link_->SendUnmanage();
    }
    if (link_ && step.discover) {
        link_->SendDiscover();
    }
    progress_->setValue(step.progress);
    // The text function is called again here, so the label can show a count that changes while
    // waiting.
    if (label_ && text_) {
        label_->setText(text_());
    }
    if (step.close) {
        // The timer stops before accept() so that no further tick sends requests after the dialog
        // has ended.
        timer_.stop();
        accept();
    }
}

void CWaitDlg::SetProgressText(std::function<QString()> text) {
    constexpr int kLineHeight = 22;
    // The label is built only on the first call. Later calls only replace the text function, so
    // the dialog grows by kLineHeight once and the bar moves down once.
    if (!label_) {
        label_ = new QLabel(this);
        label_->setObjectName("waitText");
        // TranslateWindow skips widgets that carry this property, so the caller's text is never
        // run through the language pack.
        label_->setProperty("cpeKeepText", true); // told already translated
        label_->setGeometry(DluX(7), DluY(4), DluX(250), kLineHeight);
        resize(width(), height() + kLineHeight);
        progress_->move(progress_->x(), progress_->y() + kLineHeight);
    }
    text_ = std::move(text);
    // An empty function leaves the line blank rather than calling it.
    label_->setText(text_ ? text_() : QString());
    progress_->setAccessibleDescription(label_->text());
}

void CWaitDlg::OnClose() {
    // The schedule is closed first, so a tick that is already queued finds it closed and returns.
    schedule_.Close();
    timer_.stop();
    accept();
}

} // namespace cpe
