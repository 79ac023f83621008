/*
 * Collects which setting groups of one source device go to which listed devices, turns that choice
 * into one plan and preview block per ticked device, then sends the plans and reports each
 * device's outcome. BuildPreview must run before CanSend or Send, because both work on the plans
 * it stores. plans_, planDevices_ and outcomes_ are parallel lists matched by index, and results()
 * pairs them slot by slot. Send fills outcomes_ on a worker while the view reads results(), so
 * outcomes_ and sent_ are only touched under lock_.
 */
#include "forms/fleet/CopySettingsForm.h"

#include "lang/language.h"
#include "store/device_text.h"

#include <algorithm>

namespace cpe {
namespace {

std::string Who(const std::string& name, const std::string& ip) {
    return name.empty() ? ip : name + " (" + ip + ")";
}

std::string YesNo(bool yes) {
    return TranslateText(yes ? CPE_TR("Yes") : CPE_TR("No"));
}

constexpr const char* kNothingSent = "-";

// Gives the group's position in kGroups; a group not offered there (for example kAddressing) gives
// kGroups.size(), 3, which callers treat as out of range.
std::size_t GroupIndex(SettingGroup group) {
    const auto& groups = CopySettingsForm::kGroups;
    return static_cast<std::size_t>(std::find(groups.begin(), groups.end(), group) - groups.begin());
}

} // namespace

// Targets keep the list's order and its display text, start unticked, and leave out rows whose
// searched flag is set as well as the source itself, matched by MAC.
CopySettingsForm::CopySettingsForm(const ap_info_stu& source, const DeviceListForm& list,
                                   IDeviceListStore& store, IPageLink& link)
    : store_(store), link_(link), source_(source),
      sourceText_(Who(DeviceText(source, DeviceField::Name), source.ip())) {
    for (const DeviceRow& row : list.WholeList()) {
        if (row.searched || row.record.mac() == source.mac()) {
            continue;
        }
        targets_.push_back({list.Text(row, DeviceField::Mac), list.Text(row, DeviceField::Ip),
                            list.Text(row, DeviceField::Name), list.Text(row, DeviceField::Type),
                            list.Text(row, DeviceField::Ssid), false});
    }
}

// Returns the untranslated text, so callers translate it; groups outside kGroups get an empty
// title.
const char* CopySettingsForm::GroupTitle(SettingGroup group) {
    switch (group) {
    case SettingGroup::kWireless:
        return CPE_TR("Wireless and security");
    case SettingGroup::kVlan:
        return CPE_TR("VLAN");
    case SettingGroup::kReboot:
        return CPE_TR("Scheduled reboot");
    default:
        return "";
    }
}

// Any group outside kGroups reads as not chosen.
bool CopySettingsForm::group(SettingGroup group) const {
    const std::size_t i = GroupIndex(group);
    return i < groups_.size() && groups_[i];
}

void CopySettingsForm::SetGroup(SettingGroup group, bool on) {
    // Addressing, the name and the switches are not offered: they are never copied.
    const std::size_t i = GroupIndex(group);
    if (i < groups_.size()) {
        groups_[i] = on;
    }
}

// The index follows targets(); an index outside it is ignored.
void CopySettingsForm::SetTicked(int index, bool ticked) {
    if (index >= 0 && index < static_cast<int>(targets_.size())) {
        targets_[static_cast<std::size_t>(index)].ticked = ticked;
    }
}

void CopySettingsForm::TickAll(bool ticked) {
    for (Target& t : targets_) {
        t.ticked = ticked;
    }
}

// Reads the source's current settings from the store and keeps, group by group in kGroups order,
// only the keys the source actually has; a key of a chosen group that the source lacks is left out
// rather than sent empty.
ConfigureValues CopySettingsForm::CopiedValues() const {
    const ConfigureValues all = SettingsOf(source_, store_).values;
    ConfigureValues copied;
    for (SettingGroup g : kGroups) {
        if (!group(g)) {
            continue;
        }
        for (const std::string& key : KeysOfGroup(g)) {
            if (const auto it = all.find(key); it != all.end()) {
                copied.insert(*it);
            }
        }
    }
    return copied;
}

// Each call rebuilds the plans, device texts and preview from scratch, in targets order, for
// ticked devices only.
bool CopySettingsForm::BuildPreview(std::string& message) {
    if (std::none_of(groups_.begin(), groups_.end(), [](bool on) { return on; })) {
        message = TranslateText(CPE_TR("Please choose the settings to copy"));
        return false;
    }
    if (std::none_of(targets_.begin(), targets_.end(), [](const Target& t) { return t.ticked; })) {
        message = TranslateText(CPE_TR("Please tick the devices that receive the settings"));
        return false;
    }
    const ConfigureValues values = CopiedValues();
    PlanOptions options;
    options.skipUnsupported = true; // a setting the source has may not exist on every device
    plans_.clear();
    planDevices_.clear();
    preview_.clear();
    for (const Target& t : targets_) {
        if (!t.ticked) {
            continue;
        }
        ap_info_stu record;
        // A device the store no longer holds still gets a plan, marked not found, so it appears in
        // the preview and results.
        DevicePlan plan = store_.GetApInfo(t.mac, record) ? PlanDevice(record, store_, values, options)
                                                          : NotFoundPlan(t.mac);
        // The target's listed address fills in when the plan carries none.
        if (plan.ip.empty()) {
            plan.ip = t.ip;
        }
        // Pushed before AddPreview so that back() is this plan's text, keeping planDevices_
        // index-aligned with plans_.
        planDevices_.push_back(Who(t.name, t.ip));
        AddPreview(plan, planDevices_.back());
        plans_.push_back(std::move(plan));
    }
    std::lock_guard guard(lock_);
    // One empty outcome per plan; its empty MAC is what results() shows as "..." until Send fills
    // it.
    outcomes_.assign(plans_.size(), {});
    sent_ = false;
    return true;
}

// Not-found and refused devices get one line and return early, so no unsupported-keys line follows
// them; unchanged and changing plans fall through to it.
void CopySettingsForm::AddPreview(const DevicePlan& plan, const std::string& device) {
    using Kind = PreviewRow::Kind;
    switch (plan.status) {
    case PlanStatus::kNotFound:
        preview_.push_back({device, Kind::kNotFound, "", "", TranslateText(CPE_TR("Not found"))});
        return;
    case PlanStatus::kRefused:
        preview_.push_back({device, Kind::kRefused, "", "", plan.refusal});
        return;
    case PlanStatus::kUnchanged:
        preview_.push_back({device, Kind::kUnchanged, "", "", TranslateText(CPE_TR("No change"))});
        break;
    case PlanStatus::kChanges:
        // For secret keys the old value is blanked and the new one is shown only as "(changed)".
        for (const KeyChange& c : plan.changes) {
            preview_.push_back({device, Kind::kChange, c.key, c.secret ? "" : c.before,
                                c.secret ? TranslateText(CPE_TR("(changed)")) : c.after});
        }
        break;
    }
    if (!plan.unsupported.empty()) {
        std::string keys;
        for (const std::string& key : plan.unsupported) {
            // Joins the keys with commas; {"dfs", "vlan"} becomes "dfs, vlan".
            keys += (keys.empty() ? "" : ", ") + key;
        }
        preview_.push_back({device, Kind::kUnsupported, keys, "",
                            TranslateText(CPE_TR("This type of device has no such setting"))});
    }
}

bool CopySettingsForm::CanSend() const {
    return std::any_of(plans_.begin(), plans_.end(),
                       [](const DevicePlan& p) { return p.status == PlanStatus::kChanges; });
}

// With an answer book each device's outcome is written as it arrives; without one, each plan with
// changes is sent and its outcome lists the requests, leaving verified at its default. Either way
// outcomes_ is replaced wholesale at the end and sent_ set.
void CopySettingsForm::Send(std::stop_token stop) {
    const AnswerBook* answers = link_.answerBook();
    std::vector<DeviceOutcome> outcomes;
    if (answers) {
        FleetTiming timing;
        timing.verify = link_.verifyTiming();
        // Runs under lock_ and writes the outcome into every plan slot whose MAC matches.
        outcomes = ApplyPlans(link_, *answers, plans_, timing, stop, [this](const DeviceOutcome& o) {
            std::lock_guard guard(lock_);
            for (std::size_t i = 0; i < plans_.size(); ++i) {
                if (plans_[i].mac == o.mac) {
                    outcomes_[i] = o;
                }
            }
        });
    } else {
        // Nothing to verify against: the requests go, the outcome says they are unconfirmed.
        for (const DevicePlan& plan : plans_) {
            DeviceOutcome o;
            o.mac = plan.mac;
            o.ip = plan.ip;
            // Plans without changes send nothing; their outcome carries only the MAC and address.
            if (plan.status == PlanStatus::kChanges) {
                SendPlan(link_, plan, stop);
                o.sent = plan.requests;
            }
            outcomes.push_back(std::move(o));
        }
    }
    std::lock_guard guard(lock_);
    outcomes_ = std::move(outcomes);
    sent_ = true;
}

bool CopySettingsForm::sent() const {
    std::lock_guard guard(lock_);
    return sent_;
}

std::vector<CopySettingsForm::ResultRow> CopySettingsForm::results() const {
    std::lock_guard guard(lock_);
    std::vector<ResultRow> rows;
    for (std::size_t i = 0; i < plans_.size() && i < outcomes_.size(); ++i) {
        const DevicePlan& plan = plans_[i];
        const DeviceOutcome& o = outcomes_[i];
        // Every row starts as nothing sent, with verified as Yes or No; only plans with changes
        // overwrite answered.
        ResultRow row{planDevices_[i], kNothingSent, YesNo(o.verified), "", o.verified};
        // An empty MAC marks an outcome that is still the placeholder set by BuildPreview.
        if (o.mac.empty()) { // not done yet
            row.verified = "...";
            rows.push_back(std::move(row));
            continue;
        }
        switch (plan.status) {
        case PlanStatus::kNotFound:
            row.detail = TranslateText(CPE_TR("Not found"));
            break;
        case PlanStatus::kRefused:
            row.detail = plan.refusal;
            break;
        case PlanStatus::kUnchanged:
            row.detail = TranslateText(CPE_TR("No change"));
            break;
        case PlanStatus::kChanges:
            // Any fault other than no answer or not found still counts as the device having
            // answered.
            row.answered = YesNo(o.fault != OutcomeFault::kNoAnswer && o.fault != OutcomeFault::kNotFound);
            // A verified device shows no detail; otherwise the outcome's detail, or the raw answer
            // when the detail is empty.
            row.detail = o.verified ? "" : o.detail.empty() ? o.answer : o.detail;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

DeviceListForm::Notice CopySettingsForm::Notice() const {
    std::lock_guard guard(lock_);
    // std::all_of is true over an empty list, so no outcomes yield true.
    const bool all =
        std::all_of(outcomes_.begin(), outcomes_.end(), [](const DeviceOutcome& o) { return o.verified; });
    return {ConfirmationNotice(outcomes_), all};
}

} // namespace cpe
