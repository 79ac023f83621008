/*
 * Implements the plan command. It reads a fleet file, starts the engine and searches, plans each
 * device the file reaches against a fresh report, and then prints the plans. The only requests
 * sent are report requests, and no change is sent. The exit code tells whether every plan can be
 * applied.
 */
#include "cli/plan_command.h"

#include "cli/command_options.h"
#include "cli/fleet_run.h"

#include <iostream>

namespace cpe::cli {
namespace {

// The greatest number of devices asked for a fresh report at the same time.
constexpr std::size_t kReportsInFlight = 32;

class PlanCommand final : public Command {
public:
    PlanCommand() : Command("plan", "show what a fleet file would change on each device (sends no change)") {}

    int Run() override { return RunPlan(args_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_option("FILE", args_.file, "the fleet file: an export, edited, or any subset of it")
            ->required();
        AddSessionOptions(c, args_.session, false);
    }

private:
    PlanArgs args_;
};

} // namespace

int RunPlan(const PlanArgs& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto file = ReadFleetFile(args.file, error);
    // An unreadable or invalid fleet file is a usage error reported before the session and its
    // link are created.
    if (!file) {
        err << "cpe-cli: " << error << "\n";
        return kExitUsage;
    }
    CliSession session(args.session);
    if (const int rc = session.StartAndSearch(err); rc != kExitOk) {
        return rc;
    }
    const auto plans = PlanFleetFile(session, *file, FleetTimingOf(session, kReportsInFlight));
    // The link is shut down once all plans exist, so nothing more is sent while the output is
    // written.
    session.engine().link().Shutdown();
    WritePlans(out, plans, args.session.format);
    return PlanExitCode(plans);
}

std::unique_ptr<Command> MakePlanCommand() {
    return std::make_unique<PlanCommand>();
}

} // namespace cpe::cli
