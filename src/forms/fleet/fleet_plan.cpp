/*
 * Works out, for one device, what applying a set of configure values would change and which
 * requests that would send, without sending any. PlanDevice takes the two switch keys out of the
 * values, applies the rest to a fresh set of configure tabs to collect a pending save, and diffs
 * tab values as opened against tab values after applying. It then runs SendPlan against a recorder
 * link to capture the requests. SendPlan is also the real sender: it sends switch changes first,
 * one at a time, then the pending save. PlanVerification builds a check of a fresh device report
 * against the same plan.
 */
#include "forms/config/config_verification.h"
#include "forms/fleet/fleet_engine.h"
#include "forms/fleet/tab_values.h"
#include "forms/requests/switch_request.h"
#include "forms/status/SwitchSetForm.h"
#include "lang/language.h"

#include <algorithm>

namespace cpe {
namespace {

// Ties a configure key to its switch kind and to the DevicePlan member that holds the wanted
// state, so PlanDevice and SendPlan walk one table.
struct SwitchKey {
    const char* key;
    SwitchKind kind;
    std::optional<bool> DevicePlan::*change;
};
// Table order is the order switches are planned, sent and verified: transparent bridge before
// airslot.
constexpr SwitchKey kSwitchKeys[] = {
    {kTransparentBridgeKey, SwitchKind::TransparentBridge, &DevicePlan::transparentBridge},
    {kAirslotKey, SwitchKind::Airslot, &DevicePlan::airslot},
};

// Takes the requests a plan would send, and sends none.
class PlanRecorder final : public IPageLink {
public:
    void SendUnmanage() override {}
    void SendDiscover() override {}
    // Reports no searched devices, so nothing a plan runs through this link can act on a search
    // result.
    std::vector<ap_info_stu> GetSearchedApList(int, const std::string&) override { return {}; }
    void RefreshCaptureDevices() override {}
    void RemoveSearchedAps() override {}
    void PurgeStore() override {}
    void SetFilter(bool, const MacBytes&) override {}
    bool SendPacketMutilcast(const std::string& ip, int msgType, std::span<const std::uint8_t> payload,
                             const std::string& mac, bool) override {
        // Copies the payload, because the span points into a buffer the caller may reuse.
        // Returning true makes callers treat the request as sent.
        sent.push_back(
            {ip, msgType, {payload.begin(), payload.end()}, mac, std::chrono::steady_clock::now()});
        return true;
    }
    void UpdateManageApIp(const std::string&, const std::string&, const std::string&) override {}

