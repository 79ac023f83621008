/*
 * Helpers shared by the fleet commands: timing built from the session's settings, the MAC-sorted
 * list of reported devices, model lookup by code or name, planning a fleet file against fresh
 * reports, and writing the plans with a summary and an exit code. PlanFleetFile picks devices from
 * the records the search stored, fetches fresh reports for them, and plans each device on its
 * report. WritePlans, PlanSummary and PlanExitCode only read the plans it returns.
 */
#include "cli/fleet_run.h"

#include "agent/fleet_snapshot.h"
#include "store/vocabulary.h"

#include <algorithm>
#include <map>

namespace cpe::cli {
namespace {

// Longer texts are never taken as type codes, which also keeps std::stoi within int range, since
// 99999 fits.
constexpr int kMaxTypeCodeDigits = 5;

std::string StatusText(PlanStatus s) {
    switch (s) {
    case PlanStatus::kUnchanged:
        return "unchanged";
    case PlanStatus::kChanges:
        return "changes";
    case PlanStatus::kRefused:
        return "refused";
    case PlanStatus::kNotFound:
        return "not found";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// A secret change never shows its values in the table or CSV, only that it changed.
std::string ChangeText(const KeyChange& c) {
    if (c.secret) {
        return c.key + ": changed";
    }
    return c.key + ": \"" + c.before + "\" -> \"" + c.after + "\"";
}

// Each request appears as its type and payload size; for example, type 12 with 40 bytes and type 7
// with none gives "12(40) 7(0)".
std::string RequestsText(const std::vector<SentRequest>& requests) {
    std::string text;
    for (const auto& r : requests) {
        text +=
            (text.empty() ? "" : " ") + std::to_string(r.type) + "(" + std::to_string(r.payload.size()) + ")";
    }
    return text;
}

// JSON keeps before and after as separate fields, writes a secret change as "secret": "changed",
// and always includes refusal and unsupported, even when they are empty.
nlohmann::ordered_json PlanJson(const DevicePlan& p) {
    nlohmann::ordered_json j;
    j["mac"] = p.mac;
    j["ip"] = p.ip;
    j["status"] = StatusText(p.status);
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (const KeyChange& c : p.changes) {
        if (c.secret) {
            changes.push_back({{"key", c.key}, {"secret", "changed"}});
        } else {
            changes.push_back({{"key", c.key}, {"before", c.before}, {"after", c.after}});
        }
    }
    j["changes"] = changes;
    nlohmann::ordered_json requests = nlohmann::ordered_json::array();
    for (const auto& r : p.requests) {
        requests.push_back({{"msg_type", r.type}, {"data_len", r.payload.size()}});
    }
    j["requests"] = requests;
    j["refusal"] = p.refusal;
    nlohmann::ordered_json unsupported = nlohmann::ordered_json::array();
    for (const auto& k : p.unsupported) {
        unsupported.push_back(k);
    }
    j["unsupported"] = unsupported;
    return j;
}

// The flat row of a device for the table and CSV.
nlohmann::ordered_json PlanRow(const DevicePlan& p) {
    std::string changes;
    for (const KeyChange& c : p.changes) {
        changes += (changes.empty() ? "" : "; ") + ChangeText(c);
    }
    nlohmann::ordered_json j;
    j["mac"] = p.mac;
    j["ip"] = p.ip;
    j["status"] = StatusText(p.status);
    j["changes"] = changes;
    j["requests"] = RequestsText(p.requests);
    // The detail column shows the refusal text for refused plans and "not found" for missing
    // devices; it is empty otherwise.
    j["detail"] = p.status == PlanStatus::kRefused    ? p.refusal
                  : p.status == PlanStatus::kNotFound ? "not found"
                                                      : "";
    return j;
}

// The table columns, each paired with the PlanRow key it shows.
constexpr TableColumn kPlanColumns[] = {
    {"MAC", "mac"},           {"IP", "ip"},         {"Plan", "status"}, {"Changes", "changes"},
    {"Requests", "requests"}, {"Detail", "detail"},
};

} // namespace

FleetTiming FleetTimingOf(CliSession& session, std::size_t inFlight) {
    FleetTiming t;
    t.verify.retryBudget = session.RetryBudget();
    t.verify.interval = std::chrono::milliseconds(session.engine().settings().retransmissionInterval);
    // A negative --wait is clamped to zero seconds; the retry interval comes from the settings in
    // milliseconds.
    t.verify.overrideWait = std::chrono::seconds(std::max(session.args().waitSeconds, 0));
    t.inFlight = inFlight;
    return t;
}

// Devices that only answered discovery are left out; sorting is by the MAC text.
std::vector<ap_info_stu> FoundRecords(CliSession& session) {
    std::vector<ap_info_stu> found;
    for (agent::FleetDevice& d :
         agent::CollectFleetDevices(session.engine().store(), session.engine().link())) {
        if (d.reported) {
            found.push_back(std::move(d.record));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const ap_info_stu& a, const ap_info_stu& b) { return a.mac() < b.mac(); });
    return found;
}

// Digits-only text must be one of ApTypeCodes, so "0042" gives 42 only if 42 is in the catalogue.
// Other text is turned into a code and back, and must give the same name again, which rejects
// unknown names whatever code GetApTypeCode returns for them.
std::optional<int> ModelCodeOf(const std::string& text) {
    const std::vector<int>& codes = ApTypeCodes();
    if (!text.empty() && text.size() <= kMaxTypeCodeDigits &&
        text.find_first_not_of("0123456789") == std::string::npos) {
        const int code = std::stoi(text);
        return std::find(codes.begin(), codes.end(), code) != codes.end() ? std::optional<int>(code)
                                                                          : std::nullopt;
    }
    const int code = GetApTypeCode(text);
    return GetApTypeName(code) == text ? std::optional<int>(code) : std::nullopt;
}

std::vector<DevicePlan> PlanFleetFile(CliSession& session, const FleetFile& file, const FleetTiming& timing) {
    // The devices the file reaches, judged on what the search stored (model and work mode do not
    // change with a report), then planned on fresh reports.
    std::map<std::string, std::optional<ap_info_stu>> reached;
    // Named MACs are entered even when Find gives nothing, so each one still yields a not-found
    // plan.
    for (const std::string& mac : file.NamedMacs()) {
        reached[mac] = session.Find(mac);
    }
    if (file.HasMatchEntries()) {
        for (const ap_info_stu& r : FoundRecords(session)) {
            const DeviceSettings identity = SettingsOf(r, session.store());
            if (file.ValuesFor(identity)) {
                // The map is keyed by MAC, so a device that is both named and matched is planned
                // once, and the plans come out sorted by MAC.
                reached[r.mac()] = r;
            }
        }
    }
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& [mac, record] : reached) {
        // Only devices with a stored record have an IP to ask.
        if (record) {
            asked.emplace_back(mac, record->ip());
        }
    }
    const auto fresh = FetchFreshReports(session.link(), session.answers(), asked, timing);
    std::map<std::string, ap_info_stu> reports;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (fresh[i]) {
            reports[asked[i].first] = *fresh[i];
        }
    }
    std::vector<DevicePlan> plans;
    for (const auto& [mac, record] : reached) {
        const auto report = reports.find(mac);
        // A device that was never found and one whose report did not arrive in time both get a
        // not-found plan.
        if (report == reports.end()) {
            plans.push_back(NotFoundPlan(mac));
            continue;
        }
        const DeviceSettings settings = SettingsOf(report->second, session.store());
        plans.push_back(PlanDevice(report->second, session.store(),
                                   file.ValuesFor(settings).value_or(ConfigureValues{})));
    }
    return plans;
}

void WritePlans(std::ostream& out, const std::vector<DevicePlan>& plans, OutputFormat format) {
    if (format == OutputFormat::Json) {
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        for (const DevicePlan& p : plans) {
            devices.push_back(PlanJson(p));
        }
        out << nlohmann::ordered_json{{"devices", devices}}.dump(2) << "\n";
        return;
    }
    std::vector<nlohmann::ordered_json> rows;
    for (const DevicePlan& p : plans) {
        rows.push_back(PlanRow(p));
    }
    // The row of an empty plan supplies the CSV header when there are no plans.
    WriteRows(out, rows, format, kPlanColumns, PlanRow(DevicePlan{}), "device(s)");
}

// For example, two to change and one refused gives "2 to change, 0 unchanged, 1 refused, 0 not
// found".
std::string PlanSummary(const std::vector<DevicePlan>& plans) {
    auto count = [&](PlanStatus s) {
        return std::to_string(
            std::count_if(plans.begin(), plans.end(), [s](const DevicePlan& p) { return p.status == s; }));
    };
    return count(PlanStatus::kChanges) + " to change, " + count(PlanStatus::kUnchanged) + " unchanged, " +
           count(PlanStatus::kRefused) + " refused, " + count(PlanStatus::kNotFound) + " not found";
}

int PlanExitCode(const std::vector<DevicePlan>& plans) {
    auto any = [&](PlanStatus s) {
        return std::any_of(plans.begin(), plans.end(), [s](const DevicePlan& p) { return p.status == s; });
    };
    // A refusal outranks a missing device: any refused plan gives kExitRefused even when others
    // were not found.
    return any(PlanStatus::kRefused) ? kExitRefused : any(PlanStatus::kNotFound) ? kExitFailure : kExitOk;
}

} // namespace cpe::cli
