/*
 * Runs a firmware campaign over a fixed device list as a state machine with no I/O. Next moves
 * Pending devices into Transferring, and the transfer, report and return callbacks carry each
 * device on through Installing and Returning to Upgraded or Failed. Tick advances time and fails
 * devices that stay too long in a phase. Each state change notifies the observer through Changed.
 * Each failure goes through Fail, which counts it and re-runs CheckStop. Once stop_ is set it is
 * never cleared, so Next starts nothing more while the running devices may still finish.
 */
#include "forms/fleet/CampaignScheduler.h"

#include <algorithm>

namespace cpe {
namespace {

// A type-12 report's first byte.
constexpr int kReportWait = 0;
constexpr int kReportFailed = 1;

} // namespace

CampaignScheduler::CampaignScheduler(std::vector<CampaignDevice> devices, CampaignLimits limits)
    : devices_(std::move(devices)), limits_(limits) {
    // A maxFailures of 0 would stop the campaign before any device fails; the clamp to 1 prevents
    // that. parallel is likewise held at 1 or more, and canary at 0 or more.
    limits_.parallel = std::max(limits_.parallel, 1);
    limits_.canary = std::max(limits_.canary, 0);
    limits_.maxFailures = std::max(limits_.maxFailures, 1);
}

// Linear search; with duplicate MACs the first match wins.
std::size_t CampaignScheduler::IndexOf(const std::string& mac) const {
    const auto it =
        std::find_if(devices_.begin(), devices_.end(), [&](const CampaignDevice& d) { return d.mac == mac; });
    return static_cast<std::size_t>(it - devices_.begin());
}

int CampaignScheduler::running() const {
    return static_cast<int>(std::count_if(devices_.begin(), devices_.end(),
                                          [](const CampaignDevice& d) { return IsRunning(d.state); }));
}

// True while any canary device that has already started is still in a running state.
bool CampaignScheduler::CanaryRunning() const {
    return std::any_of(canary_.begin(), canary_.end(),
                       [this](std::size_t i) { return IsRunning(devices_[i].state); });
}

std::vector<std::size_t> CampaignScheduler::Next() {
    std::vector<std::size_t> started;
    CheckStop();
    if (stop_ != CampaignStop::None) {
        return started;
    }
    const int active = running();
    if (limits_.lockStep && active > 0) {
        return started;
    }
    // inCanary means the canary quota is not yet filled. Once it is filled, nothing starts while a
    // canary device runs, and a failed canary has already set stop_ through CheckStop.
    const bool inCanary = static_cast<int>(canary_.size()) < limits_.canary;
    if (!inCanary && CanaryRunning()) {
        return started; // nothing else starts before the canary is back
    }
    // Example: parallel 10 with 3 running gives room 7. With canary 1 and no canary started yet,
    // the first Pending device becomes the canary and the loop breaks at the next Pending one, so
    // only that one starts.
    int room = limits_.parallel - active;
    for (std::size_t i = 0; i < devices_.size() && room > 0; ++i) {
        if (devices_[i].state != CampaignState::Pending) {
            continue;
        }
        if (static_cast<int>(canary_.size()) < limits_.canary) {
            canary_.push_back(i);
        } else if (inCanary) {
            break; // the canary is complete; the rest waits for its outcome
        }
        // Move then resets this device's phase ticks and sent bytes.
        devices_[i].startedTick = tick_;
        Move(i, CampaignState::Transferring);
        started.push_back(i);
        --room;
    }
    return started;
}

void CampaignScheduler::OnTransfer(std::size_t index, const FileTransfer& transfer) {
    if (index >= devices_.size() || !IsRunning(devices_[index].state)) {
        return;
    }
    CampaignDevice& d = devices_[index];
    // A report with unchanged bytes is dropped so the observer is not called for nothing. A done
    // transfer still passes while the device is Transferring, so it can move on.
    if (d.sent == transfer.sent && d.size == transfer.size &&
        !(transfer.done && d.state == CampaignState::Transferring)) {
        return;
    }
    d.sent = transfer.sent;
    d.size = transfer.size;
    if (transfer.done && d.state == CampaignState::Transferring) {
        d.state = CampaignState::Installing; // same time-out: the report comes after the install
    }
    Changed(index);
}

void CampaignScheduler::OnReport(std::size_t index, int result) {
    if (index >= devices_.size()) {
        return;
    }
    const CampaignState state = devices_[index].state;
    // Late or duplicate reports arriving after these two states are ignored.
    if (state != CampaignState::Transferring && state != CampaignState::Installing) {
        return;
    }
    // A wait result changes nothing, not even the phase clock.
    if (result == kReportWait) {
        return;
    }
    if (result == kReportFailed) {
        Fail(index, "the device reported a failed upgrade");
        return;
    }
    // Reset here because Move resets phaseTicks only on entering Transferring; the return time-out
    // therefore counts from the report.
    devices_[index].phaseTicks = 0;
    Move(index, CampaignState::Returning);
}

void CampaignScheduler::OnReturned(std::size_t index, const std::string& version) {
    if (index >= devices_.size() || devices_[index].state != CampaignState::Returning) {
        return;
    }
    CampaignDevice& d = devices_[index];
    d.version = version;
    // Returning with the pre-upgrade version is a failure; any other version, older ones included,
    // counts as upgraded.
    if (version == d.versionBefore) {
        Fail(index, "came back with the same version " + version);
        return;
    }
    d.endedTick = tick_;
    Move(index, CampaignState::Upgraded);
    CheckStop();
}

void CampaignScheduler::OnRestarted(std::size_t index, const std::string& version) {
    // Only an Installing device, which has the whole file, qualifies. It passes through Returning
    // because OnReturned accepts only that state.
    if (index >= devices_.size() || devices_[index].state != CampaignState::Installing) {
        return;
    }
    devices_[index].phaseTicks = 0;
    Move(index, CampaignState::Returning);
    OnReturned(index, version);
}

// Example: with reportTicks 120, a device still Transferring or Installing at its 120th tick
// fails, since moving to Installing does not reset the count. Returning is timed separately
// against returnTicks.
void CampaignScheduler::Tick() {
    ++tick_;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        CampaignDevice& d = devices_[i];
        if (!IsRunning(d.state)) {
            continue;
        }
        ++d.phaseTicks;
        if (d.state == CampaignState::Returning && d.phaseTicks >= limits_.returnTicks) {
            Fail(i, "not back with a new version within " + std::to_string(limits_.returnTicks) + " s");
        } else if (d.state != CampaignState::Returning && d.phaseTicks >= limits_.reportTicks) {
            Fail(i, "no result reported within " + std::to_string(limits_.reportTicks) + " s");
        }
    }
}

