/*
 * Fetches fresh reports from many devices and applies device plans to them, with a bounded number
 * of devices handled at once. ForEachBounded hands out indices from a shared counter to worker
 * threads. FetchFreshReports asks each device for its report until one arrives or a deadline
 * passes. ApplyPlans sends only the plans with changes, through a recording link, and then lets
 * one shared ChangeVerifier judge each device from the answers that came after its mark. Every
 * worker writes only the slot of its own index, so the results keep the input order.
 */
#include "forms/fleet/fleet_engine.h"
#include "lang/language.h"
#include "link/message_types.h"
#include "link/report_records.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace cpe {
namespace {

using Clock = std::chrono::steady_clock;
// Budgets a report is asked for before the device counts as silent, as a verification waits.
constexpr int kReportBudgets = 3;
// The pause between report requests when the link gives none.
constexpr std::chrono::milliseconds kMinInterval{100};

// Runs `job(i)` for every i below `count` on at most `width` threads, each taking the next index.
void ForEachBounded(std::size_t count, std::size_t width, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    // Zero devices or a width of zero still give one thread, and there are never more threads than
    // devices: with count 5 and width 32 there are 5 threads.
    const std::size_t threads = std::clamp<std::size_t>(width, 1, std::max<std::size_t>(count, 1));
    // Each jthread joins when this vector is destroyed, so the function returns only after every
    // job has finished, and callers may read their results right away.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // The post-increment on the atomic gives each index to exactly one worker, and a
            // worker stops once the counter has passed `count`.
            for (std::size_t i = next++; i < count; i = next++) {
                job(i);
            }
        });
    }
}

std::optional<ap_info_stu> FetchReport(IPageLink& link, const AnswerBook& answers, const std::string& mac,
                                       const std::string& ip, const FleetTiming& timing,
                                       std::stop_token stop) {
    // The interval is never below 100 ms, so a zero interval from the link cannot turn this loop
    // into a busy resend.
    const auto interval = std::max(timing.verify.interval, kMinInterval);
    const auto wait =
        timing.reportWait.count() > 0 ? timing.reportWait : timing.verify.retryBudget * kReportBudgets;
    // The deadline is at least one interval away, so even a zero wait sends one request. With a 1
    // s retry budget and no reportWait, this loop asks for 3 s.
    const auto end = Clock::now() + std::max<Clock::duration>(wait, interval);
    while (Clock::now() < end && !stop.stop_requested()) {
        // The mark is taken before the send, so an answer that arrives before WaitFor starts is
        // still seen.
        const std::uint64_t mark = answers.Mark();
        link.SendPacketMutilcast(ip, KORVA_APConfigGetRequest, {}, mac, false);
        const auto report = answers.WaitFor(
            mark, [&](const Answer& a) { return a.type == KORVA_APConfigGetRequest && a.mac == mac; },
            std::min(end, Clock::now() + interval));
        if (report) {
            return BuildApInfoFromReport(report->packet());
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<std::optional<ap_info_stu>>
FetchFreshReports(IPageLink& link, const AnswerBook& answers,
                  const std::vector<std::pair<std::string, std::string>>& devices, const FleetTiming& timing,
                  std::stop_token stop) {
    // The vector is sized before the workers start, so each of them assigns only its own element
    // and nothing is reallocated.
    std::vector<std::optional<ap_info_stu>> reports(devices.size());
    ForEachBounded(devices.size(), timing.inFlight, [&](std::size_t i) {
        reports[i] = FetchReport(link, answers, devices[i].first, devices[i].second, timing, stop);
    });
    return reports;
}

std::vector<DeviceOutcome> ApplyPlans(IPageLink& link, const AnswerBook& answers,
                                      const std::vector<DevicePlan>& plans, const FleetTiming& timing,
                                      std::stop_token stop,
                                      const std::function<void(const DeviceOutcome&)>& progress) {
    std::vector<DeviceOutcome> outcomes(plans.size());
    // One verifier serves all the workers.
    const ChangeVerifier verifier(link, answers, timing.verify, stop);
    ForEachBounded(plans.size(), timing.inFlight, [&](std::size_t i) {
        const DevicePlan& plan = plans[i];
        DeviceOutcome& o = outcomes[i];
        o.mac = plan.mac;
        o.ip = plan.ip;
        // A plan without a record counts as not found, whatever its status says.
        if (plan.status == PlanStatus::kNotFound || !plan.record) {
            o.found = false;
            o.fault = OutcomeFault::kNotFound;
            o.detail = TranslateText(CPE_TR("not found"));
        } else if (plan.status == PlanStatus::kRefused) {
            o.detail = plan.refusal;
            o.fault = OutcomeFault::kRefused;
        } else if (plan.status == PlanStatus::kUnchanged) {
            o.verified = true;
            o.detail = TranslateText(CPE_TR("nothing to send"));
        } else {
            RecordingLink recorder(link, true);
            // The mark and the start time come before SendPlan, so the verifier sees every answer
            // to the requests the recorder captures.
            const std::uint64_t mark = answers.Mark();
            const auto since = Clock::now();
            SendPlan(recorder, plan, stop);
            // Judge replaces the whole outcome, so the plan's MAC is set again afterwards.
            o = verifier.Judge(*plan.record, mark, recorder.Sent(), PlanVerification(plan), since);
            o.mac = plan.mac;
        }
        // The callback runs on whichever worker finished this device, and it can run concurrently
        // for several devices.
        if (progress) {
            progress(o);
        }
    });
    return outcomes;
}

} // namespace cpe
