#include "forms/config/ManagementPageForm.h"

#include "forms/common/operate_cell.h"
#include "forms/config/config_verification.h"
#include "lang/language.h"

namespace cpe {
namespace {

ListOptions ManagementListOptions() {
    ListOptions options;
    options.searchedRows = false; // only devices with a stored report can be configured
    return options;
}

} // namespace

const std::vector<ListColumn>& ManagementColumns() {
    static const std::vector<ListColumn> columns =
        OperateListColumns(TextColumn(CPE_TR("Power"), 70, DeviceField::TxPower, kByPower));
    return columns;
}

ManagementPageForm::ManagementPageForm(IDeviceListStore& store, IPageLink& link, IPageHost& host,
                                       IPageTimers& timers)
    : store_(store), link_(link), host_(host), timers_(timers),
      list_(store, link, ManagementColumns(), ManagementListOptions()),
      operateColumn_(PictureColumn(ManagementColumns())) {}

std::optional<ap_info_stu> ManagementPageForm::OnCellClicked(int row, int column) {
    const std::optional<SelectionRecord> chosen = OperateTarget(list_, row, column);
    if (!chosen) {
        return std::nullopt;
    }
    target_ = ConfigTarget{chosen->ip, chosen->mac, chosen->type};
    host_.SetAutoRefresh(false);
    opened_ = StoredRecord(store_, target_.mac);
    return opened_;
}

void ManagementPageForm::OnDialogClosed() {
    host_.SetAutoRefresh(true);
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void ManagementPageForm::OnTimer(int id) {
    if (id == kRefreshTimer) {
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
    } else if (id == kOutcomeTimer) {
        ShowOutcome();
    }
}

void ManagementPageForm::ShowOutcome() {
    std::optional<DeviceOutcome> outcome;
    {
        std::lock_guard guard(outcomeLock_);
        outcome.swap(outcome_);
    }
    if (!outcome) {
        return;
    }
    timers_.KillTimer(kOutcomeTimer);
    if (outcome->sent.empty()) {
        return; // nothing changed, nothing to tell
    }
    list_.SetNotice({ConfirmationNotice({*outcome}), outcome->verified});
    // The fresh report is in the store by now: the list shows what the device holds.
    list_.RefreshCurrentPage();
}

void ManagementPageForm::StartSend() {
    {
        std::lock_guard guard(outcomeLock_);
        outcome_.reset();
    }
    const bool verifies = link_.answerBook() != nullptr;
    if (verifies) {
        timers_.StartTimer(kOutcomeTimer, kOutcomePollMs, false);
    }
    // The worker takes its own copies: the next Save may clear the area while it still sends.
    sendWorker_.Start([this, target = target_, save = pending_, opened = opened_](std::stop_token stop) {
        RecordingLink recorder(link_, true);
        const AnswerBook* answers = link_.answerBook();
        const std::uint64_t mark = answers ? answers->Mark() : 0;
        const auto since = ChangeVerifier::Clock::now();
        SendPendingSave(recorder, target, save, stop);
        if (!answers || stop.stop_requested()) {
            return;
        }
        const VerifyTiming timing = link_.verifyTiming();
        Verification verification = SaveVerification(opened, save);
        if (const std::optional<SaveWait> wait = WaitForSave(save)) {
            // The device applies the change while the wait dialog runs; give it that long.
            verification.wait = std::chrono::seconds(wait->seconds) + timing.retryBudget * 3;
        }
        const ChangeVerifier verifier(link_, *answers, timing, stop);
        DeviceOutcome outcome = verifier.Judge(opened, mark, recorder.Sent(), verification, since);
        std::lock_guard guard(outcomeLock_);
        outcome_ = std::move(outcome);
    });
}

} // namespace cpe