void CampaignScheduler::Interrupt() {
    // Only the first stop reason is kept; a canary or failure stop is never overwritten.
    if (stop_ == CampaignStop::None) {
        stop_ = CampaignStop::Interrupted;
    }
}

// A stopped campaign counts as finished once nothing runs, even with devices still Pending.
bool CampaignScheduler::Finished() const {
    if (running() > 0) {
        return false;
    }
    if (stop_ != CampaignStop::None) {
        return true;
    }
    return std::none_of(devices_.begin(), devices_.end(),
                        [](const CampaignDevice& d) { return d.state == CampaignState::Pending; });
}

CampaignCounts CampaignScheduler::counts() const {
    CampaignCounts c;
    for (const CampaignDevice& d : devices_) {
        // A device from an earlier run that ended in any final state counts as skipped, whatever
        // that state is.
        if (d.earlier && !IsRunning(d.state) && d.state != CampaignState::Pending) {
            ++c.skipped; // done in an earlier run
            continue;
        }
        switch (d.state) {
        case CampaignState::Upgraded:
            ++c.upgraded;
            break;
        case CampaignState::Failed:
            ++c.failed;
            break;
        case CampaignState::Skipped:
            ++c.skipped;
            break;
        case CampaignState::Pending:
            ++c.notStarted;
            break;
        // Every other state, such as Transferring, Installing or Returning, counts as running.
        default:
            ++c.running;
            break;
        }
    }
    return c;
}

void CampaignScheduler::CheckStop() {
    if (stop_ != CampaignStop::None) {
        return;
    }
    // A failed canary stops the campaign regardless of maxFailures, and it is checked first, so it
    // is the reason reported when both conditions hold.
    const bool canaryFailed = std::any_of(canary_.begin(), canary_.end(), [this](std::size_t i) {
        return devices_[i].state == CampaignState::Failed;
    });
    if (canaryFailed) {
        stop_ = CampaignStop::CanaryFailed;
    } else if (failures_ >= limits_.maxFailures) {
        stop_ = CampaignStop::TooManyFailures;
    }
}

void CampaignScheduler::Move(std::size_t index, CampaignState state, std::string reason) {
    devices_[index].state = state;
    devices_[index].reason = std::move(reason);
    if (state == CampaignState::Transferring) {
        devices_[index].phaseTicks = 0;
        devices_[index].sent = 0;
    }
    Changed(index);
}

// endedTick is set before Move so that the observer already sees it.
void CampaignScheduler::Fail(std::size_t index, std::string reason) {
    ++failures_;
    devices_[index].endedTick = tick_;
    Move(index, CampaignState::Failed, std::move(reason));
    CheckStop();
}

void CampaignScheduler::Changed(std::size_t index) {
    if (observer_) {
        observer_(index);
    }
}

const char* CampaignStopText(CampaignStop stop) {
    switch (stop) {
    case CampaignStop::None:
        return "every selected device was tried";
    case CampaignStop::CanaryFailed:
        return "stopped: a canary device did not come back upgraded";
    case CampaignStop::TooManyFailures:
        return "stopped: too many devices failed";
    case CampaignStop::Interrupted:
        return "stopped: interrupted";
    }
    return "";
}

} // namespace cpe
