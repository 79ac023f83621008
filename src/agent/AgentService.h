#pragma once

#include "agent/agent_request.h"
#include "agent/fleet_metrics.h"
#include "agent/fleet_snapshot.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cpe::agent {

// A snapshot serves every request within this time: scrapers hammering the agent cost the store
// one read a second at most.
inline constexpr std::chrono::milliseconds kSnapshotMaxAge{1000};

// The agent's pages over the engine's store and link.
class AgentService final : public IAgentPages {
public:
    // The devices as cpe-cli list --format json writes them (the command line's formatter).
    using DevicesText = std::function<std::string(const std::vector<FleetDevice>&)>;
    using Health = std::function<bool()>;

    AgentService(CSqlManagement& store, AcTransmitManage& link, AgentInfo info, DevicesText devices,
                 Health healthy, std::chrono::milliseconds maxAge = kSnapshotMaxAge);

    std::string Metrics() override;
    std::string Devices() override;
    bool Healthy() override { return healthy_(); }

private:
    using Clock = std::chrono::steady_clock;
    CSqlManagement& store_;
    AcTransmitManage& link_;
    AgentInfo info_;
    DevicesText devices_;
    Health healthy_;
    std::chrono::milliseconds maxAge_;
    std::mutex mutex_;
    std::shared_ptr<const FleetSnapshot> snapshot_;
    Clock::time_point takenAt_{};

    std::shared_ptr<const FleetSnapshot> Snapshot();
};

} // namespace cpe::agent
