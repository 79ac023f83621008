/*
 * Judges whether a change took effect on each device. It first waits in the answer book for the
 * device's answer to every retransmitted request it was sent, then keeps asking for fresh reports
 * and compares them with the Verification. Every wait is cut into slices so a stop request ends it
 * within about 200 ms. Judge ties the two steps together for one device, and ConfirmationNotice
 * turns the outcomes into the translated page notice with a reason for each device that failed.
 */
#include "forms/common/ChangeVerifier.h"

#include "lang/language.h"
#include "link/RetransmissionList.h"
#include "link/message_types.h"
#include "link/report_records.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace cpe {
namespace {

using Clock = ChangeVerifier::Clock;
// Budgets a verification keeps asking for a fresh report when nothing gives a wait.
constexpr int kVerifyBudgets = 3;
// Up-time is counted in whole seconds and read at slightly different moments.
constexpr std::chrono::seconds kUpTimeSlack{2};
// The pause between report requests when the link gives none.
constexpr std::chrono::milliseconds kMinInterval{100};
// How often a wait looks whether it was asked to stop.
constexpr std::chrono::milliseconds kStopSlice{200};

// An up-time lower than expected means a restart. Example: 100 s before and 30 s elapsed: a fresh
// up-time of 127 s counts as restarted (127+2 < 130), while 128 s does not.
bool Restarted(const ap_info_stu& before, const ap_info_stu& fresh, Clock::time_point since) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since);
    return std::chrono::seconds(fresh.up_time()) + kUpTimeSlack <
           std::chrono::seconds(before.up_time()) + elapsed;
}

std::string Why(const DeviceOutcome& o) {
    // A device is named by its address with the MAC in brackets, or by its MAC alone when the
    // address is empty.
    const std::string who = o.ip.empty() ? o.mac : o.ip + " (" + o.mac + ")";
    switch (o.fault) {
    case OutcomeFault::kNotFound:
        return TranslateFilled(CPE_TR("%s: not found"), {who});
    case OutcomeFault::kNoAnswer:
        return TranslateFilled(CPE_TR("%s: no answer"), {who});
    case OutcomeFault::kRefused:
        return TranslateFilled(CPE_TR("%s: the device refused the change (%s)"), {who, o.answer});
    case OutcomeFault::kReportDiffers:
        return TranslateFilled(CPE_TR("%s: the fresh report differs (%s)"), {who, o.detail});
    case OutcomeFault::kNotBack:
        return TranslateFilled(CPE_TR("%s: did not come back within the wait"), {who});
    case OutcomeFault::kUpgradeFailed:
        return TranslateFilled(CPE_TR("%s: upgrade failed (%s)"), {who, o.detail});
    case OutcomeFault::kNone:
        break;
    }
    return who;
}

} // namespace

std::vector<SentRequest> SentTo(const std::vector<SentRequest>& sent, const std::string& mac) {
    std::vector<SentRequest> mine;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(mine),
                 [&](const SentRequest& r) { return r.mac == mac; });
    return mine;
}

std::optional<Answer> ChangeVerifier::Wait(std::uint64_t mark,
                                           const std::function<bool(const Answer&)>& match,
                                           Clock::time_point deadline) const {
    for (;;) {
        // The same mark is reused in every slice, so an answer recorded between slices is still
        // found.
        const auto slice = std::min(deadline, Clock::now() + kStopSlice);
        if (auto answer = answers_.WaitFor(mark, match, slice)) {
            return answer;
        }
        if (slice >= deadline || stop_.stop_requested()) {
            return std::nullopt;
        }
    }
}

bool ChangeVerifier::AwaitAnswers(std::uint64_t mark, const std::vector<SentRequest>& sent,
                                  DeviceOutcome& outcome) const {
    bool answered = true;
    bool accepted = true;
    std::vector<std::uint64_t> used;
    for (const SentRequest& r : sent) {
        // Only requests the link retransmits expect an answer; report requests are skipped.
        if (!IsRetransmittedType(r.type) || r.type == KORVA_APConfigGetRequest) {
            continue;
        }
        const auto answer = Wait(
            mark,
            [&](const Answer& a) {
                // An answer already matched to an earlier request is excluded, so two identical
                // requests need two answers.
                return a.type == r.type && a.mac == r.mac &&
                       std::find(used.begin(), used.end(), a.sequence) == used.end();
            },
            r.at + timing_.retryBudget);
        // Example: two requests answered with 0 and with nothing give "type N: 0, type M: none".
        outcome.answer +=
            (outcome.answer.empty() ? "" : ", ") + std::string("type ") + std::to_string(r.type) + ": ";
        if (!answer) {
            outcome.answer += "none";
            answered = false;
            continue;
        }
        used.push_back(answer->sequence);
        outcome.answer += std::to_string(answer->result);
        accepted = accepted && answer->result == 0;
    }
    // A missing answer takes precedence over a refusal.
    if (!answered) {
        outcome.fault = OutcomeFault::kNoAnswer;
        outcome.detail = TranslateText(CPE_TR("no answer after the retries"));
    } else if (!accepted) {
        outcome.fault = OutcomeFault::kRefused;
        outcome.detail = TranslateText(CPE_TR("the device refused the request"));
    }
    return answered && accepted;
}

