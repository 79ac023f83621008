/*
 * Implements renaming of one device. PrepareRename checks the requested name against the device's
 * type and yields the text actually sent. A rule violation becomes a translated refusal before
 * anything leaves. When the name is accepted, the request goes to the device's reported address,
 * and a fresh report is expected to show the prepared text.
 */
#include "cli/rename_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "forms/requests/rename_request.h"
#include "forms/status/status_verification.h"
#include "lang/language.h"

#include <iostream>

namespace cpe::cli {
namespace {

class RenameCommand final : public Command {
public:
    RenameCommand() : Command("rename", "give one device a new name") {}
    int Run() override { return RunRename(session_, mac_, name_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacArgument(c, mac_, "the device's MAC");
        c.add_option("NAME", name_, "the new name")->required();
        AddSessionOptions(c, session_, true);
    }

private:
    SessionArgs session_;
    std::string mac_;
    std::string name_;
};

} // namespace

int RunRename(const SessionArgs& args, const std::string& mac, const std::string& name, std::ostream& out,
              std::ostream& err) {
    auto planner = [name](CliSession&, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        // front() is safe because RunRename passes exactly one MAC, so there is always one target.
        const DeviceTarget& device = targets.front();
        // An unfound device yields an empty plan with no send. RunBatch never calls send in that
        // case, because no device was found, and it reports "not found" with exit code 1.
        if (!device.record) {
            return plan;
        }
        std::string shown;
        if (RuleMessage message = PrepareRename(name, device.record->ap_type(), shown)) {
            plan.refusal = TranslateText(message);
            return plan;
        }
        // The target is copied into the lambda, so its record outlives the planner's argument
        // vector.
        plan.send = [device, shown](IPageLink& link) {
            SendRename(link, device.record->ip(), device.mac, shown);
        };
        // Verification compares against the prepared text, not the raw argument, because
        // PrepareRename may change what is sent.
        plan.verify = [shown](const DeviceTarget&) { return RenameVerification(shown); };
        return plan;
    };
    return RunBatchCommand(args, {mac}, planner, out, err);
}

std::unique_ptr<Command> MakeRenameCommand() {
    return std::make_unique<RenameCommand>();
}

} // namespace cpe::cli
