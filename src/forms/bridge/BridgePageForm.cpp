#include "forms/bridge/BridgePageForm.h"

#include "forms/bridge/bridge_columns.h"
#include "forms/common/operate_cell.h"
#include "lang/language.h"
#include "link/log.h"
#include "link/message_types.h"

namespace cpe {
namespace {

ListOptions BridgeListOptions() {
    ListOptions options;
    options.searchedRows = false; // only a device with a stored report can be bridged
    options.logUpdates = true;
    return options;
}

} // namespace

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
      operateColumn_(PictureColumn(BridgeColumns())) {}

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
        openWizard_(record);
    }
    host_.SetAutoRefresh(true);
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void BridgePageForm::OnTimer(int id) {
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
