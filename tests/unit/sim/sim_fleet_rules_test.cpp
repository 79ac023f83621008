// Every generated device judged by the console's own rules: the model catalogue's band, the
// wireless and VLAN tabs opened on its report (lists, character, key and identifier rules), the
// name rule and the version text. Only the devices asked for as odd break them.
#include "core/CodePage.h"
#include "device_catalogue.h"
#include "device_layout.h"
#include "fleet_gen.h"
#include "forms/config/CVlanForm.h"
#include "forms/config/CWirelessSetForm.h"
#include "forms/rules/character_rules.h"
#include "sim_bytes.h"
#include "store/vocabulary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cpe {
namespace {

namespace r = sim::layout::rep;

sim::AddressPlan PlanOf(std::size_t count) {
    sim::AddressPlan plan;
    for (std::uint32_t a = 0x0A000002; plan.addresses.size() < count; ++a) {
        if ((a & 0xFF) != 0 && (a & 0xFF) != 255) {
            plan.addresses.push_back(a);
        }
    }
    plan.gateway = 0x0A000001;
    return plan;
}

ap_info_stu RecordOf(const sim::SimDevice& device) {
    ap_info_stu record;
    record.set_mac(sim::MacText(device.mac));
    record.set_ap_type(device.apType);
    std::copy(device.block.begin(), device.block.end(), record.report().begin());
    return record;
}

std::string Text(const sim::SimDevice& d, std::size_t at, std::size_t length) {
    return sim::GetText(d.block, at, r::kTextWidth, length);
}

// What the console would refuse or show inconsistently about one device; empty when nothing.
std::string Faults(const sim::SimDevice& d) {
    std::string faults;
    const int band = d.block[r::kRfType];
    switch (GetApTypeRadio(d.apType)) {
    case ModelRadio::k24GHz:
        faults += band == 0 ? "" : "5 GHz radio on a 2.4 GHz model; ";
        break;
    case ModelRadio::k5GHz:
        faults += band != 0 ? "" : "2.4 GHz radio on a 5 GHz model; ";
        break;
    case ModelRadio::kEither:
        break;
    }
    const std::string version = Text(d, r::kVersion, r::kVersionLen);
    if (version.starts_with(band == 0 ? "5G-" : "2G-")) {
        faults += "version text of the other band; ";
    }
    const bool restricted = UsesRestrictedNameRule(d.apType);
    if (CheckDeviceName(DecodeUtf8(Text(d, r::kName, r::kNameLen)), restricted)) {
        faults += "name refused; ";
    }
    if (CheckSsid(DecodeUtf8(Text(d, r::kSsid, r::kSsidLen)), restricted)) {
        faults += "SSID refused; ";
    }
    const ap_info_stu record = RecordOf(d);
    const CWirelessSetForm form(record);
    WirelessRequest request;
    WirelessRefusal refusal;
    if (!form.Collect(request, refusal)) {
        faults += "wireless tab refuses its report: " + refusal.OperatorText() + "; ";
    } else if (request.changed && d.block[r::kRfEn] != 0) {
        // Opened and saved untouched, the tab would change the device: some reported value is
        // not one its lists offer (channel, bandwidth, network mode, security, extension).
        faults += "a reported radio value the tab does not offer (band " + std::to_string(band) + ", mode " +
                  std::to_string(record.network_mode()) + ", bandwidth " +
                  std::to_string(record.bandwidth()) + ", country " + std::to_string(record.country_code()) +
                  ", channel " + std::to_string(record.channel()) + ", extension " +
                  std::to_string(record.expand_channel()) + ", security " +
                  std::to_string(record.secure_mode()) + ", DFS " + std::to_string(record.wl_dfs()) +
                  ", work mode " + std::to_string(record.work_mode()) + "); ";
    }
    const CVlanForm vlan(record);
    VlanTabResult vlanResult;
    if (const auto vlanRefusal = vlan.Collect(vlanResult)) {
        faults += "VLAN tab refuses its report: " + vlanRefusal->text + "; ";
    } else if (vlanResult.changed) {
        // A VLAN request restarts the device: an untouched tab must never send one.
        faults += "opened and saved untouched, the VLAN tab would change the device (trunk " +
                  std::to_string(record.trunk_port()) + "); ";
    }
    return faults;
}

TEST(SimFleetRules, EveryGeneratedDevicePassesTheConsolesRules) {
    constexpr std::size_t kDevices = 300;
    const sim::AddressPlan plan = PlanOf(kDevices);
    std::size_t checked = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        for (const sim::SimDevice& d : sim::GenerateFleet(seed, plan)) {
            const std::string faults = Faults(d);
            EXPECT_TRUE(faults.empty())
                << "seed " << seed << ", " << sim::MacText(d.mac) << ", type " << d.apType << ": " << faults;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 20 * kDevices);
}

TEST(SimFleetRules, AFleetOfOneModelKeepsTheRules) {
    // Campaign fleets: every device of one model, so stations join access points of that model
    // only; that must not bend any rule either.
    constexpr std::size_t kDevices = 40;
    const sim::AddressPlan plan = PlanOf(kDevices);
    for (const std::uint16_t model : sim::ModelCodes()) {
        for (std::uint64_t seed : {2u, 9u}) {
            for (const sim::SimDevice& d : sim::GenerateFleet(seed, plan, 0, model)) {
                EXPECT_EQ(d.apType, model);
                const std::string faults = Faults(d);
                EXPECT_TRUE(faults.empty()) << "model " << model << ", seed " << seed << ", "
                                            << sim::MacText(d.mac) << ": " << faults;
            }
        }
    }
}

TEST(SimFleetRules, OddDevicesAreExactlyTheOnesAskedFor) {
    constexpr std::size_t kDevices = 120;
    const sim::AddressPlan plan = PlanOf(kDevices);
    for (std::size_t odd : {1u, 3u, 7u}) {
        for (std::uint64_t seed : {3u, 11u}) {
            std::size_t faulty = 0;
            for (const sim::SimDevice& d : sim::GenerateFleet(seed, plan, odd)) {
                faulty += Faults(d).empty() ? 0 : 1;
            }
            EXPECT_EQ(faulty, odd) << "seed " << seed;
        }
    }
    constexpr std::uint16_t kOneModel = 14;
    std::size_t faulty = 0;
    for (const sim::SimDevice& d : sim::GenerateFleet(5, plan, 3, kOneModel)) {
        faulty += Faults(d).empty() ? 0 : 1;
    }
    EXPECT_EQ(faulty, 3u) << "a fleet of one model";
}

} // namespace
} // namespace cpe
