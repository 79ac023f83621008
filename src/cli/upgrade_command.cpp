/*
 * Upgrades firmware on a batch of devices by running the upgrade dialog's form without a window.
 * The planner refuses more devices than the upgrade operation allows, devices of several models,
 * and a file that the form's check rejects. The send step either performs a dry run or runs the
 * full dialog. A dry run uses NoFileServer and ticks only until the first batch is in progress.
 * The full dialog runs with a FileServerChild, ticks every period until the dialog closes, and
 * forwards each change of the server's state. Verification expects every device to restart within
 * kUpgradeRestartWait and to report a different version text. The command switches to a campaign
 * when --model is given.
 */
#include "cli/upgrade_command.h"

#include "cli/FileServerChild.h"
#include "cli/TickTimers.h"
#include "cli/campaign_command.h"
#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "cli/upgrade_stand_ins.h"
#include "forms/maintenance/CUpgradeConfigForm.h"
#include "forms/maintenance/maintenance_operation.h"
#include "store/device_text.h"

#include <filesystem>
#include <iostream>
#include <thread>

namespace cpe::cli {
namespace {

// A device that has fetched its firmware restarts; it is back within this or counts as failed.
constexpr std::chrono::seconds kUpgradeRestartWait{300};

// A dry run: the dialog's first batch of requests, handed to the recording link, then closed.
void DryRunDialog(CUpgradeConfigForm& form, TickTimers& timers) {
    // When Start refuses, nothing is sent, so the form is neither ticked nor closed.
    if (!form.Start()) {
        return;
    }
    // The ticks run back to back with no wait. The loop stops as soon as the dialog reports a
    // device in progress, or after kServerLastLook ticks.
    for (int tick = 0; tick < CUpgradeConfigForm::kServerLastLook && form.inProgress().empty(); ++tick) {
        for (int id : timers.active()) {
            form.OnTimer(id);
        }
    }
    // The worker is joined before Close, so every request in the first batch has been handed to
    // the link first.
    form.worker().Join();
    form.Close();
}

// Runs the dialog from "Upgrade" until it closes, one tick of every running timer per period.
void RunDialog(CUpgradeConfigForm& form, TickTimers& timers, IFileServer& server, int tickMs) {
    if (!form.Start()) {
        return;
    }
    // The server is polled on each tick, and OnServerChanged is called only when its state differs
    // from the one last seen.
    IFileServer::State last = server.state();
    while (form.phase() != CUpgradeConfigForm::Phase::Closed) {
        // Besides the dialog reaching Closed, a stop signal is the only way out, and it closes the
        // dialog first.
        if (WaitForStopSignal(tickMs)) {
            form.Close();
            break;
        }
        if (server.state() != last) {
            last = server.state();
            form.OnServerChanged();
        }
        for (int id : timers.active()) {
            form.OnTimer(id);
        }
    }
}

} // namespace

int RunUpgrade(const UpgradeArgs& args, std::ostream& out, std::ostream& err) {
    // The path is resolved once here, and both the planner and the send step capture the string by
    // value.
    const std::string path = std::filesystem::absolute(args.file).string();
    auto planner = [&args, &err, path](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        const std::vector<SelectionRecord> selection = SelectionOf(targets);
        const MaintenanceOperation& operation = UpgradeOperation();
        if (targets.size() > operation.maxSelection) {
            plan.refusal = TranslateText(operation.tooMany);
            return plan;
        }
        // Firmware is for one model, so a selection that spans models is refused outright.
        if (DistinctModels(selection).size() > 1) {
            plan.refusal = "cpe-cli: the devices are of several models; upgrade one model at a time";
            return plan;
        }
        UpgradeMessages messages;
        TickTimers timers;
        // This form and server serve only the file check. The send step builds fresh ones of its
        // own.
        FileServerChild server(FileServerChild::DefaultProgram(), args.tftpPort);
        CUpgradeConfigForm check(selection, session.link(), session.store(), messages, timers, server);
        check.SetFile(path);
        // On failure, the refusal is the last message the dialog showed, which UpgradeMessages
        // keeps already translated.
        if (!check.CheckChosenFile()) {
            plan.refusal = messages.text();
            return plan;
        }
        plan.send = [&session, &args, &err, path, selection](IPageLink& link) {
            UpgradeMessages messages;
            TickTimers timers;
            // A dry run never starts a file server. NoFileServer reports Ready at once and
            // transfers nothing.
            if (session.args().dryRun) {
                NoFileServer none;
                CUpgradeConfigForm form(selection, link, session.store(), messages, timers, none);
                form.SetFile(path);
                DryRunDialog(form, timers);
                return;
            }
            FileServerChild server(FileServerChild::DefaultProgram(), args.tftpPort);
            CUpgradeConfigForm form(selection, link, session.store(), messages, timers, server);
            form.SetFile(path);
            RunDialog(form, timers, server, args.tickMs);
            // When the dialog closes with a message, such as a failure or a refusal, the message
            // is passed on to err.
            if (!messages.text().empty()) {
                err << messages.text() << "\n";
            }
        };
        plan.verify = [](const DeviceTarget& d) {
            Verification v;
            v.restarts = true;
            v.wait = kUpgradeRestartWait;
            // The version text is taken from the record as it was before the upgrade. Only its
            // first line appears in messages. For example, an unchanged "1.2\nbuild 7" gives
            // "still version 1.2".
            const std::string before = DeviceText(*d.record, DeviceField::Version);
            v.compare = [before](const ap_info_stu& fresh) {
                const std::string now = DeviceText(fresh, DeviceField::Version);
                // An empty string means the check passed, so any change in the version text counts
                // as upgraded.
                return now != before ? std::string() : "still version " + before.substr(0, before.find('\n'));
            };
            v.describe = [](const ap_info_stu& fresh) {
                const std::string now = DeviceText(fresh, DeviceField::Version);
                return "restarted with version " + now.substr(0, now.find('\n'));
            };
            return v;
        };
        return plan;
    };
    return RunBatchCommand(args.session, args.macs, planner, out, err);
}

namespace {

class UpgradeCommand final : public Command {
public:
    UpgradeCommand()
        : Command("upgrade",
                  "upgrade the firmware of at most ten devices of one model through the file server; "
                  "with --model, a campaign over that model") {}
    int Run() override {
        // --model takes priority, so a campaign runs even when MACs were also given.
        if (!campaign_.model.empty()) {
            return RunCampaign(campaign_, std::cout, std::cerr);
        }
        if (campaign_.upgrade.macs.empty()) {
            std::cerr << "cpe-cli: upgrade needs the devices' MACs, or --model for a campaign\n";
            return kExitUsage;
        }
        return RunUpgrade(campaign_.upgrade, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        UpgradeArgs& u = campaign_.upgrade;
        // The firmware file is required and must exist for both single runs and campaigns.
        c.add_option("--file", u.file, "the firmware file (.bin)")->required()->check(CLI::ExistingFile);
        c.add_option("--tftp-port", u.tftpPort, "the file server's UDP port (default: its profile's)")
            ->check(CLI::Range(1, 65535));
        AddTickOption(c, u.tickMs, "length of the upgrade dialog's tick (default 1000)");
        // MACs are made optional so that a campaign can run without them. Run refuses a run that
        // has neither MACs nor --model.
        AddMacsArgument(c, u.macs, "the devices (at most ten without --model)")->required(false);
        AddCampaignOptions(c, campaign_);
        AddSessionOptions(c, u.session, true);
    }

private:
    CampaignArgs campaign_; // --model makes the run a campaign
};

} // namespace

std::unique_ptr<Command> MakeUpgradeCommand() {
    return std::make_unique<UpgradeCommand>();
}

} // namespace cpe::cli
