#pragma once

#include "forms/common/page_services.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

namespace cpe {

class CChildDlg;
class ISurveyStore;
struct ShellLook;

// What every page is given besides the look: the link and the store, the message boxes, how
// modal dialogs run, how a web address is opened and how a file is chosen (tests answer the last
// three). One object for all pages; the console builds it once.
struct PageServices {
    IPageLink* link = nullptr;
    IDeviceListStore* store = nullptr;
    IOperatorMessages* messages = nullptr;    // nullptr: message boxes
    std::function<int(QDialog&)> runDialog;   // empty: exec()
    std::function<bool(const QUrl&)> openUrl; // empty: the desktop's handler
    // (parent, caption, filter) -> the chosen file or "" when cancelled; empty: QFileDialog.
    std::function<QString(QWidget*, const QString&, const QString&)> openFile;
    // The same for a file to write (a list's export); empty: QFileDialog.
    std::function<QString(QWidget*, const QString&, const QString&)> saveFile = nullptr;
    IDeviceStatusStore* status = nullptr;    // nullptr: no device is bridged or known
    ILocalAdapterSource* adapters = nullptr; // nullptr: no adapters
    // Why a search found no device, in the operator's language ("" when nothing is wrong);
    // empty: the page does not ask.
    std::function<std::string()> diagnoseNoDevice = nullptr;
    ISurveyStore* survey = nullptr; // the table of surveyed access points; nullptr: always empty
    // The look of the dialogs a page opens with the services alone (the bridge wizard); nullptr:
    // the default look.
    const ShellLook* look = nullptr;

    int RunDialog(QDialog& dialog) const;
    bool OpenUrl(const QUrl& url) const;
    QString OpenFile(QWidget* parent, const QString& caption, const QString& filter) const;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& filter) const;
};

// Where a message box goes while a dialog is open: below the dialog, else above it, else to its
// right, so that it never covers the fields it talks about (all in screen coordinates).
QPoint MessageBoxPlace(const QRect& dialog, const QSize& box, const QRect& screen);

// Operator messages as message boxes with an OK button. Tests set an interceptor and answer the
// boxes there instead (the box is then not shown).
class OperatorMessageBox final : public IOperatorMessages {
public:
    using Interceptor = std::function<void(const QString& text, MessageIcon icon, bool applicationCaption)>;

    explicit OperatorMessageBox(QWidget* parent) : parent_(parent) {}
    void ShowMessage(const std::string& text, MessageIcon icon, bool applicationCaption) override;
    // With an interceptor set, the question goes to it and the answer is Cancel.
    bool Confirm(const std::string& text) override;
    static void SetInterceptor(Interceptor interceptor);
    // The confirmation box as Confirm shows it (`text` already translated).
    static std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& text, QWidget* parent);

private:
    QWidget* parent_;
};

// The page's timers on QTimer, reported through `fired`. Safe to call from worker threads: the
// call is carried to the page's thread.
class PageTimerSet final : public QObject, public IPageTimers {
    Q_OBJECT
public:
    explicit PageTimerSet(std::function<void(int id)> fired, QObject* parent = nullptr);
    void StartTimer(int id, int periodMs, bool singleShot) override;
    void KillTimer(int id) override;
    bool isActive(int id) const;
    int interval(int id) const;

private:
    std::function<void(int)> fired_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

// The container's automatic refresh and the main window's navigation buttons.
class ContainerHost final : public IPageHost {
public:
    explicit ContainerHost(CChildDlg* container) : container_(container) {}
    void SetNavigationEnabled(bool enabled) override;
    void SetAutoRefresh(bool enabled) override;

private:
    CChildDlg* container_;
};

} // namespace cpe
