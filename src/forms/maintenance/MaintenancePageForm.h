#pragma once

#include "forms/common/DeviceListForm.h"
#include "forms/common/PageWorker.h"
#include "forms/maintenance/maintenance_operation.h"

#include <set>
#include <string>
#include <vector>

namespace cpe {

// The reboot, restore and upgrade pages without their widgets: the ticked list, the action button
// with its refusals and confirmation, the request thread, the live status while the wait dialog
// (or the upgrade dialog) runs, and the search and refresh after it.
class MaintenancePageForm {
public:
    static constexpr int kLiveStatusTimer = 1000;
    static constexpr int kLiveStatusPeriodMs = 1000;
    static constexpr int kRefreshTimer = 2000;
    static constexpr int kRefreshDelayMs = 1000;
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
    // The wait dialog has returned (by itself or by its close button).
    void OnWaitEnded();
    void OnTimer(int id);

    const std::vector<SelectionRecord>& selected() const { return selected_; }
    // What the wait dialog waits for and how many of the devices are back: a device is back once
    // it has been seen away (restarting, or gone from the list) and reports "Online" again.
    std::string WaitProgressText() const;
    int devicesBack() const { return static_cast<int>(back_.size()); }
    bool liveUpdates() const { return liveUpdates_; }
    PageWorker& worker() { return worker_; }

private:
    const MaintenanceOperation& operation_;
    IPageLink& link_;
    IDeviceStatusStore& status_;
    IOperatorMessages& messages_;
    IPageTimers& timers_;
    DeviceListForm list_;
    std::vector<SelectionRecord> selected_;
    bool liveUpdates_ = false;
    std::set<std::string> away_, back_; // MACs of the selected devices
    void FollowSelected();
    PageWorker worker_; // last: stopped and joined first

    void ShowLiveStatus();
};

} // namespace cpe
