/*
 * Implements the rename, set-ip, switch and maintenance commands as batch commands. Each Run
 * function builds a planner that RunBatchCommand calls with the session and the resolved targets.
 * The planner either sets a refusal or returns a send closure and a verify closure: send drives
 * the page's own form or request function over an IPageLink, and verify describes what a fresh
 * report must show. Data the closures use is captured by value or through shared_ptr, because they
 * run after the planner returns.
 */
#include "cli/device_commands.h"

#include "cli/request_batch.h"
#include "core/CodePage.h"
#include "forms/config/CIPSetForm.h"
#include "forms/requests/maintenance_requests.h"
#include "forms/requests/rename_request.h"
#include "forms/status/CIpsetMutilForm.h"
#include "forms/status/SwitchSetForm.h"
#include "lang/language.h"
#include "store/device_text.h"

#include <memory>

namespace cpe::cli {
namespace {

// The dialogs' message boxes, kept for the command's refusal.
class RefusalNote final : public IOperatorMessages {
public:
    // Keeps only the last message, translated; the icon and the flag are ignored.
    void ShowMessage(const std::string& text, MessageIcon, bool) override { text_ = TranslateText(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A device restarting after a reboot or a restore is back within this, or counts as failed.
constexpr std::chrono::seconds kRestartWait{180};

std::string IpText(const IpBytes& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

} // namespace

int RunRename(const SessionArgs& args, const std::string& mac, const std::string& name, std::ostream& out,
              std::ostream& err) {
    auto planner = [name](CliSession&, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        const DeviceTarget& device = targets.front();
        if (!device.record) {
            return plan;
        }
        std::string shown;
        // PrepareRename returns a rule message when the name is not acceptable for the device's
        // type; otherwise it fills `shown` with the text to send and to expect back.
        if (RuleMessage message = PrepareRename(name, device.record->ap_type(), shown)) {
            plan.refusal = TranslateText(message);
            return plan;
        }
        // The target is copied into the closure, so its record pointer is used when the send runs,
        // not when it is planned.
        plan.send = [device, shown](IPageLink& link) {
            SendRename(link, device.record->ip(), device.mac, shown);
        };
        plan.verify = [shown](const DeviceTarget&) {
            Verification v;
            v.compare = [shown](const ap_info_stu& fresh) {
                const std::string reported = DeviceText(fresh, DeviceField::Name);
                // An empty string means the check passed; any other text is the mismatch shown to
                // the user.
                return reported == shown ? std::string() : "the report names it \"" + reported + "\"";
            };
            v.what = "fresh report names it \"" + shown + "\"";
            return v;
        };
        return plan;
    };
    return RunBatchCommand(args, {mac}, planner, out, err);
}

int RunSetIp(const SessionArgs& args, const SetIpArgs& ip, const std::vector<std::string>& macs,
             std::ostream& out, std::ostream& err) {
    auto planner = [ip](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        // The selection sits behind a shared_ptr, so the send closure uses the same queue whose
        // order later maps addresses to MACs.
        auto queue = std::make_shared<std::vector<SelectionRecord>>(SelectionOf(targets));
        if (queue->empty()) {
            return plan;
        }
        // The addressing block comes from the first target that has a record, and stays
        // zero-initialised if none does.
        IpPayload addressing{};
        for (const DeviceTarget& d : targets) {
            if (d.record) {
                addressing = AddressingBlockOf(*d.record);
                break;
            }
        }
        auto fill = [ip](CIpsetMutilForm& form) {
            auto& f = form.fields();
            // Only the values the user gave overwrite the dialog's prefilled fields: with only
            // --mask given, the range, gateway and DNS stay as the dialog filled them.
            for (auto [value, field] : {std::pair{&ip.begin, &f.begin},
                                        {&ip.end, &f.end},
                                        {&ip.mask, &f.mask},
                                        {&ip.gateway, &f.gateway},
                                        {&ip.dns1, &f.dns1},
                                        {&ip.dns2, &f.dns2}}) {
                if (!value->empty()) {
                    *field = DecodeUtf8(*value);
                }
            }
        };
        // A throwaway form on the session's link runs the dialog's Check while planning, so a
        // refusal is reported before anything is sent; Save is never called on it.
        RefusalNote note;
        PageWorker unused;
        CIpsetMutilForm check(session.link(), note, unused, *queue, addressing);
        fill(check);
        if (RuleMessage message = check.Check()) {
            plan.refusal = TranslateText(message);
            return plan;
        }
        auto assigned = std::make_shared<std::map<std::string, std::string>>();
        plan.send = [queue, addressing, fill, assigned](IPageLink& link) {
            RefusalNote messages;
            PageWorker worker;
            CIpsetMutilForm form(link, messages, worker, *queue, addressing);
            fill(form);
            // Only after a successful Save, and after waiting for the worker, are the addresses
            // recorded; queue entry i gets address i of the range.
            if (form.Save()) {
                worker.Join();
                const auto& r = form.range();
                const auto addresses = AssignIpRange(r.begin, r.end, queue->size());
                for (std::size_t i = 0; i < addresses.size(); ++i) {
                    (*assigned)[(*queue)[i].mac] = IpText(addresses[i]);
                }
            }
        };
        // The address to verify is looked up by MAC; a device with no assigned address, for
        // example because Save failed, gets an empty reportIp.
        plan.verify = [assigned](const DeviceTarget& d) {
            Verification v;
            const auto it = assigned->find(d.mac);
            v.reportIp = it == assigned->end() ? std::string() : it->second;
            v.compare = [want = v.reportIp](const ap_info_stu& fresh) {
                return fresh.ip() == want ? std::string() : "the report gives the address " + fresh.ip();
            };
            v.what = "answers at " + v.reportIp;
            return v;
        };
        return plan;
    };
    return RunBatchCommand(args, macs, planner, out, err);
}

int RunSwitch(const SessionArgs& args, std::optional<bool> transparentBridge, std::optional<bool> airslot,
              const std::vector<std::string>& macs, std::ostream& out, std::ostream& err) {
    // A given transparentBridge picks that switch; otherwise airslot is set, and an absent airslot
    // value means disable.
    const SwitchKind kind = transparentBridge ? SwitchKind::TransparentBridge : SwitchKind::Airslot;
    const bool enable = transparentBridge ? *transparentBridge : airslot.value_or(false);
    auto planner = [kind, enable](CliSession&, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        std::vector<SelectionRecord> queue;
        for (const DeviceTarget& d : targets) {
            // Only devices whose type and work mode allow this switch go into the queue.
            if (d.record && SwitchApplies(kind, d.record->ap_type(), d.record->work_mode())) {
                queue.push_back({d.record->ip(), d.mac, d.record->ap_type()});
            }
        }
        // The refusal applies only when there were selectable devices and none of them accepts the
        // switch; an empty selection still gets a send with an empty queue.
        if (queue.empty() && !SelectionOf(targets).empty()) {
            plan.refusal = TranslateText(CPE_TR("Please select configurable devices!"));
            return plan;
        }
        plan.send = [kind, enable, queue](IPageLink& link) {
            PageWorker worker;
            SwitchSetForm form(kind, link, worker, queue, enable ? 1 : 0, nullptr);
            // The choice must be made before Save, and Join waits for the worker so the requests
            // finish before verification starts.
            enable ? form.ChooseEnable() : form.ChooseDisable();
            form.Save();
            worker.Join();
        };
        plan.verify = [kind, enable](const DeviceTarget&) {
            Verification v;
            v.compare = [kind, enable](const ap_info_stu& fresh) {
                // Any non-zero reported value counts as on.
                return (SwitchValue(kind, fresh) != 0) == enable ? std::string()
                                                                 : "the switch did not change";
            };
            v.what = std::string("fresh report shows it ") + (enable ? "on" : "off");
            return v;
        };
        return plan;
    };
    return RunBatchCommand(args, macs, planner, out, err);
}

int RunMaintenance(const SessionArgs& args, int requestType, const std::vector<std::string>& macs,
                   std::ostream& out, std::ostream& err) {
    auto planner = [requestType](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        // The session is captured by reference, so it must outlive the send; the queue is computed
        // now, from the targets at planning time.
        plan.send = [&session, requestType, queue = SelectionOf(targets)](IPageLink& link) {
            SendMaintenanceRequests(link, session.store(), queue, requestType, {});
        };
        plan.verify = [](const DeviceTarget&) {
            Verification v;
            // No field comparison is made: the device must go away and come back within the 180 s
            // restart wait.
            v.restarts = true;
            v.wait = kRestartWait;
            v.what = "restarted and back online";
            return v;
        };
        return plan;
    };
    return RunBatchCommand(args, macs, planner, out, err);
}

} // namespace cpe::cli
