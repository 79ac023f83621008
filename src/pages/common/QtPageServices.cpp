/*
 * Gives the pages their dialogs, web links, file pickers, message boxes, timers and host controls
 * on top of Qt, and lets tests swap in their own answers. PageServices runs each injected function
 * when one is set and the plain Qt call otherwise. OperatorMessageBox sends every message through
 * one process-wide interceptor when a test has set one; otherwise it builds a skinned QMessageBox
 * and moves it clear of the open modal dialog. PageTimerSet keeps one QTimer per id and carries
 * calls from other threads to its own thread. ContainerHost passes navigation and refresh switches
 * to the container window.
 */
#include "pages/common/QtPageServices.h"

#include "shell/widgets/message_box.h"
#include "shell/window/CApplicationDlg.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/CMenuDlg.h"
#include "shell/window/ShellLook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <mutex>

namespace cpe {
namespace {

// Guards `interceptor`, which is shared by every OperatorMessageBox; SetInterceptor, ShowMessage
// and Confirm all take it before they touch the interceptor.
std::mutex interceptorLock;
OperatorMessageBox::Interceptor interceptor;

} // namespace

// Each of these four wrappers tests its std::function first; an empty one is false, so the Qt
// default runs.
int PageServices::RunDialog(QDialog& dialog) const {
    return runDialog ? runDialog(dialog) : dialog.exec();
}

bool PageServices::OpenUrl(const QUrl& url) const {
    return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
}

QString PageServices::OpenFile(QWidget* parent, const QString& caption, const QString& filter) const {
    return openFile ? openFile(parent, caption, filter)
                    : QFileDialog::getOpenFileName(parent, caption, {}, filter);
}

QString PageServices::SaveFile(QWidget* parent, const QString& caption, const QString& filter) const {
    return saveFile ? saveFile(parent, caption, filter)
                    : QFileDialog::getSaveFileName(parent, caption, {}, filter);
}

void OperatorMessageBox::SetInterceptor(Interceptor next) {
    std::lock_guard guard(interceptorLock);
    interceptor = std::move(next);
}

// Coordinates follow QRect, where right() is left() + width() - 1, so screen.right() + 1 -
// box.width() is the last x at which the box still fits. Example: screen 0..1919 by 0..1079,
// dialog from (560, 300) to (1359, 699), box 400 by 150: x = 960 - 200 = 760, and 699 + 8 + 150 =
// 857 <= 1079, so the box goes to (760, 707).
QPoint MessageBoxPlace(const QRect& dialog, const QSize& box, const QRect& screen) {
    constexpr int kGap = 8;
    // Centres the box under the dialog's centre, then keeps it on the screen. The inner max keeps
    // the upper bound from falling below the lower one when the box is wider than the screen;
    // std::clamp needs lo <= hi.
    const int x = std::clamp(dialog.center().x() - box.width() / 2, screen.left(),
                             std::max(screen.left(), screen.right() + 1 - box.width()));
    if (dialog.bottom() + kGap + box.height() <= screen.bottom()) {
        return {x, dialog.bottom() + kGap};
    }
    // Only tried when the box does not fit below the dialog.
    if (dialog.top() - kGap - box.height() >= screen.top()) {
        return {x, dialog.top() - kGap - box.height()};
    }
    // Neither above nor below fits, so the box is centred on the dialog's height and kept on the
    // screen.
    const int y = std::clamp(dialog.center().y() - box.height() / 2, screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - box.height()));
    // Puts the box past the dialog's right edge, but pulls it back left when it would run off the
    // screen.
    return {std::min(dialog.right() + kGap, std::max(screen.left(), screen.right() + 1 - box.width())), y};
}