void ChangeVerifier::VerifyReport(const ap_info_stu& record, const Verification& v, Clock::time_point since,
                                  DeviceOutcome& outcome) const {
    const std::string mac = outcome.mac.empty() ? record.mac() : outcome.mac;
    const std::string ip = v.reportIp.empty() ? record.ip() : v.reportIp;
    const auto interval = std::max(timing_.interval, kMinInterval);
    // The wait comes from the timing's override, else the verification's own, else three retry
    // budgets; example: a 5 s budget with neither given keeps asking for 15 s.
    const auto wait = timing_.overrideWait.count() > 0 ? timing_.overrideWait
                      : v.wait.count() > 0             ? v.wait
                                                       : timing_.retryBudget * kVerifyBudgets;
    const auto end = Clock::now() + wait;
    bool silenceSeen = false;
    std::string lastDifference = TranslateText(CPE_TR("no report"));
    while (Clock::now() < end && !stop_.stop_requested()) {
        // A fresh mark for each request, so a report that arrived before this request is not taken
        // as its answer.
        const std::uint64_t mark = answers_.Mark();
        link_.SendPacketMutilcast(ip, KORVA_APConfigGetRequest, {}, mac, false);
        const auto report = Wait(
            mark,
            [&](const Answer& a) { return a.type == KORVA_APConfigGetRequest && a.mac == mac && a.ip == ip; },
            std::min(end, Clock::now() + interval));
        if (!report) {
            // For a device that must restart, silence counts as the restart: any report after it
            // is compared.
            silenceSeen = true;
            lastDifference = TranslateFilled(CPE_TR("no report from %s"), {ip});
            continue;
        }
        const ap_info_stu fresh = BuildApInfoFromReport(report->packet());
        // Before any silence, a report whose up-time shows no restart predates the restart and is
        // not compared.
        if (v.restarts && !silenceSeen && !Restarted(record, fresh, since)) {
            lastDifference = TranslateText(CPE_TR("not restarted yet"));
            std::this_thread::sleep_until(std::min(end, Clock::now() + interval));
            continue;
        }
        // With no compare function, any report verifies.
        lastDifference = v.compare ? v.compare(fresh) : std::string();
        if (lastDifference.empty()) {
            outcome.verified = true;
            outcome.fault = OutcomeFault::kNone;
            outcome.detail = v.describe       ? v.describe(fresh)
                             : v.what.empty() ? TranslateFilled(CPE_TR("report from %s"), {ip})
                                              : v.what;
            return;
        }
        std::this_thread::sleep_until(std::min(end, Clock::now() + interval));
    }
    // Reached when the wait ends or a stop is requested; the detail carries the last difference,
    // such as no report.
    outcome.fault = OutcomeFault::kReportDiffers;
    outcome.detail = TranslateFilled(CPE_TR("not verified: %s"), {lastDifference});
}

DeviceOutcome ChangeVerifier::Judge(const ap_info_stu& record, std::uint64_t mark,
                                    const std::vector<SentRequest>& sent, const Verification& v,
                                    Clock::time_point since) const {
    DeviceOutcome outcome;
    outcome.mac = record.mac();
    outcome.ip = record.ip();
    outcome.sent = SentTo(sent, outcome.mac);
    // A device that was sent nothing counts as verified, with nothing to check.
    if (outcome.sent.empty()) {
        outcome.verified = true;
        outcome.detail = TranslateText(CPE_TR("nothing to send"));
        return outcome;
    }
    // Without an expected answer the report is checked at once; otherwise it is checked only after
    // every request was answered and accepted.
    if (!v.expectAnswer || AwaitAnswers(mark, outcome.sent, outcome)) {
        VerifyReport(record, v, since, outcome);
    } else if (!v.refused.empty() && outcome.fault == OutcomeFault::kRefused) {
        outcome.detail = v.refused;
    }
    return outcome;
}

std::string ConfirmationNotice(const std::vector<DeviceOutcome>& outcomes) {
    const auto confirmed =
        std::count_if(outcomes.begin(), outcomes.end(), [](const DeviceOutcome& o) { return o.verified; });
    std::string notice = TranslateFilled(CPE_TR("%d of %d devices confirmed the change"),
                                         {std::to_string(confirmed), std::to_string(outcomes.size())});
    for (const DeviceOutcome& o : outcomes) {
        if (!o.verified) {
            notice += "; " + Why(o);
        }
    }
    return notice;
}

} // namespace cpe
