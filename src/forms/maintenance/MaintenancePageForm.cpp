/*
 * Runs the reboot, restore and upgrade pages' action and follows the devices through it.
 * OnActionClicked refuses an empty or too large selection and, after confirmation, records each
 * device's stored record and the answer mark. It then sends the requests on worker_ through a
 * RecordingLink; without a confirmation it leaves the sending to the page's own dialog. While the
 * live status timer runs, ShowLiveStatus tracks which devices went away and came back. OnWaitEnded
 * stops that, sends a discover, schedules a list refresh and starts a verification on
 * verifyWorker_. The verification's outcome is handed over under outcomeLock_ and polled by
 * kOutcomeTimer until it becomes the list's notice.
 */
#include "forms/maintenance/MaintenancePageForm.h"

#include "forms/common/operate_cell.h"
#include "forms/common/page_ids.h"
#include "forms/requests/maintenance_requests.h"
#include "lang/language.h"
#include "store/vocabulary.h"

#include <algorithm>

namespace cpe {

MaintenancePageForm::MaintenancePageForm(const MaintenanceOperation& operation, IDeviceListStore& store,
                                         IPageLink& link, IDeviceStatusStore& status,
                                         IOperatorMessages& messages, IPageTimers& timers)
    : operation_(operation), store_(store), link_(link), status_(status), messages_(messages),
      timers_(timers), list_(store, link, operation.columns) {}

void MaintenancePageForm::RememberBefore(const std::vector<SelectionRecord>& devices) {
    for (const SelectionRecord& entry : devices) {
        // Only the first record seen for each MAC is kept, so a later upgrade run does not
        // overwrite the state captured before an earlier run of the same operation.
        if (before_.count(entry.mac) == 0) {
            before_[entry.mac] = StoredRecord(store_, entry.mac);
        }
    }
}

bool MaintenancePageForm::OnActionClicked() {
    // Searched rows have no stored report yet, but they answer requests like the others.
    std::vector<SelectionRecord> entries = list_.TickedRows();
    if (entries.empty()) {
        messages_.ShowMessage(CPE_TR("Please select the devices!"), MessageIcon::Warning, false);
        return false;
    }
    // A maxSelection of 0 means no limit; the upgrade operation sets 10, so eleven ticked rows are
    // refused with its tooMany text.
    if (operation_.maxSelection != 0 && entries.size() > operation_.maxSelection) {
        messages_.ShowMessage(operation_.tooMany, MessageIcon::Warning, false);
        return false;
    }
    verifyWorker_.Stop(); // a verification still running belongs to the last operation
    // What was gathered for the previous operation is dropped first; since_ marks the start from
    // which JudgeRestarts measures.
    before_.clear();
    upgradeResults_.clear();
    list_.SetNotice({});
    since_ = Clock::now();
    // Without a confirmation text (the upgrade operation) nothing is sent here, and before_ stays
    // empty until BeginUpgradeRun fills it.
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
    RememberBefore(selected_);
    const AnswerBook* answers = link_.answerBook();
    // The answer book's current mark limits the verification to answers from this point on;
    // without an answer book the mark is 0.
    mark_ = answers ? answers->Mark() : 0;
    // The previous sender is stopped before recorder_ is replaced, because the running lambda
    // dereferences recorder_.
    worker_.Stop(); // the recorder is replaced under no running sender
    recorder_ = std::make_unique<RecordingLink>(link_, true);
    // The lambda takes its own copy of the selection and the request type, so the thread never
    // reads selected_.
    worker_.Start([this, entries = selected_, type = operation_.requestType](std::stop_token stop) {
        SendMaintenanceRequests(*recorder_, status_, entries, type, stop);
    });
    liveUpdates_ = true;
    timers_.StartTimer(kLiveStatusTimer, kLiveStatusPeriodMs, false);
    return true;
}

// Live updates end first, so that ticks already queued are ignored. Then a discover goes out, the
// refresh timer starts (the first tick kills it), and the verification begins.
void MaintenancePageForm::OnWaitEnded() {
    liveUpdates_ = false;
    timers_.KillTimer(kLiveStatusTimer);
    link_.SendDiscover();
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
    StartVerification();
}

void MaintenancePageForm::BeginUpgradeRun(const std::vector<SelectionRecord>& devices) {
    RememberBefore(devices);
}

void MaintenancePageForm::AddUpgradeResults(const std::vector<UpgradeRunResult>& results) {
    upgradeResults_.insert(upgradeResults_.end(), results.begin(), results.end());
}

// For request type 0 (upgrade) the cases come from the upgrade dialog's results, so a device the
// dialog did not take has no case. Otherwise each selected device is a case with no upgrade
// result. A MAC with no remembered record gets a default ap_info_stu.
std::vector<RestartCase> MaintenancePageForm::Cases() const {
    auto before = [this](const std::string& mac) {
        const auto found = before_.find(mac);
        return found == before_.end() ? ap_info_stu{} : found->second;
    };
    std::vector<RestartCase> cases;
    if (operation_.requestType == 0) {
        for (const UpgradeRunResult& result : upgradeResults_) {
            cases.push_back(UpgradeCase(result, before(result.entry.mac)));
        }
        return cases;
    }
    for (const SelectionRecord& entry : selected_) {
        cases.push_back({entry, before(entry.mac), std::nullopt, false});
    }
    return cases;
}

void MaintenancePageForm::StartVerification() {
    const AnswerBook* answers = link_.answerBook();
    std::vector<RestartCase> cases = Cases();
    // With no answer book or nothing to judge, kOutcomeTimer never starts and the notice stays
    // cleared.
    if (answers == nullptr || cases.empty()) {
        return;
    }
    // Joining the sender first means recorder_->Sent() below holds every request that left.
    worker_.Join(); // every request has left (the wait may have been closed early)
    {
        std::lock_guard guard(outcomeLock_);
        // A stale outcome from an earlier verification must not be picked up by the next timer
        // tick.
        outcomes_.reset();
    }
    const VerifyTiming timing = link_.verifyTiming();
    // The final search has just gone out; a device that is back answers it and its report
    // request within one retry budget.
    const Clock::time_point deadline = Clock::now() + timing.retryBudget;
    std::vector<SentRequest> sent = recorder_ ? recorder_->Sent() : std::vector<SentRequest>{};
    // The worker gets copies of the cases, the sent requests, the mark and the start time; link_,
    // status_, store_ and the answer book are shared with it.
    verifyWorker_.Start([this, answers, timing, deadline, cases = std::move(cases), sent = std::move(sent),
                         mark = mark_, since = since_](std::stop_token stop) {
        const ChangeVerifier verifier(link_, *answers, timing, stop);
        std::vector<DeviceOutcome> outcomes =
            JudgeRestarts(verifier, status_, store_, cases, sent, mark, since, deadline, stop);
        std::lock_guard guard(outcomeLock_);
        outcomes_ = std::move(outcomes);
    });
    timers_.StartTimer(kOutcomeTimer, kOutcomePollMs, false);
}

void MaintenancePageForm::ShowOutcome() {
    std::optional<std::vector<DeviceOutcome>> outcomes;
    {
        std::lock_guard guard(outcomeLock_);
        // Swapping takes the outcome out under the lock, so each outcome is shown once; while the
        // optional is still empty the worker has not finished and the timer keeps polling.
        outcomes.swap(outcomes_);
    }
    if (!outcomes) {
        return;
    }
    timers_.KillTimer(kOutcomeTimer);
    // The notice counts as all verified only when every device verified; an empty outcome list
    // also counts as all verified.
    const bool all =
        std::all_of(outcomes->begin(), outcomes->end(), [](const DeviceOutcome& o) { return o.verified; });
    list_.SetNotice({ConfirmationNotice(*outcomes), all});
    // The fresh reports are in the store: the list shows what the devices hold now.
    list_.RefreshCurrentPage();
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
    } else if (id == kOutcomeTimer) {
        ShowOutcome();
    }
}

// A device not reporting kApOnline is marked away; a device already away that reports online again
// is marked back. back_ is never emptied here, so a device that came back stays counted.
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
    // Each number replaces the next "%d" after the previous replacement. With 3 selected and 1
    // back, "Restarting %d devices: %d back" gives "Restarting 3 devices: 1 back". A translation
    // without "%d" gets " 3 1" appended.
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
        // Only rows currently held by the list are updated; a selected device with no matching MAC
        // row is skipped.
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
