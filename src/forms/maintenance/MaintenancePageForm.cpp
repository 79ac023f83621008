#include "forms/maintenance/MaintenancePageForm.h"

#include "forms/common/page_ids.h"
#include "forms/requests/maintenance_requests.h"
#include "lang/language.h"
#include "store/vocabulary.h"

namespace cpe {

MaintenancePageForm::MaintenancePageForm(const MaintenanceOperation& operation, IDeviceListStore& store,
                                         IPageLink& link, IDeviceStatusStore& status,
                                         IOperatorMessages& messages, IPageTimers& timers)
    : operation_(operation), link_(link), status_(status), messages_(messages), timers_(timers),
      list_(store, link, operation.columns) {}

bool MaintenancePageForm::OnActionClicked() {
    // Searched rows have no stored report yet, but they answer requests like the others.
    std::vector<SelectionRecord> entries = list_.TickedRows();
    if (entries.empty()) {
        messages_.ShowMessage(CPE_TR("Please select the devices!"), MessageIcon::Warning, false);
        return false;
    }
    if (operation_.maxSelection != 0 && entries.size() > operation_.maxSelection) {
        messages_.ShowMessage(operation_.tooMany, MessageIcon::Warning, false);
        return false;
    }
    if (operation_.confirmation == nullptr) {
        // The page's own dialog asks, sends and follows the devices; the page shows their status.
        selected_ = std::move(entries);
        liveUpdates_ = true;
        timers_.StartTimer(kLiveStatusTimer, kLiveStatusPeriodMs, false);
        return true;
    }
    if (!messages_.Confirm(operation_.confirmation)) {
        return false;
    }
    selected_ = std::move(entries);
    away_.clear();
    back_.clear();
    worker_.Start([this, entries = selected_, type = operation_.requestType](std::stop_token stop) {
        SendMaintenanceRequests(link_, status_, entries, type, stop);
    });
    liveUpdates_ = true;
    timers_.StartTimer(kLiveStatusTimer, kLiveStatusPeriodMs, false);
    return true;
}

void MaintenancePageForm::OnWaitEnded() {
    liveUpdates_ = false;
    timers_.KillTimer(kLiveStatusTimer);
    link_.SendDiscover();
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void MaintenancePageForm::OnTimer(int id) {
    if (id == kLiveStatusTimer) {
        // A tick queued before the wait dialog closed must not write over the list any more.
        if (liveUpdates_) {
            ShowLiveStatus();
        }
        return;
    }
    if (id == kRefreshTimer) {
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
    }
}

void MaintenancePageForm::FollowSelected() {
    for (const SelectionRecord& entry : selected_) {
        if (status_.GetApStatus(entry.mac) != kApOnline) {
            away_.insert(entry.mac);
        } else if (away_.count(entry.mac) != 0) {
            back_.insert(entry.mac);
        }
    }
}

std::string MaintenancePageForm::WaitProgressText() const {
    const char* key = operation_.pageId == kPageRestore
                          ? CPE_TR("Restoring factory settings on %d devices: %d back")
                          : CPE_TR("Restarting %d devices: %d back");
    // The pack's text is filled in by replacement, never used as a format: a stray "%s" in a
    // translation shows as it is.
    std::string text = TranslateText(key);
    std::size_t from = 0;
    for (const int number : {static_cast<int>(selected_.size()), static_cast<int>(back_.size())}) {
        const std::size_t at = text.find("%d", from);
        const std::string digits = std::to_string(number);
        if (at == std::string::npos) {
            text += " " + digits;
            from = text.size();
        } else {
            text.replace(at, 2, digits);
            from = at + digits.size();
        }
    }
    return text;
}

void MaintenancePageForm::ShowLiveStatus() {
    FollowSelected();
    auto& rows = list_.rows();
    for (const SelectionRecord& entry : selected_) {
        const int status = status_.GetApStatus(entry.mac);
        const std::string text = GetApStatusText(status);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (list_.Text(rows[r], DeviceField::Mac) == entry.mac) {
                list_.SetText(static_cast<int>(r), DeviceField::Status, text);
                rows[r].record.set_ap_status(status); // the cell's colour follows the reading
                rows[r].liveStatus = true;
                break;
            }
        }
    }
}

} // namespace cpe
