#include "cli/configure_command.h"

#include "cli/ConfigureTabs.h"
#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "forms/config/config_verification.h"

#include <iostream>
#include <memory>

namespace cpe::cli {

int RunConfigure(const ConfigureArgs& args, std::ostream& out, std::ostream& err) {
    auto save = std::make_shared<PendingSave>();
    auto planner = [&args, save](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        const DeviceTarget& device = targets.front();
        if (!device.record) {
            return plan;
        }
        ConfigureTabs tabs(*device.record, session.store());
        if (!tabs.Apply(args.values) || !CollectPendingSave(tabs, *save)) {
            plan.refusal = tabs.refusal();
            return plan;
        }
        const ConfigTarget target{device.record->ip(), device.mac, device.record->ap_type()};
        plan.send = [target, save](IPageLink& link) { SendPendingSave(link, target, *save); };
        plan.verify = [save](const DeviceTarget& d) { return SaveVerification(*d.record, *save); };
        return plan;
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
        if (!from_.empty()) {
            std::string error;
            if (!ReadConfigureFile(from_, args.values, error)) {
                std::cerr << "cpe-cli: " << error << "\n";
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
