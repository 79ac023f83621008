/*
 * Runs a device-changing command in a fixed order: start and search, look up each MAC, plan, send
 * through a RecordingLink, then judge each device. The answer mark and start time are taken before
 * sending, so the judgement only weighs answers that follow this batch. Every target yields one
 * result, including unfound ones. The exit code is 0 only when all targets were found and, outside
 * a dry run, verified.
 */
#include "cli/request_batch.h"

#include "forms/common/ChangeVerifier.h"

#include <algorithm>

namespace cpe::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The verifier's timing comes from the session: its retry budget, the retransmission interval in
// milliseconds from the settings, and the override wait clamped at zero, so a waitSeconds of -3
// becomes 0 s.
ChangeVerifier VerifierOf(CliSession& session) {
    VerifyTiming timing;
    timing.retryBudget = session.RetryBudget();
    timing.interval = std::chrono::milliseconds(session.engine().settings().retransmissionInterval);
    timing.overrideWait = std::chrono::seconds(std::max(session.args().waitSeconds, 0));
    return ChangeVerifier(session.link(), session.answers(), timing);
}

} // namespace

std::vector<DeviceTarget> FindTargets(CliSession& session, const std::vector<std::string>& macs) {
    std::vector<DeviceTarget> targets;
    for (const std::string& mac : macs) {
        // The command-line spelling is kept beside the lookup result, and an unknown MAC gets an
        // empty record. A MAC given twice yields two targets.
        targets.push_back({mac, session.Find(mac)});
    }
    return targets;
}

// Targets without a record are skipped, so the selection can be shorter than the target list while
// keeping the targets' order.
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
    // In a dry run the recorder keeps every request the forms produce but sends none of them.
    RecordingLink recorder(session.link(), !dryRun);
    // The mark and the start time are taken before send, so answers and reports from before this
    // batch cannot verify it.
    const std::uint64_t mark = session.answers().Mark();
    const auto since = Clock::now();
    const bool anyFound = std::any_of(devices.begin(), devices.end(),
                                      [](const DeviceTarget& d) { return d.record.has_value(); });
    // send runs once for all devices, and only when at least one target was found. A plan with an
    // empty send, such as an unfound rename target, is therefore never called.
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
        // Only the recorded requests addressed to this device's MAC belong to its result.
        r.sent = SentTo(sent, d.mac);
        if (dryRun) {
            r.answer = "dry run";
            r.detail = r.sent.empty() ? "nothing to send" : "nothing sent";
        } else if (r.sent.empty()) {
            r.detail = "nothing to send";
            // A found device that needed no request counts as verified, so an unchanged device
            // does not fail the command.
            r.verified = true;
        } else {
            // Judge returns a whole new result, so the MAC is set again afterwards with the
            // target's spelling.
            r = VerifierOf(session).Judge(*d.record, mark, sent, verify(d), since);
            r.mac = d.mac;
        }
        results.push_back(r);
    }
    return results;
}

int BatchExitCode(const std::vector<DeviceResult>& results, bool dryRun) {
    // For example, three targets with one not found give kExitFailure. In a dry run being found is
    // enough; otherwise each found device must also be verified.
    const bool ok = std::all_of(results.begin(), results.end(),
                                [&](const DeviceResult& r) { return r.found && (dryRun || r.verified); });
    return ok ? kExitOk : kExitFailure;
}

int RunBatchCommand(const SessionArgs& args, const std::vector<std::string>& macs, const BatchPlanner& plan,
                    std::ostream& out, std::ostream& err) {
    CliSession session(args);
    if (const int rc = session.StartAndSearch(err); rc != kExitOk) {
        return rc;
    }
    const std::vector<DeviceTarget> targets = FindTargets(session, macs);
    const BatchPlan batch = plan(session, targets);
    // A refusal stops the command before any send. The refusal goes to err and the plan's code is
    // returned, kExitRefused unless the planner chose otherwise.
    if (!batch.refusal.empty()) {
        err << batch.refusal << "\n";
        return batch.refusalCode;
    }
    const auto results = RunBatch(session, targets, batch.send, batch.verify);
    // A dry run prints what would be sent, and a real run prints the judged results.
    args.dryRun ? WriteDryRun(out, results, args.format) : WriteResults(out, results, args.format);
    return BatchExitCode(results, args.dryRun);
}

} // namespace cpe::cli
