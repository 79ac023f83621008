/*
 * Turns reboot and restore into commands through one class that differs only in the request type
 * it sends. RunMaintenance gives RunBatchCommand a planner. Its send step queues the found devices
 * as selection records for SendMaintenanceRequests. Its verify step expects each device to restart
 * and answer again within kRestartWait. Devices that were not found never enter the queue, because
 * SelectionOf drops them.
 */
#include "cli/maintenance_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "forms/requests/maintenance_requests.h"
#include "link/message_types.h"

#include <iostream>

namespace cpe::cli {
namespace {

// A device restarting after a reboot or a restore is back within this, or counts as failed.
constexpr std::chrono::seconds kRestartWait{180};

class MaintenanceCommand final : public Command {
public:
    MaintenanceCommand(std::string name, std::string help, int requestType)
        : Command(std::move(name), std::move(help)), requestType_(requestType) {}
    int Run() override { return RunMaintenance(session_, requestType_, macs_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacsArgument(c, macs_, "the devices");
        AddSessionOptions(c, session_, true);
    }

private:
    int requestType_;
    SessionArgs session_;
    std::vector<std::string> macs_;
};

} // namespace

int RunMaintenance(const SessionArgs& args, int requestType, const std::vector<std::string>& macs,
                   std::ostream& out, std::ostream& err) {
    auto planner = [requestType](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        // The queue is copied into the lambda when the plan is built. The session is captured by
        // reference, which holds because RunBatchCommand runs send while its own session is still
        // alive.
        plan.send = [&session, requestType, queue = SelectionOf(targets)](IPageLink& link) {
            SendMaintenanceRequests(link, session.store(), queue, requestType, {});
        };
        // Every device gets the same verification, so the DeviceTarget argument is ignored.
        plan.verify = [](const DeviceTarget&) {
            Verification v;
            v.restarts = true;
            v.wait = kRestartWait;
            v.what = "restarted and back online";
            return v;
        };
        return plan;
    };
    // The planner never sets a refusal, so the batch always proceeds to RunBatch.
    return RunBatchCommand(args, macs, planner, out, err);
}

std::unique_ptr<Command> MakeRebootCommand() {
    return std::make_unique<MaintenanceCommand>(
        "reboot", "restart devices (access points with a bridged station first)", KORVA_APRebootRequest);
}

std::unique_ptr<Command> MakeRestoreCommand() {
    return std::make_unique<MaintenanceCommand>(
        "restore", "restore devices to factory settings (bridged access points first)",
        KORVA_APRestoreRequest);
}

} // namespace cpe::cli
