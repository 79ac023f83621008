/*
 * Serves the agent's pages from a fleet snapshot cached under a mutex, so every request within
 * maxAge shares one store read; Metrics renders it as exposition text and Devices passes it
 * through the injected formatter.
 */
#include "agent/AgentService.h"

namespace cpe::agent {

AgentService::AgentService(CSqlManagement& store, AcTransmitManage& link, AgentInfo info, DevicesText devices,
                           Health healthy, std::chrono::milliseconds maxAge)
    : store_(store), link_(link), info_(std::move(info)), devices_(std::move(devices)),
      healthy_(std::move(healthy)), maxAge_(maxAge) {}

std::shared_ptr<const FleetSnapshot> AgentService::Snapshot() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // With maxAge at 1000 ms, a snapshot built at 0 ms is reused at 999 and rebuilt at 1000. The
    // rebuild runs under the lock, so concurrent callers wait instead of each reading the store.
    if (!snapshot_ || now - takenAt_ >= maxAge_) {
        snapshot_ = std::make_shared<const FleetSnapshot>(TakeFleetSnapshot(store_, link_));
        takenAt_ = now;
    }
    return snapshot_;
}

std::string AgentService::Metrics() {
    return RenderFleetMetrics(*Snapshot(), info_);
}

std::string AgentService::Devices() {
    return devices_(Snapshot()->devices);
}

} // namespace cpe::agent
