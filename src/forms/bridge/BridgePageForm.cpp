#include "forms/bridge/BridgePageForm.h"

#include "forms/bridge/bridge_columns.h"
#include "forms/common/operate_cell.h"
#include "lang/language.h"
#include "link/log.h"
#include "link/message_types.h"
#include "store/vocabulary.h"

namespace cpe {
namespace {

ListOptions BridgeListOptions() {
    ListOptions options;
    options.searchedRows = false; // only a device with a stored report can be bridged
    options.logUpdates = true;
    return options;
}

} // namespace

bool IsBridgeOutcome(int status) {
    return status == kApBridgeSuccess || status == kApBridgeFail;
}

bool ModeSwitchAllowsBridge(int modeButtonStatus) {
    constexpr int kSwitchOff = 0, kSwitchStation = 2;
    return modeButtonStatus == kSwitchOff || modeButtonStatus == kSwitchStation;
}

void SearchApThreadFunc(IPageLink& link, const BridgeTarget& target) {
    LOG_INFO("Start SearchApThreadFunc(ip, mac, msg_type:msg_type:KORVA_APSearchApRequest)");
    link.SendPacketMutilcast(target.ip, KORVA_APSearchApRequest, {}, target.mac, true);
    LOG_INFO("End SearchApThreadFunc(ip:%s, mac:%s) KORVA_APSearchApRequest", target.ip.c_str(),
             target.mac.c_str());
}

BridgePageForm::BridgePageForm(IDeviceListStore& store, IPageLink& link, IPageHost& host, IPageTimers& timers,
                               IOperatorMessages& messages)
    : store_(store), link_(link), host_(host), timers_(timers), messages_(messages),
      list_(store, link, BridgeColumns(), BridgeListOptions()),
      operateColumn_(PictureColumn(BridgeColumns())), verification_(timers, kVerifyTimer, kVerifyPollMs) {}

void BridgePageForm::OnCellClicked(int row, int column) {
    const std::optional<SelectionRecord> chosen = OperateTarget(list_, row, column);
    if (!chosen) {
        return;
    }
    target_ = BridgeTarget{chosen->ip, chosen->mac, chosen->type};
    host_.SetAutoRefresh(false);
    const ap_info_stu record = StoredRecord(store_, target_.mac);
    if (!ModeSwitchAllowsBridge(record.mode_btn_status())) {
        messages_.ShowMessage(kModeSwitchRefusal, MessageIcon::Warning, true);
    } else if (openWizard_) {
        RunWizard(record);
    }
    host_.SetAutoRefresh(true);
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void BridgePageForm::RunWizard(const ap_info_stu& record) {
    // The answer sets "Bridge success" or "Bridge fail"; an earlier outcome must not pass for it.
    const int before = status_ ? status_->GetApStatus(target_.mac) : kApOnline;
    const bool reset = status_ && IsBridgeOutcome(before) && status_->SetApStatus(target_.mac, kApOnline);
    const std::optional<BridgeSave> saved = openWizard_(record);
    if (!saved) {
        if (reset && status_->GetApStatus(target_.mac) == kApOnline) {
            status_->SetApStatus(target_.mac, before); // nothing was sent: the old outcome stands
        }
        return;
    }
    opened_ = record;
    saved_ = *saved;
    if (status_ && outcomeShown_) {
        outcomeTicksLeft_ = kOutcomeTicks;
        timers_.StartTimer(kOutcomeTimer, kOutcomeTickMs, false);
        OnOutcomeTick(); // a fast answer is told at once
    }
}

void BridgePageForm::OnOutcomeTick() {
    if (outcomeTicksLeft_ <= 0) {
        return;
    }
    const int status = status_->GetApStatus(target_.mac);
    const bool answered = IsBridgeOutcome(status);
    if (!answered && --outcomeTicksLeft_ > 0) {
        return;
    }
    outcomeTicksLeft_ = 0;
    timers_.KillTimer(kOutcomeTimer);
    list_.RefreshCurrentPage();
    if (answered) {
        outcomeShown_(GetApStatusText(status), IsFailureStatus(status));
    } else {
        outcomeShown_(TranslateText(kBridgeNoAnswer), true);
    }
    VerifyStation(answered ? status : 0);
}

// The answer is told at once; the station's fresh report then goes to the store, so the list
// shows what the station now holds, and the notice says whether it confirms the bridge.
void BridgePageForm::VerifyStation(int status) {
    answered_ = status;
    const std::uint64_t ticket = verification_.Begin();
    verifyWorker_.Start(
        [this, ticket, status, record = opened_, target = target_, save = saved_](std::stop_token stop) {
            const AnswerBook* answers = link_.answerBook();
            if (!answers) {
                verification_.Put(ticket, {});
                return;
            }
            DeviceOutcome outcome;
            outcome.mac = target.mac;
            outcome.ip = target.ip;
            outcome.sent = {SentRequest{target.ip, KORVA_APBridgeSetRequest, {}, target.mac, {}}};
            const bool success = status == kApBridgeSuccess;
            // After a refusal or no answer the station stays where it was: any report tells what it holds.
            Verification verification = success ? BridgeVerification(save) : Verification{};
            ChangeVerifier(link_, *answers, link_.verifyTiming(), stop)
                .VerifyReport(record, verification, ChangeVerifier::Clock::now(), outcome);
            outcome.answer = "type " + std::to_string(KORVA_APBridgeSetRequest) + ": " +
                             (status ? GetApStatusText(status) : std::string("none"));
            if (!success) {
                outcome.verified = false;
                outcome.fault = status ? OutcomeFault::kRefused : OutcomeFault::kNoAnswer;
            }
            verification_.Put(ticket, {outcome});
        });
}

void BridgePageForm::ShowVerification() {
    const std::string lead = answered_ ? GetApStatusText(answered_) : TranslateText(kBridgeNoAnswer);
    if (verification_.ShowOn(list_, lead) && answered_ && status_) {
        // The fresh report carries no answer: the status column keeps the one the device gave.
        status_->SetApStatus(target_.mac, answered_);
        list_.RefreshCurrentPage();
    }
}

void BridgePageForm::OnTimer(int id) {
    if (id == kVerifyTimer) {
        ShowVerification();
        return;
    }
    if (id == kOutcomeTimer) {
        OnOutcomeTick();
        return;
    }
    if (id == kRefreshTimer) {
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
    }
}

void BridgePageForm::RequestSurvey() {
    // The worker takes its own copy: a new "Operate" click may change the target while it sends.
    requestSent_ = false;
    surveyWorker_.Start([&link = link_, &sent = requestSent_, target = target_](std::stop_token) {
        SearchApThreadFunc(link, target);
        sent = true;
    });
}

} // namespace cpe
