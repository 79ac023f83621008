#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cpe {

// Where one device of a campaign stands. A device holds a place in the window from its request
// until it is back (or has failed): transferring, installing and returning.
enum class CampaignState {
    Pending,      // not started yet
    Transferring, // asked to fetch the file (type 11 sent)
    Installing,   // the file server has sent it the whole file
    Returning,    // reported success; restarting with the new firmware
    Upgraded,     // back with a new version
    Failed,
    Skipped, // not part of this run (already at the version, another model, not found)
};

// The state's word in progress lines, events and the state file.
const char* CampaignStateName(CampaignState state);
std::optional<CampaignState> CampaignStateFromName(std::string_view name);

// True while the device holds a place in the window.
bool IsRunning(CampaignState state);

struct CampaignDevice {
    std::string mac; // store spelling
    std::string ip;
    std::string versionBefore;
    CampaignState state = CampaignState::Pending;
    std::string version; // reported after the return
    std::string reason;  // why it failed or was skipped
    std::uint64_t sent = 0, size = 0;
    int phaseTicks = 0;   // ticks in its current time-out (request to report, report to return)
    int startedTick = -1; // campaign tick of its request, -1 before
    int endedTick = -1;   // campaign tick it was back or failed
    bool earlier = false; // its state comes from an earlier run's state file
};

} // namespace cpe
