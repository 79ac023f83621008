/*
 * Sets one status-page switch, either the transparent bridge or AIRSLOT, on a batch of devices.
 * The command first checks that exactly one switch option was given. RunSwitch then gives
 * RunBatchCommand a planner. The planner keeps only the targets whose record accepts the switch
 * according to SwitchApplies, and refuses when none of the selection does. Its send step drives a
 * SwitchSetForm on a PageWorker and joins that worker. Its verify step expects SwitchVerification
 * for the same switch and state on every device.
 */
#include "cli/switch_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "forms/status/SwitchSetForm.h"
#include "forms/status/status_verification.h"
#include "lang/language.h"

#include <iostream>

namespace cpe::cli {
namespace {

class SwitchCommand final : public Command {
public:
    SwitchCommand() : Command("switch", "turn the transparent bridge or AIRSLOT on or off") {}

    int Run() override {
        // This is true when both options are empty or both are given. The excludes rule already
        // rejects both at parse time, so here it catches the case where neither was given.
        if (transparentBridge_.empty() == airslot_.empty()) {
            std::cerr << "cpe-cli: switch needs --transparent-bridge or --airslot\n";
            return kExitUsage;
        }
        return RunSwitch(session_, Value(transparentBridge_), Value(airslot_), macs_, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        const CLI::Validator onOff = CLI::IsMember({"on", "off"}, CLI::ignore_case);
        auto* bridge = c.add_option("--transparent-bridge", transparentBridge_, "on or off")->check(onOff);
        c.add_option("--airslot", airslot_, "on or off")->check(onOff)->excludes(bridge);
        AddMacsArgument(c, macs_, "the devices");
        AddSessionOptions(c, session_, true);
    }

private:
    SessionArgs session_;
    std::string transparentBridge_, airslot_;
    std::vector<std::string> macs_;

    // The switch the option sets (in any case), or none when it was not given.
    static std::optional<bool> Value(const std::string& v) {
        if (v.empty()) {
            return std::nullopt;
        }
        return v == "on" || v == "ON" || v == "On";
    }
};

} // namespace

int RunSwitch(const SessionArgs& args, std::optional<bool> transparentBridge, std::optional<bool> airslot,
              const std::vector<std::string>& macs, std::ostream& out, std::ostream& err) {
    // Run guarantees exactly one switch value. When the transparent bridge is absent, AIRSLOT is
    // the switch, and value_or only covers the type.
    const SwitchKind kind = transparentBridge ? SwitchKind::TransparentBridge : SwitchKind::Airslot;
    const bool enable = transparentBridge ? *transparentBridge : airslot.value_or(false);
    // RunBatchCommand calls this with the resolved targets. It captures kind and enable by value,
    // so it outlives nothing of RunSwitch's.
    auto planner = [kind, enable](CliSession&, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        std::vector<SelectionRecord> queue;
        for (const DeviceTarget& d : targets) {
            // A target without a record is skipped, as is one whose type and work mode do not take
            // this switch.
            if (d.record && SwitchApplies(kind, d.record->ap_type(), d.record->work_mode())) {
                queue.push_back({d.record->ip(), d.mac, d.record->ap_type()});
            }
        }
        // The refusal is given only when a non-empty selection has nothing that applies. An empty
        // selection goes on to a plan with an empty queue.
        if (queue.empty() && !SelectionOf(targets).empty()) {
            plan.refusal = TranslateText(CPE_TR("Please select configurable devices!"));
            return plan;
        }
        // The queue is copied into the send step, so the step owns its own device list.
        plan.send = [kind, enable, queue](IPageLink& link) {
            PageWorker worker;
            SwitchSetForm form(kind, link, worker, queue, enable ? 1 : 0, nullptr);
            enable ? form.ChooseEnable() : form.ChooseDisable();
            form.Save();
            // This waits for the worker before the local form and worker go out of scope.
            worker.Join();
        };
        // Every device is checked against the same expected switch state.
        plan.verify = [kind, enable](const DeviceTarget&) { return SwitchVerification(kind, enable); };
        return plan;
    };
    return RunBatchCommand(args, macs, planner, out, err);
}

std::unique_ptr<Command> MakeSwitchCommand() {
    return std::make_unique<SwitchCommand>();
}

} // namespace cpe::cli
