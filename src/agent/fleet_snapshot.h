#pragma once

#include "link/AcTransmitManage.h"
#include "link/ap_info.h"
#include "store/CSqlManagement.h"

#include <cstdint>
#include <vector>

// What the agent knows of its segment at one moment: the devices as the lists show them, whether
// each is up, and the link's and the store's counters.
namespace cpe::agent {

struct FleetDevice {
    ap_info_stu record;   // texts in the console code page
    bool reported = true; // false for a device that answered discovery but has not reported
    bool up = false;      // reported and heartbeating (see IsUp)
};

struct FleetSnapshot {
    std::vector<FleetDevice> devices;
    AcTransmitManage::Counters link;
    RequestTallies requests{};
    std::uint64_t storeWriteFailures = 0;
};

// A reported device is up while it has missed at most one heartbeat check: heartbeats come more
// often than checks, so a live device never has fewer lives than that just after a check. One
// that missed two has been silent for 10 to 20 seconds; the link removes it at the fourth.
bool IsUp(const ManagedAp& entry);

// Every stored device in address order, then those that answered discovery but have not
// reported (the device list of cpe-cli list).
std::vector<FleetDevice> CollectFleetDevices(CSqlManagement& store, AcTransmitManage& link);

FleetSnapshot TakeFleetSnapshot(CSqlManagement& store, AcTransmitManage& link);

} // namespace cpe::agent
