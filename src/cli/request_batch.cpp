#include "cli/request_batch.h"

#include "forms/requests/report_request.h"
#include "link/RetransmissionList.h"
#include "link/message_types.h"
#include "link/report_records.h"

#include <algorithm>
#include <thread>

namespace cpe::cli {
namespace {

using Clock = std::chrono::steady_clock;
// Budgets a verification keeps asking for a fresh report when the command gives no wait.
constexpr int kVerifyBudgets = 3;

std::vector<SentRequest> SentTo(const std::vector<SentRequest>& sent, const std::string& mac) {
    std::vector<SentRequest> mine;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(mine),
                 [&](const SentRequest& r) { return r.mac == mac; });
    return mine;
}

// Waits for the answer of every retransmitted request; false when one had none or refused.
bool AwaitAnswers(CliSession& session, std::uint64_t mark, const std::vector<SentRequest>& sent,
                  DeviceResult& result) {
    bool ok = true;
    std::vector<std::uint64_t> used;
    for (const SentRequest& r : sent) {
        if (!IsRetransmittedType(r.type) || r.type == kConfigGetRequest) {
            continue;
        }
        const auto answer = session.answers().WaitFor(
            mark,
            [&](const Answer& a) {
                return a.type == r.type && a.mac == r.mac &&
                       std::find(used.begin(), used.end(), a.sequence) == used.end();
            },
            r.at + session.RetryBudget());
        result.answer +=
            (result.answer.empty() ? "" : ", ") + std::string("type ") + std::to_string(r.type) + ": ";
        if (!answer) {
            result.answer += "none";
            ok = false;
            continue;
        }
        used.push_back(answer->sequence);
        result.answer += std::to_string(answer->result);
        if (answer->result != 0) {
            ok = false;
        }
    }
    if (!ok) {
        result.detail = result.answer.find("none") != std::string::npos ? "no answer after the retries"
                                                                        : "the device refused the request";
    }
    return ok;
}

// Asks for fresh reports until one shows the change or the wait ends.
// Up-time is counted in whole seconds and read at slightly different moments.
constexpr std::chrono::seconds kUpTimeSlack{2};

bool Restarted(const ap_info_stu& before, const ap_info_stu& fresh, Clock::time_point since) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since);
    return std::chrono::seconds(fresh.up_time()) + kUpTimeSlack <
           std::chrono::seconds(before.up_time()) + elapsed;
}

void Verify(CliSession& session, const DeviceTarget& device, const Verification& v, Clock::time_point since,
            DeviceResult& result) {
    const std::string ip = v.reportIp.empty() ? device.record->ip() : v.reportIp;
    const auto interval =
        std::chrono::milliseconds(std::max(session.engine().settings().retransmissionInterval, 100));
    const int asked = session.args().waitSeconds;
    const auto wait = asked > 0            ? std::chrono::milliseconds(std::chrono::seconds(asked))
                      : v.wait.count() > 0 ? v.wait
                                           : session.RetryBudget() * kVerifyBudgets;
    const auto end = Clock::now() + wait;
    bool silenceSeen = false;
    std::string lastDifference = "no report";
    while (Clock::now() < end) {
        const std::uint64_t mark = session.answers().Mark();
        session.link().SendPacketMutilcast(ip, kConfigGetRequest, {}, device.mac, false);
        const auto report = session.answers().WaitFor(
            mark,
            [&](const Answer& a) { return a.type == kConfigGetRequest && a.mac == device.mac && a.ip == ip; },
            std::min(end, Clock::now() + interval));
        if (!report) {
            silenceSeen = true;
            lastDifference = "no report from " + ip;
            continue;
        }
        const ap_info_stu fresh = BuildApInfoFromReport(report->packet);
        if (v.restarts && !silenceSeen && !Restarted(*device.record, fresh, since)) {
            lastDifference = "not restarted yet";
            std::this_thread::sleep_until(std::min(end, Clock::now() + interval));
            continue;
        }
        lastDifference = v.compare ? v.compare(fresh) : std::string();
        if (lastDifference.empty()) {
            result.verified = true;
            result.detail = v.describe ? v.describe(fresh) : v.what.empty() ? "report from " + ip : v.what;
            return;
        }
        std::this_thread::sleep_until(std::min(end, Clock::now() + interval));
    }
    result.detail = "not verified: " + lastDifference;
}

} // namespace

std::vector<DeviceTarget> FindTargets(CliSession& session, const std::vector<std::string>& macs) {
    std::vector<DeviceTarget> targets;
    for (const std::string& mac : macs) {
        targets.push_back({mac, session.Find(mac)});
    }
    return targets;
}

std::vector<SelectionRecord> SelectionOf(const std::vector<DeviceTarget>& devices) {
    std::vector<SelectionRecord> selection;
    for (const DeviceTarget& d : devices) {
        if (d.record) {
            selection.push_back({d.record->ip(), d.mac, d.record->ap_type()});
        }
    }
    return selection;
}

std::vector<DeviceResult> RunBatch(CliSession& session, const std::vector<DeviceTarget>& devices,
                                   const BatchSend& send, const BatchVerify& verify) {
    const bool dryRun = session.args().dryRun;
    RecordingLink recorder(session.link(), !dryRun);
    const std::uint64_t mark = session.answers().Mark();
    const auto since = Clock::now();
    const bool anyFound = std::any_of(devices.begin(), devices.end(),
                                      [](const DeviceTarget& d) { return d.record.has_value(); });
    if (anyFound) {
        send(recorder);
    }
    const std::vector<SentRequest> sent = recorder.Sent();
    std::vector<DeviceResult> results;
    for (const DeviceTarget& d : devices) {
        DeviceResult r;
        r.mac = d.mac;
        if (!d.record) {
            r.found = false;
            r.detail = "not found";
            results.push_back(r);
            continue;
        }
        r.ip = d.record->ip();
        r.sent = SentTo(sent, d.mac);
        if (dryRun) {
            r.answer = "dry run";
            r.detail = r.sent.empty() ? "nothing to send" : "nothing sent";
        } else if (r.sent.empty()) {
            r.detail = "nothing to send";
            r.verified = true;
        } else {
            const Verification v = verify(d);
            if (!v.expectAnswer || AwaitAnswers(session, mark, r.sent, r)) {
                Verify(session, d, v, since, r);
            } else if (!v.refused.empty() && r.answer.find("none") == std::string::npos) {
                r.detail = v.refused;
            }
        }
        results.push_back(r);
    }
    return results;
}

int BatchExitCode(const std::vector<DeviceResult>& results, bool dryRun) {
    const bool ok = std::all_of(results.begin(), results.end(),
                                [&](const DeviceResult& r) { return r.found && (dryRun || r.verified); });
    return ok ? kExitOk : kExitFailure;
}

int RunBatchCommand(const SessionArgs& args, const std::vector<std::string>& macs, const BatchPlanner& plan,
                    std::ostream& out, std::ostream& err) {
    CliSession session(args);
    if (int rc = session.Start(err); rc != kExitOk) {
        return rc;
    }
    if (const int rc = session.SearchBeforeActing(err); rc != kExitOk) {
        return rc;
    }
    const std::vector<DeviceTarget> targets = FindTargets(session, macs);
    const BatchPlan batch = plan(session, targets);
    if (!batch.refusal.empty()) {
        err << batch.refusal << "\n";
        return batch.refusalCode;
    }
    const auto results = RunBatch(session, targets, batch.send, batch.verify);
    args.dryRun ? WriteDryRun(out, results, args.format) : WriteResults(out, results, args.format);
    return BatchExitCode(results, args.dryRun);
}

} // namespace cpe::cli
