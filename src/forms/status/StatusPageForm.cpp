/*
 * Runs the status page: a discovery or a MAC scan ticks on the discovery timer, resends discovery
 * every third tick and stops itself after 50 ticks, with navigation and auto refresh off
 * meanwhile. OnTimer also serves the outcome poll and a refresh timer that acts once per arming.
 * Rename, Set IP and the switch buttons take their rows from the device list; a rename is sent on
 * renameWorker_, and outcome_ judges the fresh report. idle_ is the shared state: a run only
 * starts when the page is idle, and Stop only acts while a run is going.
 */
#include "forms/status/StatusPageForm.h"

#include "core/CodePage.h"
#include "forms/requests/rename_request.h"
#include "forms/rules/character_rules.h"
#include "forms/status/status_columns.h"
#include "forms/status/status_verification.h"
#include "lang/language.h"

#include <algorithm>

namespace cpe {

StatusPageForm::StatusPageForm(IDeviceListStore& store, IPageLink& link, IOperatorMessages& messages,
                               IPageHost& host, IPageTimers& timers)
    : store_(store), link_(link), messages_(messages), host_(host), timers_(timers),
      list_(store, link, StatusListColumns()), outcome_(timers, kOutcomeTimer, kOutcomePollMs) {}

// Gives "" for kNone and also for any value outside the listed cases.
const char* MacScanProblemText(MacScanProblem problem) {
    switch (problem) {
    case MacScanProblem::kNoAdapter:
        return CPE_TR("MAC scan needs an Ethernet adapter with an IPv4 address; none is in use.");
    case MacScanProblem::kNoCaptureDevice:
        return CPE_TR(
            "MAC scan cannot send its frame: the capture library lists none of the adapters in use.");
    case MacScanProblem::kNoPrivilege:
        return CPE_TR("MAC scan needs raw frames: install the cpe-rawframe helper with cap_net_raw.");
    case MacScanProblem::kNone:
        break;
    }
    return "";
}

const char* StatusPageForm::searchButtonText() const {
    return !idle_ && !scanning_ ? CPE_TR("Stop") : CPE_TR("Search");
}

const char* StatusPageForm::scanButtonText() const {
    return !idle_ && scanning_ ? CPE_TR("Stop") : CPE_TR("ScanMac");
}

// While a scan runs, the search button stops it too, not only a discovery.
void StatusPageForm::OnSearchClicked() {
    if (!idle_) {
        Stop();
        return;
    }
    StartSearchSequence(false, MacBytes{});
}

// Nothing starts here; a true answer only lets the view open the dialog, and StartMacScan starts
// the scan after OK.
bool StatusPageForm::OnScanMacClicked() {
    if (idle_) {
        return true;
    }
    Stop();
    return false;
}

bool StatusPageForm::StartMacScan(const MacBytes& mac) {
    if (!idle_) {
        return false;
    }
    // Checked before any state changes, so a refused scan leaves the page idle and the list as it
    // was.
    if (const MacScanProblem problem = link_.CheckMacScan(); problem != MacScanProblem::kNone) {
        messages_.ShowMessage(MacScanProblemText(problem), MessageIcon::Warning, false);
        return false;
    }
    StartSearchSequence(true, mac);
    return true;
}

// The search text is cleared and page 1 is shown so that every device found appears; the tick
// counter restarts at zero so each run gets its full 50 ticks.
void StatusPageForm::StartSearchSequence(bool macFilter, const MacBytes& mac) {
    idle_ = false;
    scanning_ = macFilter;
    noDeviceReason_.clear();
    BeginDiscovery(link_, macFilter, mac);
    tickCounter_ = 0;
    list_.ClearSearchText();
    list_.RefreshPage(1);
    host_.SetNavigationEnabled(false);
    host_.SetAutoRefresh(false);
    timers_.StartTimer(kDiscoveryTimer, kDiscoveryPeriodMs, false);
}

// Does nothing when already idle. A reason is asked for only when a diagnose callback is set and
// the run found no row and no online device; otherwise the reason stays as StartSearchSequence
// cleared it.
void StatusPageForm::Stop() {
    if (idle_) {
        return;
    }
    idle_ = true;
    timers_.KillTimer(kDiscoveryTimer);
    host_.SetNavigationEnabled(true);
    host_.SetAutoRefresh(true);
    list_.RefreshCurrentPage();
    if (diagnose_ && list_.rows().empty() && list_.onlineCount() == 0) {
        noDeviceReason_ = diagnose_();
    }
}

// With 1000 ms ticks, discovery is resent at ticks 3, 6, …, 48 (16 times), and tick 50 stops the
// run after about 50 seconds.
void StatusPageForm::OnTimer(int id) {
    if (id == kOutcomeTimer) {
        outcome_.ShowOn(list_);
        return;
    }
    if (id == kRefreshTimer) {
        // The refresh timer is killed before the refresh, so each ArmRefresh gives one refresh.
        timers_.KillTimer(kRefreshTimer);
        list_.RefreshCurrentPage();
        return;
    }
    // Discovery ticks that still arrive after Stop are ignored.
    if (id != kDiscoveryTimer || idle_) {
        return;
    }
    ++tickCounter_;
    if (tickCounter_ >= kDiscoveryTicks) {
        Stop();
    } else if (tickCounter_ % 3 == 0) {
        link_.SendDiscover();
        list_.RefreshPage(1);
    }
}

const DeviceRow* StatusPageForm::Row(int row) const {
    const auto& rows = list_.rows();
    // A negative or past-the-end row gives nullptr, which every caller treats as "cannot act".
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

bool StatusPageForm::BeginRename(int row) {
    const DeviceRow* r = Row(row);
    if (!r || r->itemData == kApSearched) {
        return false;
    }
    renameOld_ = list_.Text(*r, DeviceField::Name);
    return true;
}

StatusPageForm::RenameResult StatusPageForm::EndRename(int row, const std::string& newName,
                                                       std::string& shownName) {
    // Every result but Sent leaves the cell showing the old name.
    shownName = renameOld_;
    const DeviceRow* r = Row(row);
    // The same name gives Unchanged, an empty one RestoreOld; PrepareRename may still refuse with
    // a warning.
    if (!r || r->itemData == kApSearched || newName == renameOld_) {
        return RenameResult::Unchanged;
    }
    if (newName.empty()) {
        return RenameResult::RestoreOld;
    }
    const SelectionRecord device = MakeSelection(*r);
    std::string accepted;
    if (RuleMessage message = PrepareRename(newName, device.type, accepted)) {
        messages_.ShowMessage(message, MessageIcon::Warning, false);
        return RenameResult::Refused;
    }
    shownName = accepted;
    // The list shows the accepted name at once, before the device has answered.
    list_.SetText(row, DeviceField::Name, shownName);
    const std::uint64_t ticket = outcome_.Begin();
    // The record, selection and name are copied into the worker, so it no longer reads the row;
    // the stop token is checked before sending, so a stopped worker sends nothing.
    renameWorker_.Start([&link = link_, &outcome = outcome_, ticket, record = r->record, device,
                         name = shownName](std::stop_token stop) {
        outcome.SendAndJudge(
            ticket, link, {record},
            [&](IPageLink& to) {
                if (!stop.stop_requested()) {
                    SendRename(to, device.ip, device.mac, name);
                }
            },
            [&](const ap_info_stu&) { return RenameVerification(name); }, stop);
    });
    // The list is read again 2000 ms later to pick up the device's new report.
    ArmRefresh();
    return RenameResult::Sent;
}

std::optional<std::string> StatusPageForm::WebLink(int row) const {
    const DeviceRow* r = Row(row);
    if (!r || r->itemData == kApSearched) {
        return std::nullopt;
    }
    // Built from the IP text the list shows for the row.
    return "http://" + list_.Text(*r, DeviceField::Ip);
}

void StatusPageForm::ArmRefresh() {
    timers_.StartTimer(kRefreshTimer, kRefreshDelayMs, true);
}

std::optional<StatusPageForm::IpsetRequest> StatusPageForm::PrepareSetIp() {
    IpsetRequest request;
    request.queue = list_.TickedRows();
    if (request.queue.empty()) {
        messages_.ShowMessage(CPE_TR("Please select the devices!"), MessageIcon::Warning, false);
        return std::nullopt;
    }
    ap_info_stu record;
    // Without a stored report for the first queued device the addressing bytes stay zero.
    if (store_.GetApInfo(request.queue.front().mac, record)) {
        // Address mode, address, mask, gateway, DNS servers and one more byte of the report.
        const auto report = record.report();
        // Copies 22 bytes of the report starting at the address-mode offset.
        std::copy_n(report.begin() + static_cast<std::ptrdiff_t>(report_offset::ip_mode),
                    request.addressing.size(), request.addressing.begin());
    }
    return request;
}

std::optional<StatusPageForm::SwitchRequest> StatusPageForm::PrepareSwitch(SwitchKind kind) {
    SwitchRequest request;
    // Ticked rows that the switch does not apply to (by device type and work mode) are left out
    // without a message.
    request.queue = list_.TickedRows([kind](const DeviceRow& row) {
        return SwitchApplies(kind, row.record.ap_type(), row.record.work_mode());
    });
    if (request.queue.empty()) {
        messages_.ShowMessage(CPE_TR("Please select configurable devices!"), MessageIcon::Warning, false);
        return std::nullopt;
    }
    ap_info_stu record;
    if (store_.GetApInfo(request.queue.front().mac, record)) {
        // Any non-zero switch value of the first device starts the dialog at 1; with no stored
        // report it starts at 0.
        request.initialValue = SwitchValue(kind, record) != 0 ? 1 : 0;
    }
    return request;
}

} // namespace cpe
