// Feeds well-formed headers with arbitrary payloads to the link's receive path, so that the
// fuzzer works on what the devices say rather than on the header: discovery answers and full
// reports put four devices in the store, then survey answers (type 6), upgrade reports (types 12
// and 16) and the other status answers change it. Then reads back what the survey, bridge and
// upgrade pages read.
//
// Input: steps of one selector byte (answer type and device) and a payload.
#include "link/bytes.h"
#include "link/packet.h"
#include "link_harness.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <span>

namespace {

constexpr std::uint16_t kTypes[] = {
    cpe::KORVA_APDiscoverRequest, cpe::KORVA_APConfigGetRequest,    cpe::KORVA_APSearchApRequest,
    cpe::KORVA_APUpgradeResult,   cpe::KORVA_APUpgradeStateRequest, cpe::KORVA_APBridgeSetRequest,
    cpe::KORVA_APRebootRequest,   cpe::KORVA_APRestoreRequest,      cpe::KORVA_APVlanSetRequest,
    cpe::KORVA_APIpSetRequest,    cpe::KORVA_APHeartbeat,           cpe::KORVA_APUnmanageRequest,
};
constexpr std::size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];
constexpr unsigned kDevices = 4;

std::uint16_t PortOf(std::uint16_t type) {
    if (type == cpe::KORVA_APDiscoverRequest) {
        return cpe::kPortDiscoverRecv;
    }
    return type == cpe::KORVA_APHeartbeat ? cpe::kPortHeartbeat : cpe::kPortConfig;
}

cpe::MacArg DeviceMac(unsigned device) {
    const std::uint8_t raw[6] = {0x00, 0x1b, 0x2c, 0x3d, 0x4e, static_cast<std::uint8_t>(0x50 + device)};
    return cpe::MacArg::Raw(raw);
}

// The upgrade page's and the bridge page's questions about every stored device.
void AskAboutDevices(cpe::CSqlManagement& store) {
    std::vector<std::string> macs;
    store.GetAllApMac(macs);
    for (const auto& mac : macs) {
        cpe::ap_info_stu record;
        store.GetApInfo(mac, record);
        store.GetApStatus(mac);
        store.IsApWaitingUpgrade(mac);
        store.ResetApUpgradeFail(mac);
        store.IsApBridged(mac);
        std::string peer;
        store.GetBridgePeerMac(mac, peer);
    }
    std::vector<cpe::config_otherwl_basic> others;
    store.GetOtherApList(0, others, true);
    for (const auto& other : others) {
        cpe::config_otherwl_basic again;
        store.GetOtherApInfo(cpe::MacText(other.mac()), again);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cpe::fuzz::LinkHarness& harness = cpe::fuzz::Harness();
    FuzzedDataProvider in(data, size);
    {
        auto link = harness.NewLink();
        while (in.remaining_bytes() > 0) {
            const std::uint8_t selector = in.ConsumeIntegral<std::uint8_t>();
            const std::uint16_t type = kTypes[(selector & 0x0F) % kTypeCount];
            const unsigned device = (selector >> 4) % kDevices;
            const std::string payload = in.ConsumeRandomLengthString(cpe::kMaxPayload);
            cpe::PacketBuffer packet;
            const std::size_t length = cpe::BuildPacket(packet, type, DeviceMac(device),
                                                        reinterpret_cast<const std::uint8_t*>(payload.data()),
                                                        payload.size(), false);
            link->ReceiveDatagram(PortOf(type), cpe::fuzz::DeviceAddress(device),
                                  std::span<const std::uint8_t>(packet.data(), length));
        }
        volatile bool complete = link->survey_complete();
        (void)complete;
    }
    AskAboutDevices(harness.store());
    cpe::fuzz::ReadBack(harness.store());
    harness.Clear();
    return 0;
}
