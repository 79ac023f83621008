#pragma once

#include "agent/fleet_snapshot.h"

#include <string>

namespace cpe::agent {

inline constexpr const char* kMetricPrefix = "korva_cpe_";

// The agent itself: its build and when it started (seconds since the epoch).
struct AgentInfo {
    std::string version;
    double startTime = 0;
};

// The segment as Prometheus metrics: per device up, up-time, info and status; the fleet by
// state; the link's request, heartbeat and datagram counters; store write failures; the agent's
// build and start time. Label texts are UTF-8 and untranslated; no key ever appears.
std::string RenderFleetMetrics(const FleetSnapshot& snapshot, const AgentInfo& agent);

} // namespace cpe::agent
