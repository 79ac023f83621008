#pragma once

#include "forms/maintenance/CUpgradeConfigForm.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace cpe {

class CTButtonPicture;

// The upgrade dialog (140): model and firmware file, then the two phases on one progress bar,
// with each ticked device's status and transfer beside it. The behaviour is in
// CUpgradeConfigForm; closing the dialog in any way stops the file server.
class CUpgradeConfigDlg : public CTDialog {
    Q_OBJECT
public:
    CUpgradeConfigDlg(const ShellLook& look, const PageServices& services, IDeviceStatusStore& status,
                      IOperatorMessages& messages, IFileServer& server,
                      std::vector<SelectionRecord> selection, QWidget* parent);

    CUpgradeConfigForm& form() { return *form_; }
    PageTimerSet& timers() { return *timers_; }
    QComboBox* models() const { return models_; }
    QLineEdit* pathEdit() const { return path_; }
    CTButtonPicture* scanButton() const { return scan_; }
    CTButtonPicture* upgradeButton() const { return upgrade_; }
    CTButtonPicture* closeButton() const { return close_; }
    QLabel* phaseLabel() const { return phase_; }
    QProgressBar* progress() const { return progress_; }
    QTableWidget* devices() const { return devices_; }

    // The handlers the controls call; tests call them too.
    void OnScan();
    void OnUpgrade();
    void OnTimer(int id);
    void OnServerChanged();
    void SyncView();
    void reject() override;

private:
    const PageServices& services_;
    std::unique_ptr<PageTimerSet> timers_;
    std::unique_ptr<CUpgradeConfigForm> form_; // after the timers: stops its worker and server first
    QComboBox* models_ = nullptr;
    QLineEdit* path_ = nullptr;
    CTButtonPicture* scan_ = nullptr;
    CTButtonPicture* upgrade_ = nullptr;
    CTButtonPicture* close_ = nullptr;
    QLabel* phase_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* devices_ = nullptr;

    void CloseWhenDone();
};

} // namespace cpe
