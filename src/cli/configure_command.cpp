#include "cli/configure_command.h"

#include "cli/ConfigureTabs.h"
#include "cli/request_batch.h"
#include "forms/config/config_verification.h"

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

} // namespace cpe::cli
