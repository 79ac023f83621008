/*
 * Implements the configure command: its options are collected into ConfigureArgs, then
 * RunConfigure plans the change for the one device and passes the sending and verifying to
 * RunBatchCommand. The planner builds a single DevicePlan that is shared through a shared_ptr, so
 * the send and verify closures both work on the same plan after the planner has returned.
 */
#include "cli/configure_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "forms/fleet/fleet_engine.h"

#include <iostream>
#include <memory>

namespace cpe::cli {

int RunConfigure(const ConfigureArgs& args, std::ostream& out, std::ostream& err) {
    auto planner = [&args](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan batch;
        const DeviceTarget& device = targets.front();
        // Without a device record, the batch goes back with neither send nor verify set.
        if (!device.record) {
            return batch;
        }
        auto plan = std::make_shared<DevicePlan>(PlanDevice(*device.record, session.store(), args.values));
        // A refused plan returns only its refusal text, so nothing is sent.
        if (plan->status == PlanStatus::kRefused) {
            batch.refusal = plan->refusal;
            return batch;
        }
        // Both closures hold the shared_ptr, which keeps the plan alive after `plan` leaves scope.
        batch.send = [plan](IPageLink& link) { SendPlan(link, *plan); };
        batch.verify = [plan](const DeviceTarget&) { return PlanVerification(*plan); };
        return batch;
    };
    return RunBatchCommand(args.session, {args.mac}, planner, out, err);
}

namespace {

class ConfigureCommand final : public Command {
public:
    ConfigureCommand()
        : Command("configure", "change one device's settings as the configuration dialog's Save does") {}

    int Run() override {
        ConfigureArgs args{session_, mac_, {}};
        // The --from file is read first, so the per-key options applied below can override it.
        if (!from_.empty()) {
            std::string error;
            if (!ReadConfigureFile(from_, args.values, error)) {
                std::cerr << "cpe-cli: " << error << "\n";
                // An unreadable or invalid file ends the command with the usage exit code before
                // any device is contacted.
                return kExitUsage;
            }
        }
        for (const auto& [key, value] : values_) {
            args.values[key] = value; // the command line wins over the file
        }
        return RunConfigure(args, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacArgument(c, mac_, "the device's MAC");
        AddSessionOptions(c, session_, true);
        c.add_option("--from", from_, "a JSON file with the same keys as the options below");
        for (const ConfigureKey& key : ConfigureKeys()) {
            // Each key becomes its own --name option. The callback stores the value under the name
            // without "--", the same key a --from file uses.
            c.add_option_function<std::string>(
                std::string("--") + key.name,
                [this, name = key.name](const std::string& v) { values_[name] = v; }, key.help);
        }
    }

private:
    SessionArgs session_;
    std::string mac_;
    std::string from_;
    ConfigureValues values_;
};

} // namespace

std::unique_ptr<Command> MakeConfigureCommand() {
    return std::make_unique<ConfigureCommand>();
}

} // namespace cpe::cli
