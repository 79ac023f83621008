#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

// The console's device list judged against what the simulator says its devices did.
namespace cpe::soak {

struct TruthLimits {
    double heartbeatSeconds = 5;
    double expirySeconds = 40;   // a device silent longer than this must be gone
    double settleSeconds = 5;    // time a report or heartbeat needs to reach the store
    double shortGapSeconds = 25; // silences shorter than this never cost a device its place
};

struct TruthCheck {
    int simAlive = 0;                  // heartbeating devices that must be listed
    int simDead = 0;                   // devices silent longer than the expiry
    int lost = 0;                      // alive but not listed
    int keptDead = 0;                  // listed although it sent nothing for longer than the expiry
    int staleAddress = 0;              // listed with the address it had before it moved
    double longestListedSilence = 0;   // seconds, among the listed devices
    std::vector<std::string> examples; // the first few faults, for the log
};

// `stored`: MAC -> address text of every stored device. `truth`: the simulator's dump.
TruthCheck CheckTruth(const nlohmann::json& truth, const std::unordered_map<std::string, std::string>& stored,
                      const TruthLimits& limits);

} // namespace cpe::soak
