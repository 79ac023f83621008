#pragma once

#include "forms/common/PageWorker.h"
#include "forms/maintenance/file_server.h"
#include "forms/maintenance/restart_outcome.h"
#include "forms/requests/upgrade_request.h"

#include <optional>
#include <string>
#include <vector>

namespace cpe {

// The upgrade dialog without its widgets: model and file choice, the start checks, the file
// server, the batches of type-11 requests, and the two timed phases on one progress bar. Every
// timed step is a tick of one of the timers below; the view forwards them to OnTimer.
class CUpgradeConfigForm {
public:
    static constexpr int kTransferTimer = 1000; // phase 1
    static constexpr int kUpgradeTimer = 2000;  // phase 2
    static constexpr int kBatchTimer = 3000;    // waiting for a batch's reports
    static constexpr int kStatusTimer = 4000;   // the devices' status and transfers
    static constexpr int kServerTimer = 5000;   // waiting for the file server before the first batch
    static constexpr int kTickMs = 1000;

    static constexpr int kBatchSize = 10;
    static constexpr int kTransferTicksPerBatch = 120;
    static constexpr int kWaitLimit = 120;
    static constexpr int kUpgradeRange = 130;
    static constexpr int kSearches = 3;
    // A search runs at the tick t where t + kSearchSpacing × searches left equals kSearchMark:
    // at 123, 126 and 129.
    static constexpr int kSearchSpacing = 3;
    static constexpr int kSearchMark = 132;
    // The first batch leaves once the server is ready, not before this tick, at the latest at the last.
    static constexpr int kServerFirstLook = 3;
    static constexpr int kServerLastLook = 6;

    enum class Phase { Choosing, Transfer, Upgrading, Closed };
    enum class Outcome { Open, Ok, Cancel };

    // One ticked device as the dialog shows it.
    struct DeviceState {
        SelectionRecord entry;
        int status = 0;
        std::optional<FileTransfer> transfer;
        int furthest = 0; // the furthest upgrade status seen: wait, upgrading, success or fail
    };

    CUpgradeConfigForm(std::vector<SelectionRecord> selection, IPageLink& link, IDeviceStatusStore& status,
                       IOperatorMessages& messages, IPageTimers& timers, IFileServer& server);
    ~CUpgradeConfigForm();

    const std::vector<UpgradeModel>& models() const { return models_; }
    int modelIndex() const { return modelIndex_; }
    void SetModelIndex(int index);
    // The chosen firmware file, UTF-8 with its folder.
    void SetFile(const std::string& path);
    const std::string& path() const { return path_; }

    // The file checks of "Upgrade" alone: false (the message shown) when the file is refused.
    bool CheckChosenFile();
    // "Upgrade": checks, confirmation, then phase 1. False when refused or cancelled.
    bool Start();
    void OnTimer(int id);
    // The file server's state moved (the view calls this on the server's signal).
    void OnServerChanged();
    // The close button: everything stops and the dialog closes with Cancel.
    void Close();

    Phase phase() const { return phase_; }
    Outcome outcome() const { return outcome_; }
    const char* phaseLabel() const;
    int progressMax() const;
    int progressValue() const;
    const UpgradePayload& payload() const { return payload_; }
    const std::vector<SelectionRecord>& pending() const { return pending_; }
    const std::vector<SelectionRecord>& inProgress() const { return inProgress_; }
    const std::vector<DeviceState>& devices() const { return devices_; }
    // The chosen model's type code once the run started, else 0.
    int chosenModel() const {
        return phase_ == Phase::Choosing ? 0 : models_[static_cast<std::size_t>(modelIndex_)].type;
    }
    // What the ended run did to the device: "Upgraded", or why not (English key).
    const char* ResultText(const DeviceState& device) const;
    // What the run did to each device of the chosen model (none before the run started).
    std::vector<UpgradeRunResult> Results() const;
    int searchesLeft() const { return searchesLeft_; }
    PageWorker& worker() { return worker_; }

private:
    std::vector<SelectionRecord> selection_;
    IPageLink& link_;
    IDeviceStatusStore& status_;
    IOperatorMessages& messages_;
    IPageTimers& timers_;
    IFileServer& server_;
    std::vector<UpgradeModel> models_;
    int modelIndex_ = 0;
    std::string path_;
    std::string fileName_; // UTF-8, without folder
    std::string folder_;
    UpgradePayload payload_{};
    Phase phase_ = Phase::Choosing;
    Outcome outcome_ = Outcome::Open;
    std::vector<SelectionRecord> chosen_; // every ticked device of the chosen model
    std::vector<SelectionRecord> pending_;
    std::vector<SelectionRecord> inProgress_;
    std::vector<DeviceState> devices_;
    int transferTick_ = 0;
    int transferRange_ = 0;
    int waitTick_ = 0;
    bool allSent_ = false;
    int upgradeTick_ = 0;
    int searchesLeft_ = 0;
    int serverTick_ = 0;
    PageWorker worker_; // last: stopped and joined first

    bool CheckFile(std::string& nameInCodePage);
    void BeginTransfer();
    void SendBatch();
    void OnTransferTick();
    void OnBatchTick();
    void OnUpgradeTick();
    void OnServerTick();
    void ShowStatus();
    bool AllFailed();
    void ShowServerFailure();
    void Finish(Outcome outcome);
};

} // namespace cpe