    std::vector<SentRequest> sent;
};

// Whether the save sends the block a key is in.
bool BlockSent(const PendingSave& save, const std::string& key) {
    // A key that is not a fleet key never counts as sent.
    const ConfigureKey* k = FindFleetKey(key);
    if (k == nullptr) {
        return false;
    }
    switch (k->group) {
    case SettingGroup::kWireless:
        return save.wirelessChanged;
    case SettingGroup::kAddressing:
        // The name has its own flag. Every other addressing key (ip, mask, gateway, dns) rides on
        // ipChanged.
        return key == "name" ? save.nameChanged : save.ipChanged;
    case SettingGroup::kVlan:
        return save.vlanChanged;
    case SettingGroup::kReboot:
        return save.rebootChanged;
    case SettingGroup::kSwitches:
        // Switches are not part of the pending save. Changes lets them through without asking this
        // function.
        break;
    }
    return false;
}

// The keys whose value the save changes, in export order: what the tabs held when opened against
// what they hold now, counted only for blocks the save sends (an entry written differently but
// collected to the same bytes changes nothing).
std::vector<KeyChange> Changes(const ConfigureValues& before, const ConfigureValues& after,
                               const DevicePlan& plan) {
    std::vector<KeyChange> changes;
    for (const ConfigureKey& k : FleetKeys()) {
        const auto b = before.find(k.name);
        const auto a = after.find(k.name);
        // A key missing from the opened values counts as empty. A key missing from the applied
        // values counts as unchanged. For example, if ssid is "a" before and absent after, was and
        // now are both "a", so the key is skipped.
        const std::string was = b == before.end() ? "" : b->second;
        const std::string now = a == after.end() ? was : a->second;
        if (was == now || (k.group != SettingGroup::kSwitches && !BlockSent(plan.save, k.name))) {
            continue;
        }
        KeyChange c{k.name, was, now, k.secret};
        // Secret keys are still listed as changed, but with both values cleared so the plan never
        // carries them.
        if (c.secret) {
            c.before.clear();
            c.after.clear();
        }
        changes.push_back(std::move(c));
    }
    return changes;
}

// Switch changes are deliberately left out: this is true only when the pending save itself has
// something to send.
bool AnySaveChange(const PendingSave& s) {
    return s.nameChanged || s.wirelessChanged || s.ipChanged || s.vlanChanged || s.rebootChanged;
}

} // namespace

// With no record set, SendPlan sends nothing for this plan and PlanVerification starts from an
// empty verification.
DevicePlan NotFoundPlan(const std::string& mac) {
    DevicePlan p;
    p.mac = mac;
    p.status = PlanStatus::kNotFound;
    return p;
}

DevicePlan PlanDevice(const ap_info_stu& record, IDeviceListStore& store, const ConfigureValues& values,
                      const PlanOptions& options) {
    DevicePlan p;
    p.mac = record.mac();
    p.ip = record.ip();
    p.record = record;
    // Returns a copy of the plan as it stands, so `return refuse(...)` ends planning with whatever
    // was filled in so far.
    auto refuse = [&p](std::string text) {
        p.status = PlanStatus::kRefused;
        p.refusal = std::move(text);
        return p;
    };
    // A working copy, so switch keys and dropped keys can be erased without touching the caller's
    // values.
    ConfigureValues dialog = values;
    ConfigureValues switchesBefore, switchesAfter;
    for (const SwitchKey& s : kSwitchKeys) {
        const auto it = dialog.find(s.key);
        if (it == dialog.end()) {
            continue;
        }
        // A value that does not parse as on/off is taken as off.
        const bool on = ParseOnOff(it->second).value_or(false);
        dialog.erase(it);
        // A switch the type or work mode does not support refuses the whole device, unless
        // skipUnsupported is set; then the key is listed as unsupported and skipped.
        if (!SwitchApplies(s.kind, record.ap_type(), record.work_mode())) {
            if (!options.skipUnsupported) {
                return refuse(TranslateText(CPE_TR("Please select configurable devices!")));
            }
            p.unsupported.emplace_back(s.key);
            continue;
        }
        const bool was = SwitchValue(s.kind, record) != 0;
        // Before and after are recorded for each applicable switch given, so it appears in the
        // changes. The plan member is set only when the state differs, so an unchanged switch
        // sends nothing.
        switchesBefore[s.key] = was ? "on" : "off";
        switchesAfter[s.key] = on ? "on" : "off";
        if (was != on) {
            p.*s.change = on;
        }
    }
    // A key the device has no control for is refused as the dialog would; "Copy settings" leaves
    // it out instead and tries again without it (at most once per key).
    for (std::size_t tries = 0;; ++tries) {
        // Two tab sets built from the same record: opened keeps the device's settings, tabs
        // receives the values. Both are rebuilt on each try, so a retry starts clean.
        ConfigureTabs opened(record, store);
        ConfigureTabs tabs(record, store);
        if (tabs.Apply(dialog) && CollectPendingSave(tabs, p.save)) {
            ConfigureValues before = TabValues(opened, record.ap_type());
            ConfigureValues after = TabValues(tabs, record.ap_type());
            // insert does not overwrite existing keys; the switch keys never come from the tabs,
            // so they are simply added.
            before.insert(switchesBefore.begin(), switchesBefore.end());
            after.insert(switchesAfter.begin(), switchesAfter.end());
            p.changes = Changes(before, after, p);
            break;
        }
        // Each retry removes one key from dialog, and tries > dialog.size() bounds the loop. It
        // refuses when not skipping, or when the tabs name no key that could be dropped.
        if (!options.skipUnsupported || tabs.unsupportedKey().empty() || tries > dialog.size()) {
            return refuse(tabs.refusal());
        }
        p.unsupported.push_back(tabs.unsupportedKey());
        dialog.erase(tabs.unsupportedKey());
    }
    // Running the real send path against a recorder makes the plan's request list exactly what
    // SendPlan would send. The default stop token never asks to stop.
    PlanRecorder recorder;
    SendPlan(recorder, p);
    p.requests = std::move(recorder.sent);
    p.status = p.requests.empty() ? PlanStatus::kUnchanged : PlanStatus::kChanges;
    return p;
}

Verification PlanVerification(const DevicePlan& plan) {
    // The save's own check is built only when the device record is known.
    Verification v = plan.record ? SaveVerification(*plan.record, plan.save) : Verification{};
    // Dropped when the save sends nothing, so a switch-only plan compares only the switches.
    const auto saveCompare = AnySaveChange(plan.save) ? v.compare : nullptr;
    v.compare = [saveCompare, bridge = plan.transparentBridge,
                 airslot = plan.airslot](const ap_info_stu& fresh) {
        // Differences are joined with ", ". A switch left as nullopt is not compared. For example,
        // bridge asked on but reported off, with no save differences, gives "<bridge key> not as
        // asked".
        std::string differ = saveCompare ? saveCompare(fresh) : std::string();
        for (const auto& [wanted, kind] :
             {std::pair{bridge, SwitchKind::TransparentBridge}, std::pair{airslot, SwitchKind::Airslot}}) {
            if (wanted && (SwitchValue(kind, fresh) != 0) != *wanted) {
                differ += std::string(differ.empty() ? "" : ", ") +
                          TranslateFilled(
                              CPE_TR("%s not as asked"),
                              {kind == SwitchKind::TransparentBridge ? kTransparentBridgeKey : kAirslotKey});
            }
        }
        return differ;
    };
    // A switch-only plan gets its own description. A save plus switches wraps the save's
    // description.
    if (!AnySaveChange(plan.save)) {
        v.what = TranslateText(CPE_TR("fresh report shows the new switch settings"));
    } else if (plan.transparentBridge || plan.airslot) {
        v.what = TranslateFilled(CPE_TR("%s and switch settings"), {v.what});
    }
    return v;
}

// The stop token is checked before each switch and passed on to the save.
void SendPlan(IPageLink& link, const DevicePlan& plan, std::stop_token stop) {
    if (!plan.record) {
        return;
    }
    const ap_info_stu& r = *plan.record;
    for (const SwitchKey& s : kSwitchKeys) {
        const std::optional<bool>& wanted = plan.*s.change;
        if (wanted && !stop.stop_requested()) {
            PageWorker worker;
            // A form over a single device, opened with the wanted value as its initial state.
            SwitchSetForm form(s.kind, link, worker, {{r.ip(), plan.mac, r.ap_type()}}, *wanted ? 1 : 0,
                               nullptr);
            *wanted ? form.ChooseEnable() : form.ChooseDisable();
            form.Save();
            worker.Join();
        }
    }
    if (AnySaveChange(plan.save)) {
        SendPendingSave(link, ConfigTarget{r.ip(), plan.mac, r.ap_type()}, plan.save, stop);
    }
}

} // namespace cpe
