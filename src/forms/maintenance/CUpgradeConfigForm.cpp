/*
 * Runs a firmware upgrade of the selected devices of one chosen model as a timer-driven sequence
 * of phases. While choosing, the model and file can be set. Start checks and confirms the file,
 * builds the request payload and enters the transfer phase, which starts a file server. Server
 * ticks wait for the server, then SendBatch sends requests to a batch of devices on a worker.
 * Batch ticks move to the next batch once the current one settles or times out. The transfer tick
 * then moves to the upgrading phase, whose ticks send discovery requests until the range ends.
 * Finish is the only way to the closed phase, and ShowStatus keeps each device's furthest status.
 */
#include "forms/maintenance/CUpgradeConfigForm.h"

#include "core/CodePage.h"
#include "lang/language.h"
#include "link/ap_info.h"
#include "link/log.h"

#include <algorithm>
#include <filesystem>

namespace cpe {
namespace {

// A batch has ended when every device has answered one way or the other, or left the store.
bool BatchSettled(int status) {
    return status == 0 || status == kApUpgradeWait || status == kApUpgradeSuccess || status == kApUpgradeFail;
}

// Every timer the form starts. Finish kills all of them, whichever are running.
constexpr int kAllTimers[] = {CUpgradeConfigForm::kTransferTimer, CUpgradeConfigForm::kUpgradeTimer,
                              CUpgradeConfigForm::kBatchTimer, CUpgradeConfigForm::kStatusTimer,
                              CUpgradeConfigForm::kServerTimer};

} // namespace

// models_ is built from the moved-in selection_, which needs selection_ declared before models_.
CUpgradeConfigForm::CUpgradeConfigForm(std::vector<SelectionRecord> selection, IPageLink& link,
                                       IDeviceStatusStore& status, IOperatorMessages& messages,
                                       IPageTimers& timers, IFileServer& server)
    : selection_(std::move(selection)), link_(link), status_(status), messages_(messages), timers_(timers),
      server_(server), models_(DistinctModels(selection_)) {
    for (const SelectionRecord& entry : selection_) {
        // One state per selected entry, including other models. furthest starts at 0, below any
        // upgrade status.
        devices_.push_back({entry, 0, std::nullopt});
    }
}

CUpgradeConfigForm::~CUpgradeConfigForm() {
    // Stops the worker first, so no request is sent after the server stops.
    worker_.Stop();
    server_.Stop();
}

void CUpgradeConfigForm::SetModelIndex(int index) {
    // Ignored once the run has started, or when the index is out of range.
    if (phase_ == Phase::Choosing && index >= 0 && index < static_cast<int>(models_.size())) {
        modelIndex_ = index;
    }
}

void CUpgradeConfigForm::SetFile(const std::string& path) {
    if (phase_ != Phase::Choosing) {
        return;
    }
    // The folder is what the file server serves. The name is what the devices are told to fetch.
    const std::filesystem::path chosen(path);
    path_ = path;
    fileName_ = chosen.filename().string();
    folder_ = chosen.parent_path().string();
}

bool CUpgradeConfigForm::CheckFile(std::string& nameInCodePage) {
    if (path_.empty()) {
        messages_.ShowMessage(CPE_TR("Please select the upgrade file!"), MessageIcon::Warning, true);
        return false;
    }
    if (!HasFirmwareExtension(path_)) {
        messages_.ShowMessage(CPE_TR("Upgrade file is not .bin file!"), MessageIcon::Warning, true);
        return false;
    }
    // A cut name would send the devices after a file that does not exist.
    nameInCodePage = ConsoleCodePage().FromUtf8(fileName_);
    // The limit is in console code page bytes, not UTF-8 bytes.
    if (nameInCodePage.size() > kMaxUpgradeNameBytes) {
        messages_.ShowMessage(CPE_TR("Upgrade file name is too long!"), MessageIcon::Warning, true);
        return false;
    }
    return true;
}

bool CUpgradeConfigForm::CheckChosenFile() {
    std::string name;
    return CheckFile(name);
}

bool CUpgradeConfigForm::Start() {
    if (phase_ != Phase::Choosing || models_.empty()) {
        return false;
    }
    std::string name;
    if (!CheckFile(name) || !messages_.Confirm(CPE_TR("Are you sure you want to upgrade?"))) {
        return false;
    }
    // The payload is built once and copied into each batch's worker.
    payload_ = BuildUpgradePayload(name, FirmwareFileSize(path_));
    BeginTransfer();
    return true;
}

void CUpgradeConfigForm::BeginTransfer() {
    phase_ = Phase::Transfer;
    // Start has checked that models_ is not empty, and SetModelIndex keeps the index in range.
    const int model = models_[static_cast<std::size_t>(modelIndex_)].type;
    chosen_.clear();
    std::copy_if(selection_.begin(), selection_.end(), std::back_inserter(chosen_),
                 [model](const SelectionRecord& e) { return e.type == model; });
    pending_ = chosen_;
    inProgress_.clear();
    // Ceiling division: for example, 25 devices in batches of 10 gives 3 batches, and so 3 times
    // the ticks per batch.
    const int batches = (static_cast<int>(pending_.size()) + kBatchSize - 1) / kBatchSize;
    transferRange_ = kTransferTicksPerBatch * batches;
    searchesLeft_ = kSearches;
    allSent_ = false;
    transferTick_ = waitTick_ = upgradeTick_ = serverTick_ = 0;
    // When the server does not start, the run closes as cancelled before any timer starts.
    if (!server_.Start(folder_)) {
        ShowServerFailure();
        return;
    }
    timers_.StartTimer(kServerTimer, kTickMs, false);
    timers_.StartTimer(kTransferTimer, kTickMs, false);
    timers_.StartTimer(kStatusTimer, kTickMs, false);
}

void CUpgradeConfigForm::SendBatch() {
    if (pending_.empty()) {
        return;
    }
    // Each batch restarts its wait timer and wait count from zero.
    timers_.KillTimer(kBatchTimer);
    waitTick_ = 0;
    const std::size_t count = std::min<std::size_t>(pending_.size(), kBatchSize);
    inProgress_.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    // Batch and payload are copied into the lambda, so the worker never reads inProgress_ or
    // payload_ while the timer thread replaces them. Stop is checked between devices.
    worker_.Start([this, batch = inProgress_, payload = payload_](std::stop_token stop) {
        for (const SelectionRecord& entry : batch) {
            if (stop.stop_requested()) {
                return;
            }
            status_.ResetApUpgradeFail(entry.mac);
            // A send failure is only logged; the device's reported status decides how it ends.
            if (!link_.SendPacketMutilcast(entry.ip, KORVA_APUpgradeRequest, payload, entry.mac, true)) {
                LOG_ERROR("upgrade request to %s (%s) not sent", entry.ip.c_str(), entry.mac.c_str());
            }
        }
    });
    timers_.StartTimer(kBatchTimer, kTickMs, false);
}

void CUpgradeConfigForm::OnTimer(int id) {
    if (phase_ == Phase::Choosing || phase_ == Phase::Closed) {
        return; // a tick queued before the end
    }
    switch (id) {
    case kTransferTimer:
        OnTransferTick();
        break;
    case kUpgradeTimer:
        OnUpgradeTick();
        break;
    case kBatchTimer:
        OnBatchTick();
        break;
    case kStatusTimer:
        ShowStatus();
        break;
    case kServerTimer:
        OnServerTick();
        break;
    default:
        break;
    }
}

void CUpgradeConfigForm::OnServerTick() {
    ++serverTick_;
    const bool ready = server_.state() == IFileServer::State::Ready;
    // When the server is ready, this waits at least kServerFirstLook ticks; otherwise it waits up
    // to kServerLastLook ticks. Either way, the first batch is sent after that.
    if ((ready && serverTick_ >= kServerFirstLook) || serverTick_ >= kServerLastLook) {
        timers_.KillTimer(kServerTimer);
        if (!ready) {
            LOG_INFO("file server not ready after %d s; the upgrade requests go out all the same",
                     serverTick_);
        }
        SendBatch();
    }
}

void CUpgradeConfigForm::OnBatchTick() {
    ++waitTick_;
    // An empty batch counts as settled.
    const bool settled =
        std::all_of(inProgress_.begin(), inProgress_.end(),
                    [this](const SelectionRecord& e) { return BatchSettled(status_.GetApStatus(e.mac)); });
    if (waitTick_ < kWaitLimit && !settled) {
        return;
    }
    timers_.KillTimer(kBatchTimer);
    // Devices still waiting are asked for their upgrade state once more before the next batch.
    for (const SelectionRecord& entry : inProgress_) {
        if (status_.IsApWaitingUpgrade(entry.mac)) {
            link_.SendPacketMutilcast(entry.ip, KORVA_APUpgradeStateRequest, {}, entry.mac, true);
        }
    }
    if (!pending_.empty()) {
        SendBatch();
    } else {
        allSent_ = true;
    }
}

void CUpgradeConfigForm::OnTransferTick() {
    ++transferTick_;
    // The transfer phase ends when every batch is sent or its range runs out, whichever comes
    // first.
    if (!allSent_ && transferTick_ < transferRange_) {
        return;
    }
    timers_.KillTimer(kTransferTimer);
    // When every chosen device has reported failure, the run ends at once, skipping the upgrade
    // wait.
    if (AllFailed()) {
        ShowStatus();
        Finish(Outcome::Ok);
        return;
    }
    phase_ = Phase::Upgrading;
    upgradeTick_ = 0;
    searchesLeft_ = kSearches;
    timers_.StartTimer(kUpgradeTimer, kTickMs, false);
}

void CUpgradeConfigForm::OnUpgradeTick() {
    // With n searches left, discovery goes out at tick kSearchMark − kSearchSpacing·n. For
    // example, mark 30 and spacing 10 with 2 left send at ticks 10 and 20.
    if (searchesLeft_ > 0 && upgradeTick_ + kSearchSpacing * searchesLeft_ == kSearchMark) {
        --searchesLeft_;
        link_.SendDiscover();
    }
    ++upgradeTick_;
    if (upgradeTick_ >= kUpgradeRange) {
        ShowStatus();
        Finish(Outcome::Ok);
    }
}

bool CUpgradeConfigForm::AllFailed() {
    // An empty chosen list is never all failed.
    return !chosen_.empty() && std::all_of(chosen_.begin(), chosen_.end(), [this](const SelectionRecord& e) {
        return status_.GetApStatus(e.mac) == kApUpgradeFail;
    });
}

void CUpgradeConfigForm::ShowStatus() {
    for (DeviceState& device : devices_) {
        device.status = status_.GetApStatus(device.entry.mac);
        // furthest only rises, and only for statuses from wait to fail. A status outside that
        // range, such as 0, leaves it unchanged.
        if (device.status >= kApUpgradeWait && device.status <= kApUpgradeFail) {
            device.furthest = std::max(device.furthest, device.status);
        }
        // The last known transfer is kept when the server no longer reports one.
        if (std::optional<FileTransfer> transfer = server_.Transfer(device.entry.ip)) {
            device.transfer = transfer;
        }
    }
}

void CUpgradeConfigForm::OnServerChanged() {
    // A server failure ends the run only during the transfer phase.
    if (phase_ == Phase::Transfer && server_.state() == IFileServer::State::Failed) {
        ShowServerFailure();
    }
}

void CUpgradeConfigForm::ShowServerFailure() {
    if (phase_ == Phase::Closed) {
        return;
    }
    const IFileServer::Failure failure = server_.failure();
    LOG_ERROR("file server failed (exit code %d): %s", failure.exitCode, failure.reason.c_str());
    // The devices cannot fetch anything: stop before a single request, and say what would help.
    Finish(Outcome::Cancel);
    // Separates a port privilege failure from any other start failure. The server's own reason is
    // appended when it gives one.
    const char* what = failure.exitCode == kFileServerNeedsPrivilege
                           ? CPE_TR("The file server may not use its port without a privilege.")
                           : CPE_TR("The file server could not start.");
    std::string text = TranslateText(what);
    if (!failure.reason.empty()) {
        text += "\n" + failure.reason;
    }
    messages_.ShowMessage(text, MessageIcon::Warning, true);
}

void CUpgradeConfigForm::Close() {
    Finish(Outcome::Cancel);
}

void CUpgradeConfigForm::Finish(Outcome outcome) {
    // Repeated calls, such as Close after the run ended, change nothing.
    if (phase_ == Phase::Closed) {
        return;
    }
    for (int id : kAllTimers) {
        timers_.KillTimer(id);
    }
    worker_.Stop();
    server_.Stop();
    phase_ = Phase::Closed;
    outcome_ = outcome;
}

const char* CUpgradeConfigForm::ResultText(const DeviceState& device) const {
    // Devices of other models were never sent a request.
    if (device.entry.type != chosenModel()) {
        return CPE_TR("Not in this run: another model");
    }
    switch (device.furthest) {
    case kApUpgradeSuccess:
        return CPE_TR("Upgraded");
    case kApUpgradeFail:
        return CPE_TR("Upgrade failed: the device reported it");
    default:
        return CPE_TR("Upgrade failed: no result reported");
    }
}

std::vector<UpgradeRunResult> CUpgradeConfigForm::Results() const {
    std::vector<UpgradeRunResult> results;
    // Before Start there is nothing to report.
    if (phase_ == Phase::Choosing) {
        return results;
    }
    for (const DeviceState& device : devices_) {
        if (device.entry.type == chosenModel()) {
            // A device counts as a failed transfer only when the server reported a transfer for it
            // and marked it failed.
            results.push_back({device.entry, device.furthest, device.transfer && device.transfer->failed});
        }
    }
    return results;
}

const char* CUpgradeConfigForm::phaseLabel() const {
    // A run closed after upgrade ticks began keeps the upgrading label.
    return phase_ == Phase::Upgrading || (phase_ == Phase::Closed && upgradeTick_ > 0)
               ? CPE_TR("Firmware upgrading progress")
               : CPE_TR("Upgrade file transfer progress");
}

int CUpgradeConfigForm::progressMax() const {
    // At least 1, so an empty transfer range still gives a usable progress maximum.
    return phase_ == Phase::Transfer ? std::max(transferRange_, 1) : kUpgradeRange;
}

int CUpgradeConfigForm::progressValue() const {
    if (phase_ == Phase::Transfer) {
        return std::min(transferTick_, transferRange_);
    }
    // A run that ran its full upgrade range shows as complete.
    if (phase_ == Phase::Closed && upgradeTick_ >= kUpgradeRange) {
        return kUpgradeRange;
    }
    return upgradeTick_;
}

} // namespace cpe
