/*
 * Runs a firmware campaign across the devices of one model. It first checks the options, resolves
 * the model, and reads a state file for resuming. It then starts the session, has an upgrade form
 * check the file, searches, selects the model's reported devices and applies the earlier record to
 * them. A dry run prints each device's planned progress. Otherwise, after confirmation, a
 * scheduler with the given limits, a cpe-fileserver child and a CampaignDriver run the upgrades.
 */
#include "cli/campaign_command.h"

#include "agent/fleet_snapshot.h"
#include "cli/CampaignDriver.h"
#include "cli/FileServerChild.h"
#include "cli/TickTimers.h"
#include "cli/campaign_output.h"
#include "cli/fleet_run.h"
#include "cli/upgrade_stand_ins.h"
#include "core/CodePage.h"
#include "forms/fleet/campaign_selection.h"
#include "forms/fleet/campaign_state_file.h"
#include "forms/maintenance/CUpgradeConfigForm.h"
#include "lang/language.h"
#include "store/device_text.h"
#include "store/vocabulary.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

namespace cpe::cli {
namespace {

// The file server serves at most this many transfers at once.
constexpr int kMaxParallel = 64;

// Returns the text before the first newline, or all of it when there is none: "1.2\nbuild" gives
// "1.2".
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Every reported device of the segment; `upTimes` gets each one's up-time as found.
std::vector<FoundDevice> FoundDevices(CliSession& session, std::map<std::string, std::uint32_t>& upTimes) {
    std::vector<FoundDevice> found;
    for (const agent::FleetDevice& d :
         agent::CollectFleetDevices(session.engine().store(), session.engine().link())) {
        // Only devices that reported are candidates.
        if (!d.reported) {
            continue;
        }
        found.push_back({d.record.mac(), d.record.ip(), d.record.ap_type(),
                         FirstLine(DeviceText(d.record, DeviceField::Version))});
        // Up-times are kept by MAC as found in this search, and handed to the driver.
        upTimes[d.record.mac()] = d.record.up_time();
    }
    return found;
}

bool Confirmed(const std::vector<CampaignDevice>& devices, const std::string& model, const std::string& file,
               std::ostream& out) {
    // Only Pending devices count in the prompt.
    const auto pending = std::count_if(devices.begin(), devices.end(), [](const CampaignDevice& d) {
        return d.state == CampaignState::Pending;
    });
    // The prompt goes to `out` and the answer is read from std::cin; only y, Y or yes confirms.
    out << "Upgrade " << pending << " devices of model " << model << " with " << file << "? [y/N] "
        << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Refusal of the campaign options themselves; empty when they make sense.
std::string OptionRefusal(const CampaignArgs& args) {
    // Exactly one of --all or a MAC list is required: --all with MACs, or neither of them, makes
    // both sides equal and is refused.
    if (args.all == !args.upgrade.macs.empty()) {
        return "cpe-cli: a campaign takes --all or the devices' MACs, not both and not neither";
    }
    // The same 1 to 64 bound that the option's Range check applies.
    if (args.parallel < 1 || args.parallel > kMaxParallel) {
        return "cpe-cli: --parallel must be 1 to " + std::to_string(kMaxParallel) +
               " (the file server's transfers at once)";
    }
    return {};
}

} // namespace

void AddCampaignOptions(CLI::App& c, CampaignArgs& a) {
    c.add_option("--model", a.model, "campaign: upgrade this model (type code or name) across the fleet");
    c.add_flag("--all", a.all, "campaign: every found device of the model");
    c.add_option("--parallel", a.parallel,
                 "campaign: devices transferring or installing at once (default 10)")
        ->check(CLI::Range(1, kMaxParallel));
    c.add_option("--canary", a.canary, "campaign: devices that must come back upgraded first (default 1)")
        ->check(CLI::Range(0, 1000));
    c.add_option("--max-failures", a.maxFailures,
                 "campaign: failed devices after which none starts (default 3)")
        ->check(CLI::Range(1, 100000));
    c.add_option("--skip-version", a.skipVersion, "campaign: leave devices already reporting this version");
    c.add_option("--state", a.state, "campaign: state file (JSON) written as devices change, read to resume");
    c.add_flag("--retry-failed", a.retryFailed, "campaign: try the state file's failed devices again");
    c.add_flag("--yes", a.yes, "campaign: do not ask for confirmation");
    // The empty group keeps --lock-step out of the help text.
    c.add_flag("--lock-step", a.lockStep, "campaign: batches as the window runs them, for comparison")
        ->group("");
}

int RunCampaign(const CampaignArgs& args, std::ostream& out, std::ostream& err) {
    if (std::string refusal = OptionRefusal(args); !refusal.empty()) {
        err << refusal << "\n";
        return kExitUsage;
    }
    const std::optional<int> model = ModelCodeOf(args.model);
    if (!model) {
        err << "cpe-cli: \"" << args.model << "\" is neither a model name nor a type code of the catalogue\n";
        return kExitUsage;
    }
    // The absolute path goes to the form and the driver; only the file name is compared with the
    // state file.
    const std::string path = std::filesystem::absolute(args.upgrade.file).string();
    const std::string fileName = std::filesystem::path(path).filename().string();
    // Without --state, an empty record is passed on as the earlier campaign.
    std::optional<CampaignRecord> earlier = CampaignRecord{};
    if (!args.state.empty()) {
        std::string why;
        earlier = ReadCampaignState(args.state, why);
        if (!earlier) {
            err << "cpe-cli: " << why << "; nothing was sent\n";
            return kExitUsage;
        }
        // A state file holding devices for another file or model is refused; one with no devices
        // can be reused for any campaign.
        if (!earlier->devices.empty() && (earlier->file != fileName || earlier->model != *model)) {
            err << "cpe-cli: " << args.state << ": key \"file\": the campaign there was for " << earlier->file
                << " on type " << earlier->model << "; use another state file; nothing was sent\n";
            return kExitUsage;
        }
    }

    CliSession session(args.upgrade.session);
    if (int rc = session.Start(err); rc != kExitOk) {
        return rc;
    }
    TickTimers timers;
    UpgradeMessages messages;
    NoFileServer none;
    // The upgrade form checks the chosen file with a NoFileServer before any search, so a wrong
    // file is refused with the form's own message.
    CUpgradeConfigForm check({}, session.link(), session.store(), messages, timers, none);
    check.SetFile(path);
    if (!check.CheckChosenFile()) {
        err << messages.text() << "\n";
        return kExitRefused;
    }
    // The search comes after the file check, so a refused file costs no search.
    if (int rc = session.SearchBeforeActing(err); rc != kExitOk) {
        return rc;
    }
    std::map<std::string, std::uint32_t> upTimes;
    std::vector<CampaignDevice> devices =
        SelectCampaignDevices(FoundDevices(session, upTimes), {*model, args.upgrade.macs, args.skipVersion});
    // Applies the earlier record to the fresh selection, and --retry-failed makes its failed
    // devices eligible again.
    ResumeCampaign(devices, *earlier, args.retryFailed);
    if (args.upgrade.session.dryRun) {
        // Here a scheduler with default limits only feeds WriteCampaignProgress, one row per
        // device index; nothing is started.
        CampaignScheduler plan(devices, {});
        for (std::size_t i = 0; i < devices.size(); ++i) {
            WriteCampaignProgress(out, args.upgrade.session.format, plan, i, 0);
        }
        return kExitOk;
    }
    // Declining exits with kExitRefused before the file server starts.
    if (!args.yes && !Confirmed(devices, args.model, fileName, out)) {
        err << "cpe-cli: not confirmed; nothing was sent\n";
        return kExitRefused;
    }

    CampaignLimits limits;
    limits.parallel = args.parallel;
    limits.canary = args.canary;
    limits.maxFailures = args.maxFailures;
    limits.lockStep = args.lockStep;
    CampaignScheduler scheduler(std::move(devices), limits);
    // A tftpPort of 0 leaves the port to the server's own profile file.
    FileServerChild server(FileServerChild::DefaultProgram(), args.upgrade.tftpPort);
    CampaignDriver::Setup setup{path,
                                fileName,
                                *model,
                                args.state,
                                *earlier,
                                upTimes,
                                args.upgrade.tickMs,
                                args.upgrade.session.format};
    CampaignDriver driver(session, server, scheduler, setup, out, err);
    // The driver's result is the command's exit code.
    return driver.Run();
}

} // namespace cpe::cli
