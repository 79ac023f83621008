#pragma once

#include "forms/common/ChangeOutcome.h"
#include "forms/common/DeviceListForm.h"
#include "forms/common/PageWorker.h"
#include "forms/config/pending_save.h"

#include <optional>

namespace cpe {

// The management page without its widgets: the device list with its "Operate" column, the device
// chosen for the configuration dialog, the pending-save area the dialog fills and the worker that
// sends it.
class ManagementPageForm {
public:
    static constexpr int kPageId = 134;
    static constexpr int kRefreshTimer = 1000;
    static constexpr int kRefreshDelayMs = 2000;
    // Looks for the outcome of a save while its verification runs.
    static constexpr int kOutcomeTimer = 1001;
    static constexpr int kOutcomePollMs = 250;

    ManagementPageForm(IDeviceListStore& store, IPageLink& link, IPageHost& host, IPageTimers& timers);

    DeviceListForm& list() { return list_; }
    const DeviceListForm& list() const { return list_; }
    int operateColumn() const { return operateColumn_; }

    // A click on a grid cell (row from 0 below the header). On "Operate": the row becomes the
    // target, the container's refresh pauses, and the device's stored record (zeros when the store
    // has none) is returned for the dialog.
    std::optional<ap_info_stu> OnCellClicked(int row, int column);
    // The dialog ended, however it was closed.
    void OnDialogClosed();
    void OnTimer(int id);

    const ConfigTarget& target() const { return target_; }
    PendingSave& pending() { return pending_; }
    const PendingSave& pending() const { return pending_; }
    // Sends the pending save to the target on the worker; an earlier send still running is
    // stopped first. When the link keeps answers the worker then awaits the device's answers and
    // a fresh report, which the store takes; the outcome becomes the list's notice.
    void StartSend();
    PageWorker& sendWorker() { return sendWorker_; }

private:
    IDeviceListStore& store_;
    IPageLink& link_;
    IPageHost& host_;
    IPageTimers& timers_;
    DeviceListForm list_;
    int operateColumn_;
    ConfigTarget target_;
    PendingSave pending_;
    ap_info_stu opened_; // the record the dialog opened with
    ChangeOutcome outcome_;
    PageWorker sendWorker_; // last: stopped before the rest goes
};

// The management page's eleven columns.
const std::vector<ListColumn>& ManagementColumns();

} // namespace cpe
