#pragma once

#include "forms/common/page_services.h"
#include "forms/fleet/campaign_selection.h"
#include "forms/maintenance/CUpgradeConfigForm.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cpe {

// Every stored device in address order, read page by page.
std::vector<FoundDevice> StoredDevices(IDeviceListStore& store);

// The window's next run after one ended: up to `limit` devices of the model, in address order,
// that are not at one of the versions the run's devices came back with and were not in the run.
std::vector<SelectionRecord> NextDevicesToUpgrade(const std::vector<FoundDevice>& found, int model,
                                                  const std::vector<std::string>& newVersions,
                                                  const std::vector<std::string>& tried, std::size_t limit);

// The window offers this many devices for its next run, its own limit of a run.
inline constexpr std::size_t kNextRunSize = 10;

// The devices the window offers after a run that upgraded at least one device: the next ones of
// the model not at a version the run's upgraded devices now report. Empty when none upgraded
// (a firmware that upgraded nothing is not offered further).
std::vector<SelectionRecord> NextDevicesAfterRun(IDeviceListStore& store, const CUpgradeConfigForm& run);

} // namespace cpe
