/*
 * Carries a change's per-device outcomes from the worker to the page's timer, guarded by one mutex
 * and a ticket. Begin clears the slot, raises the ticket and starts the timer. SendAndJudge sends,
 * judges each device it sent to and Puts the result. Put keeps it only for the current ticket, and
 * ShowOn takes it, stops the timer and shows it.
 */
#include "forms/common/ChangeOutcome.h"

#include "forms/common/RecordingLink.h"

#include <algorithm>
#include <iterator>

namespace cpe {

ap_info_stu RecordOf(const SelectionRecord& device) {
    ap_info_stu record;
    record.set_mac(device.mac);
    record.set_ip(device.ip);
    record.set_ap_type(static_cast<std::uint16_t>(device.type));
    return record;
}

std::vector<ap_info_stu> RecordsOf(const std::vector<SelectionRecord>& queue) {
    std::vector<ap_info_stu> records;
    records.reserve(queue.size());
    std::transform(queue.begin(), queue.end(), std::back_inserter(records), RecordOf);
    return records;
}

DeviceListForm::Notice NoticeOf(const std::vector<DeviceOutcome>& outcomes, const std::string& lead) {
    const bool all =
        std::all_of(outcomes.begin(), outcomes.end(), [](const DeviceOutcome& o) { return o.verified; });
    const std::string count = ConfirmationNotice(outcomes);
    // The second member is true only when every outcome verified. Example: lead "Saved" gives
    // "Saved; 2 of 3 devices confirmed the change; ...".
    return {lead.empty() ? count : lead + "; " + count, all};
}

std::uint64_t ChangeOutcome::Begin() {
    std::uint64_t ticket = 0;
    {
        std::lock_guard guard(lock_);
        // Cleared under the lock so an earlier worker's outcome cannot be shown for this change.
        waiting_.reset();
        ticket = ++ticket_;
    }
    timers_.StartTimer(timerId_, pollMs_, false);
    return ticket;
}

void ChangeOutcome::SendAndJudge(std::uint64_t ticket, IPageLink& link,
                                 const std::vector<ap_info_stu>& records, const Send& send,
                                 const VerifyOf& verify, std::stop_token stop) {
    RecordingLink recorder(link, true);
    const AnswerBook* answers = link.answerBook();
    // The mark is taken before sending so no answer to these requests is missed.
    const std::uint64_t mark = answers ? answers->Mark() : 0;
    const auto since = ChangeVerifier::Clock::now();
    send(recorder);
    // Putting an empty list still fills the slot, so ShowOn stops the timer.
    if (!answers || stop.stop_requested()) {
        Put(ticket, {}); // nothing to tell: the timer stops
        return;
    }
    const std::vector<SentRequest> sent = recorder.Sent();
    const ChangeVerifier verifier(link, *answers, link.verifyTiming(), stop);
    std::vector<DeviceOutcome> outcomes;
    for (const ap_info_stu& record : records) {
        // A device that was sent nothing (no address left for it, say) had no change to confirm.
        if (!SentTo(sent, record.mac()).empty()) {
            outcomes.push_back(verifier.Judge(record, mark, sent, verify(record), since));
        }
    }
    Put(ticket, std::move(outcomes));
}

void ChangeOutcome::Put(std::uint64_t ticket, std::vector<DeviceOutcome> outcomes) {
    std::lock_guard guard(lock_);
    // A later Begin has raised ticket_, so a replaced worker's outcomes are dropped here.
    if (ticket == ticket_) {
        waiting_ = std::move(outcomes);
    }
}

bool ChangeOutcome::ShowOn(DeviceListForm& list, const std::string& lead) {
    std::optional<std::vector<DeviceOutcome>> outcomes;
    {
        std::lock_guard guard(lock_);
        // Swapping empties the slot, so each outcome is shown once.
        outcomes.swap(waiting_);
    }
    if (!outcomes) {
        return false;
    }
    timers_.KillTimer(timerId_);
    if (outcomes->empty()) {
        return true; // nothing was changed, nothing to tell
    }
    shown_ = std::move(*outcomes);
    list.SetNotice(NoticeOf(shown_, lead));
    // The fresh reports are in the store by now: the list shows what the devices hold.
    list.RefreshCurrentPage();
    return true;
}

} // namespace cpe
