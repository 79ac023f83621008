#pragma once

#include "forms/common/ChangeVerifier.h"
#include "forms/common/DeviceListForm.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace cpe {

// A page's change on its way from the worker that sent and judged it to the page's timer. The
// worker sends through a recording link, then judges every device it sent to (its answers, then a
// fresh report that the store takes like any report); the timer shows the outcomes as the list's
// notice and reads the list again, so the page shows what the devices now hold.
class ChangeOutcome {
public:
    using Send = std::function<void(IPageLink& link)>;
    // What a device's fresh report must show, for the record it was chosen with.
    using VerifyOf = std::function<Verification(const ap_info_stu& record)>;

    // `timerId` is the page's timer that looks for the outcome every `pollMs`.
    ChangeOutcome(IPageTimers& timers, int timerId, int pollMs)
        : timers_(timers), timerId_(timerId), pollMs_(pollMs) {}

    // On the page, before the worker starts: an earlier outcome no longer stands, and the timer
    // looks for the new one. The ticket goes with the worker: a worker replaced by a later change
    // leaves nothing behind.
    std::uint64_t Begin();
    // On the worker. Without a link that keeps answers the change is sent unverified and nothing
    // is told.
    void SendAndJudge(std::uint64_t ticket, IPageLink& link, const std::vector<ap_info_stu>& records,
                      const Send& send, const VerifyOf& verify, std::stop_token stop);
    // On the worker, for outcomes judged elsewhere; empty: nothing to tell.
    void Put(std::uint64_t ticket, std::vector<DeviceOutcome> outcomes);
    // On the page's timer: when an outcome waits, it becomes `list`'s notice (after `lead`, when
    // given) and the list is read again; the timer stops. False while nothing waits.
    bool ShowOn(DeviceListForm& list, const std::string& lead = {});
    // The outcome of the last change that was shown (tests and the page's own words).
    const std::vector<DeviceOutcome>& shown() const { return shown_; }

private:
    IPageTimers& timers_;
    int timerId_;
    int pollMs_;
    std::mutex lock_;
    std::uint64_t ticket_ = 0;
    std::optional<std::vector<DeviceOutcome>> waiting_;
    std::vector<DeviceOutcome> shown_;
};

// A queued device as a record the verifier can judge: its address and MAC.
ap_info_stu RecordOf(const SelectionRecord& device);
std::vector<ap_info_stu> RecordsOf(const std::vector<SelectionRecord>& queue);

// The notice of `outcomes`: the translated count with every device that did not confirm, in the
// failure colour unless all did.
DeviceListForm::Notice NoticeOf(const std::vector<DeviceOutcome>& outcomes, const std::string& lead = {});

} // namespace cpe
