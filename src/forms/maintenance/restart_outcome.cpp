/*
 * Judges each device of a reboot, restore or upgrade once it has restarted. A failed upgrade is
 * reported as it is. Any other device first has its answer to a sent request awaited through the
 * verifier, then its return to "Online" in the status store, then a fresh report checked by the
 * verifier. JudgeRestarts takes the cases one after another against a single deadline, so time
 * spent on earlier devices shortens the wait left for later ones. UpgradeCase first turns the
 * upgrade dialog's run result into a case.
 */
#include "forms/maintenance/restart_outcome.h"

#include "lang/language.h"
#include "link/ap_info.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace cpe {
namespace {

using Clock = ChangeVerifier::Clock;
// How often the store is read while a device is awaited.
constexpr std::chrono::milliseconds kBackPoll{100};
// A device that is back gets at least this long to show a fresh report, however late it came.
constexpr std::chrono::milliseconds kLeastReportWait{1000};

// Back once the store holds a report taken after the restart: the status a stored report sets.
bool AwaitBack(IDeviceStatusStore& status, const std::string& mac, Clock::time_point deadline,
               const std::stop_token& stop) {
    for (;;) {
        // The store is read before the deadline is checked, so a device that is already online
        // counts as back even after the deadline has passed or a stop was requested.
        if (status.GetApStatus(mac) == kApOnline) {
            return true;
        }
        if (Clock::now() >= deadline || stop.stop_requested()) {
            return false;
        }
        // Each sleep lasts at most one poll interval and never runs past the deadline. For
        // example, 40 ms before the deadline it sleeps 40 ms, and the next pass then returns false
        // unless the device is online.
        std::this_thread::sleep_until(std::min(deadline, Clock::now() + kBackPoll));
    }
}

DeviceOutcome JudgeOne(const ChangeVerifier& verifier, IDeviceStatusStore& status, IDeviceListStore& store,
                       const RestartCase& c, const std::vector<SentRequest>& sent, std::uint64_t mark,
                       Clock::time_point since, Clock::time_point deadline, const std::stop_token& stop) {
    DeviceOutcome outcome;
    outcome.mac = c.entry.mac;
    outcome.ip = c.entry.ip;
    outcome.sent = SentTo(sent, c.entry.mac);
    // A failed upgrade is final: no answer, return or report is awaited for it.
    if (c.failure) {
        outcome.fault = OutcomeFault::kUpgradeFailed;
        outcome.detail = *c.failure;
        return outcome;
    }
    // Only devices that were sent a request wait for answers. When AwaitAnswers returns false, the
    // outcome is returned as AwaitAnswers left it.
    if (!outcome.sent.empty() && !verifier.AwaitAnswers(mark, outcome.sent, outcome)) {
        return outcome;
    }
    if (!AwaitBack(status, c.entry.mac, deadline, stop)) {
        outcome.fault = OutcomeFault::kNotBack;
        outcome.detail = TranslateText(CPE_TR("not back"));
        return outcome;
    }
    ap_info_stu now;
    Verification v;
    v.restarts = true;
    v.expectAnswer = false;
    // A restored device may come back on its factory address.
    v.reportIp = store.GetApInfo(c.entry.mac, now) ? now.ip() : c.entry.ip;
    // The report wait is whatever remains until the shared deadline, but never less than one
    // second. A device that is back 200 ms before the deadline still gets 1000 ms.
    v.wait = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                      kLeastReportWait);
    // Only an upgrade compares versions. The check yields a refusal text when the fresh report
    // still carries the version from before, and an empty string otherwise.
    if (c.newVersion) {
        v.compare = [old = c.before.version()](const ap_info_stu& fresh) {
            return fresh.version() == old ? TranslateFilled(CPE_TR("the version is still %s"), {old})
                                          : std::string();
        };
    }
    v.describe = [](const ap_info_stu& fresh) {
        return TranslateFilled(CPE_TR("version %s"), {fresh.version()});
    };
    verifier.VerifyReport(c.before, v, since, outcome);
    return outcome;
}

} // namespace

// The case starts with no failure and newVersion set. Only a reported success keeps it that way. A
// failed transfer takes precedence over the device's own failure status, and neither means no
// result was reported.
RestartCase UpgradeCase(const UpgradeRunResult& result, const ap_info_stu& before) {
    RestartCase c{result.entry, before, std::nullopt, true};
    if (result.reached == kApUpgradeSuccess) {
        return c;
    }
    c.failure = TranslateText(result.transferFailed              ? CPE_TR("the file transfer failed")
                              : result.reached == kApUpgradeFail ? CPE_TR("the device reported a failure")
                                                                 : CPE_TR("no result reported"));
    return c;
}

std::vector<DeviceOutcome> JudgeRestarts(const ChangeVerifier& verifier, IDeviceStatusStore& status,
                                         IDeviceListStore& store, const std::vector<RestartCase>& cases,
                                         const std::vector<SentRequest>& sent, std::uint64_t mark,
                                         Clock::time_point since, Clock::time_point deadline,
                                         std::stop_token stop) {
    std::vector<DeviceOutcome> outcomes;
    outcomes.reserve(cases.size());
    // Outcomes line up with cases by index.
    for (const RestartCase& c : cases) {
        outcomes.push_back(JudgeOne(verifier, status, store, c, sent, mark, since, deadline, stop));
    }
    return outcomes;
}

} // namespace cpe
