// Feeds arbitrary request payloads to the simulated device's request handlers (what the console
// sends it: addressing, wireless, schedule, name, VLAN, switches, bridge, upgrade). A refused
// request leaves the device's settings exactly as they were and says why.
//
// Input: the request selector and the device (first byte), then the payload.
#include "device_requests.h"
#include "fleet_gen.h"
#include "link/message_types.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kDevices = 16;

const std::vector<cpe::sim::SimDevice>& Fleet() {
    static const std::vector<cpe::sim::SimDevice> fleet = [] {
        cpe::sim::AddressPlan plan;
        for (std::size_t i = 0; i < kDevices; ++i) {
            plan.addresses.push_back(0x7F010002u + static_cast<cpe::sim::Ipv4>(i));
        }
        return cpe::sim::GenerateFleet(3, plan);
    }();
    return fleet;
}

cpe::sim::ApplyResult Apply(unsigned selector, cpe::sim::ReportBlock& block, cpe::sim::ConstBytes p) {
    using namespace cpe::sim;
    switch (selector % 8) {
    case 0:
        return ApplyAddressing(block, p);
    case 1:
        return ApplyWireless(block, cpe::KORVA_APWirelessSetRequest, p);
    case 2:
        return ApplySchedule(block, p);
    case 3:
        return ApplyName(block, p);
    case 4:
        return ApplyVlan(block, cpe::KORVA_APVlanSetRequest, p);
    case 5:
        return ApplySwitch(
            block, selector & 8 ? cpe::KORVA_APTdMaenRequest : cpe::KORVA_APTransparentBridgeRequest, p);
    case 6:
        return ApplyBridge(block, p, static_cast<std::uint8_t>(selector));
    default: {
        UpgradeRequest upgrade;
        ApplyResult result;
        result.ok = ParseUpgrade(p, upgrade, result.why);
        return result;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const cpe::sim::SimDevice& device = Fleet()[(data[0] >> 4) % Fleet().size()];
    cpe::sim::ReportBlock block = device.block;
    const cpe::sim::ApplyResult result = Apply(data[0], block, cpe::sim::ConstBytes(data + 1, size - 1));
    if (!result.ok && (block != device.block || result.why.empty())) {
        __builtin_trap(); // a refusal changed the settings or gave no reason
    }
    return 0;
}
