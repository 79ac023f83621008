#pragma once

#include "app/app_options.h"
#include "engine/Engine.h"
#include "shell/window/ShellLook.h"

#include <QApplication>
#include <memory>

class QDialog;

namespace cpe {

class CApplicationDlg;
class SignalBridge;

// The console's application object: brings the engine up (the start-up cpe-cli shares), then
// the skin and the main window with its pages, and shuts down in order when the window closes,
// on the tray's Exit and on SIGINT/SIGTERM (the link releases the devices, the store deletes
// data.mdb).
class CApplicationApp : public QApplication {
    Q_OBJECT
public:
    // A second console ends silently; refused by another program (the agent), it says which.
    static constexpr int kExitSecondInstance = 0;

    CApplicationApp(int& argc, char** argv);
    ~CApplicationApp() override;

    // The whole run; returns the process exit code.
    int InitInstance(const AppOptions& options);

    const ShellLook& look() const { return look_; }

private:
    void ExitInstance();

    ShellLook look_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<CApplicationDlg> main_;
    SignalBridge* signals_ = nullptr;
    QDialog* refusal_ = nullptr; // while the refusal box is up, so a signal can close it
};

} // namespace cpe
