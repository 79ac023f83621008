#pragma once

#include "forms/common/page_services.h"

#include <chrono>
#include <stop_token>
#include <vector>

namespace cpe {

// A station restarting before its access point would look for an access point that is about to
// go away; the access point's request leaves this long before the others.
inline constexpr std::chrono::milliseconds kBridgedFirstPause{200};

// The reboot or restore request thread's work: every access point that carries a bridged station
// first, then after the pause every other entry, each group in list order. Stops between
// requests when asked.
void SendMaintenanceRequests(IPageLink& link, IDeviceStatusStore& store, std::vector<SelectionRecord> entries,
                             int requestType, std::stop_token stop,
                             std::chrono::milliseconds pause = kBridgedFirstPause);

} // namespace cpe