namespace {

// A box raised while one of our dialogs is open keeps clear of that dialog.
void KeepClearOfOpenDialog(QMessageBox& box) {
    // Only a visible modal widget other than the box itself moves the box; otherwise Qt's own
    // placement stands.
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == &box || !dialog->isVisible()) {
        return;
    }
    // Lays the box out first, so that size() gives its real size before the place is worked out.
    box.adjustSize();
    const QScreen* screen = dialog->screen();
    // When the dialog has no screen, a 16384-pixel square from the origin stands in for the screen
    // area, so the box is placed against the dialog alone.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 14, 1 << 14));
    box.move(MessageBoxPlace(dialog->frameGeometry(), box.size(), area));
}

} // namespace

void OperatorMessageBox::ShowMessage(const std::string& text, MessageIcon icon, bool applicationCaption) {
    const QString shown = Tr(text.c_str());
    {
        // The lock is held while the interceptor runs. With an interceptor set, no box is built
        // and the call returns at once.
        std::lock_guard guard(interceptorLock);
        if (interceptor) {
            interceptor(shown, icon, applicationCaption);
            return;
        }
    }
    const QString caption = applicationCaption ? QCoreApplication::applicationName() : QString();
    // Only MessageIcon::Warning shows an icon; every other icon gives a box without one.
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, shown,
                    QMessageBox::Ok, parent_);
    SkinMessageBox(box);
    KeepClearOfOpenDialog(box);
    box.exec();
}

bool OperatorMessageBox::Confirm(const std::string& text) {
    const QString shown = Tr(text.c_str());
    {
        std::lock_guard guard(interceptorLock);
        if (interceptor) {
            interceptor(shown, MessageIcon::Question, false);
            // The interceptor only hears the question, so Confirm answers false, as if Cancel had
            // been pressed.
            return false;
        }
    }
    // The box from MakeConfirmBox is freed when the statement ends. Only the Ok button counts as
    // yes; closing the box does not.
    return MakeConfirmBox(shown, parent_)->exec() == QMessageBox::Ok;
}

std::unique_ptr<QMessageBox> OperatorMessageBox::MakeConfirmBox(const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QString(), text,
                                             QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Ok is the default button, so Enter confirms.
    box->setDefaultButton(QMessageBox::Ok);
    SkinMessageBox(*box);
    return box;
}

PageTimerSet::PageTimerSet(std::function<void(int)> fired, QObject* parent)
    : QObject(parent), fired_(std::move(fired)) {}

void PageTimerSet::StartTimer(int id, int periodMs, bool singleShot) {
    // A call made on another thread is queued to this object's thread and runs there later, so
    // every QTimer is made, started and stopped on one thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, id, periodMs, singleShot] { StartTimer(id, periodMs, singleShot); },
            Qt::QueuedConnection);
        return;
    }
    // operator[] makes an empty slot for a new id; the timer is then made once and kept for later
    // starts of that id.
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The connection's context is this object, so fired_ is not called once the set is gone.
        // The id is captured, so each timer reports its own id.
        connect(timer.get(), &QTimer::timeout, this, [this, id] { fired_(id); });
    }
    timer->setSingleShot(singleShot);
    // start() restarts a timer that is already running with the new period.
    timer->start(periodMs);
}

void PageTimerSet::KillTimer(int id) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, id] { KillTimer(id); }, Qt::QueuedConnection);
        return;
    }
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        // The timer is stopped but kept in the map, so isActive answers false and interval still
        // gives the last period. An unknown id is ignored.
        it->second->stop();
    }
}

// An id that was never started reads as inactive with an interval of 0.
bool PageTimerSet::isActive(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int PageTimerSet::interval(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() ? it->second->interval() : 0;
}

void ContainerHost::SetNavigationEnabled(bool enabled) {
    // Does nothing without a container.
    if (!container_) {
        return;
    }
    // Only a container whose parent widget is a CApplicationDlg with a menu has navigation buttons
    // to switch.
    if (auto* window = qobject_cast<CApplicationDlg*>(container_->parentWidget())) {
        if (window->menu()) {
            window->menu()->EnableButtons(enabled);
        }
    }
}

void ContainerHost::SetAutoRefresh(bool enabled) {
    if (container_) {
        container_->SetAutoRefresh(enabled);
    }
}

} // namespace cpe
