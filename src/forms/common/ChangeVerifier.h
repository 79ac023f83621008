#pragma once

#include "forms/common/AnswerBook.h"
#include "forms/common/RecordingLink.h"
#include "forms/common/page_services.h"
#include "link/ap_info.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The truth after a change: every request that changes a device is followed by the device's
// answer and a fresh report (type 2), which goes to the store like any report and is compared
// with what was asked. The window's pages and cpe-cli judge their outcomes here.
namespace cpe {

// How a fresh report shows the change took effect.
struct Verification {
    std::string reportIp;  // where to ask for the report; empty: the device's address
    bool restarts = false; // the device restarts first: it must be seen silent or with a lower up-time
    bool expectAnswer = true;
    std::chrono::milliseconds wait{0}; // how long to keep asking; 0: three retry budgets
    // Empty when the report shows the change; otherwise what differs.
    std::function<std::string(const ap_info_stu& fresh)> compare;
    std::string what; // what a verified report shows, for the output
    // When given, says it from the verified report instead of `what`.
    std::function<std::string(const ap_info_stu& fresh)> describe;
    // When given, says it instead of the plain refusal when the device answers with a failure.
    std::string refused;
};

// Why a device did not confirm a change.
// kNotBack: a restarted device was not back within the wait; kUpgradeFailed: the firmware did not
// install (the detail says why, translated).
enum class OutcomeFault { kNone, kNotFound, kNoAnswer, kRefused, kReportDiffers, kNotBack, kUpgradeFailed };

// What a change did to one device: the requests, the answers and the verification.
struct DeviceOutcome {
    std::string mac;
    std::string ip;
    bool found = true;
    std::vector<SentRequest> sent;
    std::string answer; // "type N: code" per request, "none" when a request had no answer
    bool verified = false;
    std::string detail;
    OutcomeFault fault = OutcomeFault::kNone;
};

class ChangeVerifier {
public:
    using Clock = std::chrono::steady_clock;

    // `stop` ends the waits early (a page's worker being stopped); the outcome then says so.
    ChangeVerifier(IPageLink& link, const AnswerBook& answers, VerifyTiming timing, std::stop_token stop = {})
        : link_(link), answers_(answers), timing_(timing), stop_(std::move(stop)) {}

    // Waits for the answer of every retransmitted request in `sent` (answers from `mark` on);
    // false when one had none or refused, with the outcome saying which.
    bool AwaitAnswers(std::uint64_t mark, const std::vector<SentRequest>& sent, DeviceOutcome& outcome) const;
    // Asks `record`'s device for fresh reports until one passes `v` or the wait ends.
    void VerifyReport(const ap_info_stu& record, const Verification& v, Clock::time_point since,
                      DeviceOutcome& outcome) const;
    // Both for one device: its requests picked from `sent`, then the report when they were answered.
    DeviceOutcome Judge(const ap_info_stu& record, std::uint64_t mark, const std::vector<SentRequest>& sent,
                        const Verification& v, Clock::time_point since) const;

private:
    IPageLink& link_;
    const AnswerBook& answers_;
    VerifyTiming timing_;
    std::stop_token stop_;

    std::optional<Answer> Wait(std::uint64_t mark, const std::function<bool(const Answer&)>& match,
                               Clock::time_point deadline) const;
};

// The requests of `sent` that went to `mac`.
std::vector<SentRequest> SentTo(const std::vector<SentRequest>& sent, const std::string& mac);

// The page notice of a change, translated: "3 of 3 devices confirmed the change", or that count
// followed by each device that did not and why.
std::string ConfirmationNotice(const std::vector<DeviceOutcome>& outcomes);

} // namespace cpe
