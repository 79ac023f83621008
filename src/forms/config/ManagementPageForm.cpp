/*
 * Runs the management page's logic. A click on the operate cell picks the target, pauses the
 * host's auto-refresh and returns the stored record for the dialog. Closing the dialog resumes the
 * refresh and arms a refresh timer that OnTimer stops after one refresh. StartSend sends the
 * pending save on a worker and has outcome_ judge the result, which the outcome timer shows on the
 * list. target_, pending_ and opened_ are filled by the dialog's Save and copied by the worker
 * when it starts.
 */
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
    // The static list is built once, on the first call.
    static const std::vector<ListColumn> columns =
        OperateListColumns(TextColumn(CPE_TR("Power"), 70, DeviceField::TxPower, kByPower));
    return columns;
}

ManagementPageForm::ManagementPageForm(IDeviceListStore& store, IPageLink& link, IPageHost& host,
                                       IPageTimers& timers)
    : store_(store), link_(link), host_(host), timers_(timers),
      list_(store, link, ManagementColumns(), ManagementListOptions()),
      operateColumn_(PictureColumn(ManagementColumns())), outcome_(timers, kOutcomeTimer, kOutcomePollMs) {}

std::optional<ap_info_stu> ManagementPageForm::OnCellClicked(int row, int column) {
    const std::optional<SelectionRecord> chosen = OperateTarget(list_, row, column);
    if (!chosen) {
        return std::nullopt;
    }
    // Only the IP, MAC and type of the chosen row are kept; the type later decides request sizes.
    target_ = ConfigTarget{chosen->ip, chosen->mac, chosen->type};
    host_.SetAutoRefresh(false);
    opened_ = StoredRecord(store_, target_.mac);
    return opened_;
}

void ManagementPageForm::OnDialogClosed() {
    host_.SetAutoRefresh(true);
    // OnTimer kills this timer when it fires, so each dialog close leads to one list refresh.
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void ManagementPageForm::OnTimer(int id) {
    if (id == kRefreshTimer) {
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
    } else if (id == kOutcomeTimer) {
        outcome_.ShowOn(list_);
    }
}

void ManagementPageForm::StartSend() {
    // The ticket from Begin is handed to SendAndJudge, tying the judgment to this send.
    const std::uint64_t ticket = outcome_.Begin();
    // The worker takes its own copies: the next Save may clear the area while it still sends.
    sendWorker_.Start(
        [this, ticket, target = target_, save = pending_, opened = opened_](std::stop_token stop) {
            const VerifyTiming timing = link_.verifyTiming();
            outcome_.SendAndJudge(
                ticket, link_, {opened},
                [&](IPageLink& recorder) { SendPendingSave(recorder, target, save, stop); },
                [&](const ap_info_stu&) {
                    Verification verification = SaveVerification(opened, save);
                    if (const std::optional<SaveWait> wait = WaitForSave(save)) {
                        // The device applies the change while the wait dialog runs; give it that long.
                        verification.wait = std::chrono::seconds(wait->seconds) + timing.retryBudget * 3;
                    }
                    return verification;
                },
                stop);
        });
}

} // namespace cpe
