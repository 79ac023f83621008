/*
 * Implements set-ip by driving the window's batch IP form. Found devices become a queue in
 * command-line order, and the first found device's addressing supplies the defaults. Only the
 * options given are filled into the form. A check on a form that is never saved can refuse the
 * request before anything is sent. send saves a fresh form on the recording link and records the
 * address each MAC was given. verify reads that shared map, so it relies on send having run first.
 */
#include "cli/set_ip_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "core/CodePage.h"
#include "forms/requests/config_blocks.h"
#include "forms/status/CIpsetMutilForm.h"
#include "forms/status/status_verification.h"
#include "lang/language.h"

#include <iostream>
#include <map>
#include <memory>

namespace cpe::cli {
namespace {

// The dialogs' message boxes, kept for the command's refusal.
class RefusalNote final : public IOperatorMessages {
public:
    // Only the last message is kept, translated; the icon and the flag are ignored.
    void ShowMessage(const std::string& text, MessageIcon, bool) override { text_ = TranslateText(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::string IpText(const IpBytes& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

class SetIpCommand final : public Command {
public:
    SetIpCommand()
        : Command("set-ip", "give devices consecutive addresses from --from, as the batch IP dialog does") {}
    int Run() override { return RunSetIp(session_, ip_, macs_, std::cout, std::cerr); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_option("--from", ip_.begin, "the first address")->required();
        c.add_option("--to", ip_.end, "the last address of the range (several devices)");
        c.add_option("--mask", ip_.mask, "subnet mask (default: the first device's)");
        c.add_option("--gateway", ip_.gateway, "gateway (default: the first device's)");
        c.add_option("--dns1", ip_.dns1, "primary DNS server (default: the first device's)");
        c.add_option("--dns2", ip_.dns2, "secondary DNS server (default: the first device's)");
        AddMacsArgument(c, macs_, "the devices, in the order they get the addresses");
        AddSessionOptions(c, session_, true);
    }

private:
    SessionArgs session_;
    SetIpArgs ip_;
    std::vector<std::string> macs_;
};

} // namespace

int RunSetIp(const SessionArgs& args, const SetIpArgs& ip, const std::vector<std::string>& macs,
             std::ostream& out, std::ostream& err) {
    auto planner = [ip](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        auto queue = std::make_shared<std::vector<SelectionRecord>>(SelectionOf(targets));
        // When no device was found, the plan is empty and RunBatch reports each target as not
        // found.
        if (queue->empty()) {
            return plan;
        }
        IpPayload addressing{};
        // Defaults come from the first found device in command-line order; unfound targets are
        // skipped.
        for (const DeviceTarget& d : targets) {
            if (d.record) {
                addressing = AddressingBlockOf(*d.record);
                break;
            }
        }
        auto fill = [ip](CIpsetMutilForm& form) {
            auto& f = form.fields();
            // Each option is paired with its form field, and empty options leave the field as the
            // form set it from the addressing block.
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
        RefusalNote note;
        PageWorker unused;
        // This form only runs Check and is never saved, so it sends nothing even though it is
        // built on the session's link.
        CIpsetMutilForm check(session.link(), note, unused, *queue, addressing);
        fill(check);
        if (RuleMessage message = check.Check()) {
            plan.refusal = TranslateText(message);
            return plan;
        }
        // The map is shared by pointer because send and verify are separate copied lambdas: send
        // fills it and verify reads it.
        auto assigned = std::make_shared<std::map<std::string, std::string>>();
        plan.send = [queue, addressing, fill, assigned](IPageLink& link) {
            RefusalNote messages;
            PageWorker worker;
            CIpsetMutilForm form(link, messages, worker, *queue, addressing);
            fill(form);
            // The map is filled only when Save succeeds, after the worker has been joined;
            // otherwise verify receives an empty address.
            if (form.Save()) {
                worker.Join();
                const auto& r = form.range();
                // The i-th device in queue order is given the i-th address of the form's range.
                const auto addresses = AssignIpRange(r.begin, r.end, queue->size());
                for (std::size_t i = 0; i < addresses.size(); ++i) {
                    (*assigned)[(*queue)[i].mac] = IpText(addresses[i]);
                }
            }
        };
        plan.verify = [assigned](const DeviceTarget& d) {
            const auto it = assigned->find(d.mac);
            // A MAC with no assigned address is verified against an empty string.
            return AddressVerification(it == assigned->end() ? std::string() : it->second);
        };
        return plan;
    };
    return RunBatchCommand(args, macs, planner, out, err);
}

std::unique_ptr<Command> MakeSetIpCommand() {
    return std::make_unique<SetIpCommand>();
}

} // namespace cpe::cli
