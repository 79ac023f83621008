#pragma once

#include "forms/common/ChangeVerifier.h"
#include "forms/common/page_services.h"
#include "forms/config/pending_save.h"
#include "forms/fleet/configure_keys.h"
#include "link/ap_info.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The fleet's configuration as data: a device's settings read from its report under the keys of
// `cpe-cli configure`, fleet files of such settings, the plan of what a file would change on each
// device, and its application through the configuration dialog's forms and save order with every
// device verified from a fresh report. cpe-cli's export, plan and apply and the window's "Copy
// settings" are this engine.
namespace cpe {

// ---- A device's settings -------------------------------------------------------------------

struct DeviceSettings {
    // Identity as `cpe-cli list` shows it.
    std::string mac; // store spelling
    std::string ip;
    std::string model;    // the model text
    std::string version;  // first line of the version text
    std::string workMode; // the work mode text
    int apType = 0;
    int workModeCode = 0;
    // Every key the device lets the dialog change (secrets included), as configure takes it; fed
    // back to configure it changes nothing.
    ConfigureValues values;
};

// The device's settings as its configuration dialog opens them from `record`.
DeviceSettings SettingsOf(const ap_info_stu& record, IDeviceListStore& store);

// Removes the secret keys from `values`; returns the removed keys in key order.
std::vector<std::string> OmitSecrets(ConfigureValues& values);

// ---- Fleet files ---------------------------------------------------------------------------

// Which devices an object without "mac" reaches: every found one whose model and work mode
// texts (or type code and work mode number) equal the given ones; an empty field matches all.
struct FleetMatch {
    std::string model;
    std::string workMode;
    bool Matches(const DeviceSettings& device) const;
};

struct FleetEntry {
    std::string mac; // store spelling; empty for a match object
    std::optional<FleetMatch> match;
    ConfigureValues values; // settings only: identity keys are read and left out
    int line = 0;           // where the object starts, for messages
};

struct FleetFile {
    std::vector<FleetEntry> entries;
    // The MACs named by entries, in first-seen order (store spelling).
    std::vector<std::string> NamedMacs() const;
    // What the file gives `device`: every entry naming or matching it in order, later keys
    // overriding earlier ones. nullopt when none reaches it.
    std::optional<ConfigureValues> ValuesFor(const DeviceSettings& device) const;
    bool HasMatchEntries() const;
};

// A fleet file's text: `{"devices": [...]}`. nullopt with one message ("NAME:LINE: ...", naming
// the key when a key is at fault) when the text is not JSON, not that shape, names an unknown
// key, or holds a value no device could take.
std::optional<FleetFile> ParseFleetFile(std::string_view text, const std::string& name, std::string& error);
std::optional<FleetFile> ReadFleetFile(const std::string& path, std::string& error);

// ---- Plans ---------------------------------------------------------------------------------

struct KeyChange {
    std::string key;
    std::string before, after; // empty for secrets: say "changed"
    bool secret = false;
};

enum class PlanStatus { kUnchanged, kChanges, kRefused, kNotFound };

struct DevicePlan {
    std::string mac;
    std::string ip;
    PlanStatus status = PlanStatus::kUnchanged;
    std::vector<KeyChange> changes;
    // The requests that would go, in the dialog's order (type, payload; ip and mac the device's).
    std::vector<SentRequest> requests;
    std::string refusal;                  // the tab's message, translated
    std::vector<std::string> unsupported; // asked keys this device has no control for

    // What apply needs.
    std::optional<ap_info_stu> record;
    PendingSave save;
    std::optional<bool> transparentBridge, airslot; // switches that change
};

struct PlanOptions {
    // Leave out keys the device has no control for (listed in `unsupported`) instead of refusing;
    // "Copy settings" does, as a source's setting may not exist on every ticked device.
    bool skipUnsupported = false;
};

// What `values` would change on the device of `record`: tabs opened as the dialog opens them,
// the values given through the same events, Save's collector; then the switches.
DevicePlan PlanDevice(const ap_info_stu& record, IDeviceListStore& store, const ConfigureValues& values,
                      const PlanOptions& options = {});
DevicePlan NotFoundPlan(const std::string& mac);

// How a fresh report shows that the plan took effect.
Verification PlanVerification(const DevicePlan& plan);
// The plan's requests through the forms: the switches by the batch switch forms, then the
// dialog's save (addressing last). Used by apply and by `cpe-cli configure`.
void SendPlan(IPageLink& link, const DevicePlan& plan, std::stop_token stop = {});

// ---- Reports and application ---------------------------------------------------------------

struct FleetTiming {
    VerifyTiming verify;                     // the link's retry budget and interval
    std::size_t inFlight = 32;               // devices being changed or asked at one time
    std::chrono::milliseconds reportWait{0}; // 0: three retry budgets
};

// A fresh report (type 2) of each device (nullopt for those that stay silent), asked with at
// most `timing.inFlight` outstanding. Results in the order of `devices` (mac, ip).
std::vector<std::optional<ap_info_stu>>
FetchFreshReports(IPageLink& link, const AnswerBook& answers,
                  const std::vector<std::pair<std::string, std::string>>& devices, const FleetTiming& timing,
                  std::stop_token stop = {});

// Sends every plan with changes (at most `timing.inFlight` devices at once), awaits the answers
// and verifies each device from a fresh report. One outcome per plan, in plan order: not-found
// and refused plans say so without sending; unchanged ones are verified without sending.
// `progress` (when given) runs on a worker thread after each device's outcome.
std::vector<DeviceOutcome> ApplyPlans(IPageLink& link, const AnswerBook& answers,
                                      const std::vector<DevicePlan>& plans, const FleetTiming& timing,
                                      std::stop_token stop = {},
                                      const std::function<void(const DeviceOutcome&)>& progress = {});

} // namespace cpe
