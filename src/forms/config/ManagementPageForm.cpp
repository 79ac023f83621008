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
    static const std::vector<ListColumn> columns = {
        SpecialColumn(CPE_TR("Serial"), 60, CellKind::Serial),
        TextColumn(CPE_TR("Location"), 100, DeviceField::Name, kByName),
        TextColumn(CPE_TR("Type"), 80, DeviceField::Type, kByType),
        TextColumn(CPE_TR("IP"), 132, DeviceField::Ip, kByIp),
        TextColumn(CPE_TR("MAC"), 132, DeviceField::Mac, kByMac),
        TextColumn(CPE_TR("OperationMode"), 96, DeviceField::WorkMode, kByWorkMode),
        TextColumn(CPE_TR("SSID"), 130, DeviceField::Ssid, kBySsid),
        TextColumn(CPE_TR("Channel"), 80, DeviceField::Channel, kByChannel),
        TextColumn(CPE_TR("SecureMode"), 90, DeviceField::SecureMode, kBySecureMode),
        TextColumn(CPE_TR("Power"), 70, DeviceField::TxPower, kByPower),
        SpecialColumn(CPE_TR("Operate"), 70, CellKind::Picture),
    };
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
