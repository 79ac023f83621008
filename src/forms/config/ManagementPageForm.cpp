#include "forms/config/ManagementPageForm.h"

#include "forms/common/operate_cell.h"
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
    return StoredRecord(store_, target_.mac);
}

void ManagementPageForm::OnDialogClosed() {
    host_.SetAutoRefresh(true);
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

void ManagementPageForm::OnTimer(int id) {
    if (id == kRefreshTimer) {
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
    }
}

void ManagementPageForm::StartSend() {
    // The worker takes its own copies: the next Save may clear the area while it still sends.
    sendWorker_.Start([&link = link_, target = target_, save = pending_](std::stop_token stop) {
        SendPendingSave(link, target, save, stop);
    });
}

} // namespace cpe
