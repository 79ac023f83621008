#pragma once

#include "forms/common/DeviceListForm.h"
#include "forms/common/PageWorker.h"
#include "forms/common/RecordingLink.h"
#include "forms/maintenance/maintenance_operation.h"
#include "forms/maintenance/restart_outcome.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cpe {

// The reboot, restore and upgrade pages without their widgets: the ticked list, the action button
// with its refusals and confirmation, the request thread, the live status while the wait dialog
// (or the upgrade dialog) runs, the search and refresh after it, and once the devices are back
// their fresh reports and the outcome in the list's notice.
class MaintenancePageForm {
public:
    static constexpr int kLiveStatusTimer = 1000;
    static constexpr int kLiveStatusPeriodMs = 1000;
    static constexpr int kRefreshTimer = 2000;
    static constexpr int kRefreshDelayMs = 1000;
    // Looks for the outcome while the devices' fresh reports are awaited.
    static constexpr int kOutcomeTimer = 3000;
    static constexpr int kOutcomePollMs = 250;
    static constexpr int kWaitSeconds = 60;

    MaintenancePageForm(const MaintenanceOperation& operation, IDeviceListStore& store, IPageLink& link,
                        IDeviceStatusStore& status, IOperatorMessages& messages, IPageTimers& timers);

    const MaintenanceOperation& operation() const { return operation_; }
    DeviceListForm& list() { return list_; }
    const DeviceListForm& list() const { return list_; }

    // The action button. True when the requests are on their way and the view must now run the
    // wait dialog (kWaitSeconds, searching, operation().searches passes), or, for an operation
    // without a confirmation, its own dialog with selected(); false when the operator was refused
    // or cancelled.
    bool OnActionClicked();
    // The wait dialog has returned (by itself or by its close button). When the link keeps
    // answers, the devices are then awaited back and asked for a fresh report on a worker; the
    // outcome becomes the list's notice.
    void OnWaitEnded();
    // The upgrade page: the devices a run of the upgrade dialog is about to take (their records
    // before it), and what the run did to them once it has ended.
    void BeginUpgradeRun(const std::vector<SelectionRecord>& devices);
    void AddUpgradeResults(const std::vector<UpgradeRunResult>& results);
    void OnTimer(int id);

    const std::vector<SelectionRecord>& selected() const { return selected_; }
    // What the wait dialog waits for and how many of the devices are back: a device is back once
    // it has been seen away (restarting, or gone from the list) and reports "Online" again.
    std::string WaitProgressText() const;
    int devicesBack() const { return static_cast<int>(back_.size()); }
    bool liveUpdates() const { return liveUpdates_; }
    PageWorker& worker() { return worker_; }
    PageWorker& verifyWorker() { return verifyWorker_; }

private:
    using Clock = ChangeVerifier::Clock;

    const MaintenanceOperation& operation_;
    IDeviceListStore& store_;
    IPageLink& link_;
    IDeviceStatusStore& status_;
    IOperatorMessages& messages_;
    IPageTimers& timers_;
    DeviceListForm list_;
    std::vector<SelectionRecord> selected_;
    bool liveUpdates_ = false;
    std::set<std::string> away_, back_; // MACs of the selected devices
    // What the verification of the last operation needs: the records before it, the requests
    // as they left, the answers from `mark_` on, and the upgrade dialog's results.
    std::map<std::string, ap_info_stu> before_;
    std::unique_ptr<RecordingLink> recorder_;
    std::uint64_t mark_ = 0;
    Clock::time_point since_;
    std::vector<UpgradeRunResult> upgradeResults_;
    std::mutex outcomeLock_; // the verification hands its outcome to the page's timer
    std::optional<std::vector<DeviceOutcome>> outcomes_;
    PageWorker verifyWorker_;
    PageWorker worker_; // last: stopped and joined first

    void FollowSelected();
    void ShowLiveStatus();
    void RememberBefore(const std::vector<SelectionRecord>& devices);
    std::vector<RestartCase> Cases() const;
    void StartVerification();
    void ShowOutcome();
};

} // namespace cpe
