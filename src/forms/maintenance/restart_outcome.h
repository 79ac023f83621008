#pragma once

#include "forms/common/ChangeVerifier.h"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// Reboot, restore and upgrade end with the device restarting; what it holds afterwards is known
// only once it is back. These judge each device then, on the one verifier every change uses.
namespace cpe {

// One device of a restart as the page judges it once the wait is over.
struct RestartCase {
    SelectionRecord entry;
    ap_info_stu before; // the stored record when the operation started; zeros when there was none
    // Upgrade: why the firmware did not install (translated); the device is not asked further.
    std::optional<std::string> failure;
    bool newVersion = false; // upgrade: the fresh report must carry another version
};

// What the upgrade dialog's run did to one device of the chosen model.
struct UpgradeRunResult {
    SelectionRecord entry;
    int reached = 0;             // the furthest upgrade status seen (wait, upgrading, success, fail)
    bool transferFailed = false; // the file server saw its transfer fail
};

// The case of an upgraded device: a reported failure, a failed transfer or no result at all
// become the failure; a reported success is verified by a fresh report with another version.
RestartCase UpgradeCase(const UpgradeRunResult& result, const ap_info_stu& before);

// Judges every case: the device's answer to its request in `sent` (none for the upgrade, whose
// dialog followed it), then, by `deadline`, its return to "Online" in the store (a report taken
// after the restart) and a fresh report (type 2) that shows it restarted.
std::vector<DeviceOutcome> JudgeRestarts(const ChangeVerifier& verifier, IDeviceStatusStore& status,
                                         IDeviceListStore& store, const std::vector<RestartCase>& cases,
                                         const std::vector<SentRequest>& sent, std::uint64_t mark,
                                         ChangeVerifier::Clock::time_point since,
                                         ChangeVerifier::Clock::time_point deadline, std::stop_token stop);

} // namespace cpe
