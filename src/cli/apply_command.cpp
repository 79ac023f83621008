/*
 * Implements the apply command. It reads the fleet file, starts the session with a search, and
 * plans every device. A refused value then stops the command with the plans printed; a dry run
 * prints the requests without sending; otherwise it asks for confirmation, applies the plans and
 * prints the results. The exit code comes from the plans on refusal and from the batch results
 * otherwise.
 */
#include "cli/apply_command.h"

#include "cli/command_options.h"
#include "cli/fleet_run.h"
#include "cli/request_batch.h"

#include <algorithm>
#include <iostream>

namespace cpe::cli {
namespace {

// Upper bound of --parallel, which CLI11 checks before Run is called.
constexpr std::size_t kMostInFlight = 256;

class ApplyCommand final : public Command {
public:
    ApplyCommand()
        : Command("apply", "apply a fleet file: plan, confirm, send as the dialog's Save does, verify") {}

    int Run() override { return RunApply(args_, std::cin, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_option("FILE", args_.file, "the fleet file: an export, edited, or any subset of it")
            ->required();
        c.add_flag("--yes", args_.yes, "do not ask for confirmation");
        c.add_option("--parallel", args_.inFlight, "devices changed at one time (default 32)")
            ->check(CLI::Range(std::size_t{1}, kMostInFlight));
        AddSessionOptions(c, args_.session, true);
    }

private:
    ApplyArgs args_;
};

bool Confirmed(const std::vector<DevicePlan>& plans, std::istream& in, std::ostream& err) {
    // The prompt goes to `err`, so `out` carries only plans and results.
    err << PlanSummary(plans) << ". Apply? [y/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    // Only y, Y or yes confirms; an empty line or end of input declines.
    return answer == "y" || answer == "Y" || answer == "yes";
}

// A dry run prints the requests of each plan as configure's dry run does.
std::vector<DeviceResult> DryRunResults(const std::vector<DevicePlan>& plans) {
    std::vector<DeviceResult> results;
    for (const DevicePlan& p : plans) {
        DeviceResult r;
        r.mac = p.mac;
        r.ip = p.ip;
        // A device missing from the search still gets a row, marked as not found.
        r.found = p.status != PlanStatus::kNotFound;
        r.sent = p.requests;
        r.answer = "dry run";
        r.detail = p.requests.empty() ? "nothing to send" : "nothing sent";
        results.push_back(r);
    }
    return results;
}

} // namespace

int RunApply(const ApplyArgs& args, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto file = ReadFleetFile(args.file, error);
    if (!file) {
        err << "cpe-cli: " << error << "\n";
        // An unreadable fleet file is a usage error, raised before the session starts.
        return kExitUsage;
    }
    CliSession session(args.session);
    if (const int rc = session.StartAndSearch(err); rc != kExitOk) {
        return rc;
    }
    const FleetTiming timing = FleetTimingOf(session, args.inFlight);
    const auto plans = PlanFleetFile(session, *file, timing);
    // A single refused value stops the whole batch before anything is sent.
    if (PlanExitCode(plans) == kExitRefused) {
        WritePlans(out, plans, args.session.format);
        err << "cpe-cli: a value is refused; nothing was sent\n";
        return kExitRefused;
    }
    if (args.session.dryRun) {
        const auto results = DryRunResults(plans);
        WriteDryRun(out, results, args.session.format);
        // The dry-run flag passed as true tells BatchExitCode that nothing was sent.
        return BatchExitCode(results, true);
    }
    // The question is asked only when some plan has changes; when none do, the plans are applied
    // without a prompt.
    const bool anyChange = std::any_of(plans.begin(), plans.end(),
                                       [](const DevicePlan& p) { return p.status == PlanStatus::kChanges; });
    if (anyChange && !args.yes && !Confirmed(plans, in, err)) {
        err << "cpe-cli: nothing was sent\n";
        // Declining exits with kExitFailure, and no device is touched.
        return kExitFailure;
    }
    const auto outcomes = ApplyPlans(session.link(), session.answers(), plans, timing);
    WriteResults(out, outcomes, args.session.format);
    return BatchExitCode(outcomes, false);
}

std::unique_ptr<Command> MakeApplyCommand() {
    return std::make_unique<ApplyCommand>();
}

} // namespace cpe::cli
