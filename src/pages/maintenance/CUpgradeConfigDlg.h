#pragma once

#include "forms/maintenance/CUpgradeConfigForm.h"
#include "pages/common/QtPageServices.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <functional>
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
    CTButtonPicture* nextButton() const { return next_; }

    // Where the next devices come from once a run ended; unset: the dialog offers none.
    using NextDevices = std::function<std::vector<SelectionRecord>(const CUpgradeConfigForm&)>;
    void SetNextDevices(NextDevices next) { nextDevices_ = std::move(next); }
    // The run ended and the dialog shows each device's result until it is closed.
    bool showsResults() const { return showsResults_; }
    // The operator chose "Upgrade the next ten": these devices, with the same file.
    bool nextChosen() const { return nextChosen_; }
    const std::vector<SelectionRecord>& nextSelection() const { return nextSelection_; }
    // Starts a run on `path` at once (after the confirmation), as "Upgrade the next ten" does.
    void StartWith(const std::string& path);

    // The handlers the controls call; tests call them too.
    void OnScan();
    void OnUpgrade();
    void OnTimer(int id);
    void OnServerChanged();
    void OnNext();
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
    CTButtonPicture* next_ = nullptr;
    NextDevices nextDevices_;
    std::vector<SelectionRecord> nextSelection_;
    bool showsResults_ = false;
    bool nextChosen_ = false;

    void CloseWhenDone();
    void ShowResults();
};

} // namespace cpe
