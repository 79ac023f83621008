/*
 * Runs a property test over a simulated fleet. For three seeds, 400 generated reports each are
 * opened in CWirelessSetForm and collected. Every payload byte outside the offsets Save writes for
 * the chosen security mode must equal the report byte at 100 plus the offset. changed must be set
 * exactly when the radio is off or a reported value is missing from the tab's lists.
 * WrittenOffsets and ReportedValuesOffered restate those two rules independently of the form, and
 * the counts of both outcomes are recorded.
 */
#include "fleet_gen.h"
#include "forms/config/CWirelessSetForm.h"
#include "forms/rules/device_type_sets.h"
#include "forms/rules/radio_lists.h"
#include "forms/rules/radio_tables.h"

#include <gtest/gtest.h>
#include <set>

namespace cpe {
namespace {

// The simulator's generated fleet, as the console stores the reports.
std::vector<ap_info_stu> FleetRecords(std::uint64_t seed, std::size_t count) {
    sim::AddressPlan plan;
    // Fills the plan with consecutive addresses from 0x0A000002, skipping any whose last octet is
    // 0 or 255, until count is reached.
    for (std::uint32_t a = 0x0A000002; plan.addresses.size() < count; ++a) {
        if ((a & 0xFF) != 0 && (a & 0xFF) != 255) {
            plan.addresses.push_back(a);
        }
    }
    std::vector<ap_info_stu> records;
    for (const sim::SimDevice& device : sim::GenerateFleet(seed, plan)) {
        ap_info_stu r;
        // Every record gets the same MAC; only the type and the report block vary.
        r.set_mac("00:00:00:00:00:01");
        r.set_ap_type(device.apType);
        // The simulator's block goes to the start of the report, so its wireless part lies at
        // offset 100, where the echo check reads.
        std::copy(device.block.begin(), device.block.end(), r.report().begin());
        records.push_back(r);
    }
    return records;
}

// The payload offsets Save writes for a security mode, from the message table.
std::set<std::size_t> WrittenOffsets(int mode) {
    // These offsets plus 31-63 are written for every mode. Modes 2-4 add 65-134, mode 1 adds
    // 135-248, and modes 5 and 6 add 250-325. Mode 0 or an unknown code adds nothing, so its whole
    // security area must be echoed.
    std::set<std::size_t> written = {0, 1, 3, 4, 5, 6, 7, 8, 22, 23, 24, 64, 326};
    auto range = [&written](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i <= last; ++i) {
            written.insert(i);
        }
    };
    range(31, 63);
    if (mode >= 2 && mode <= 4) {
        range(65, 134);
    } else if (mode == 1) {
        range(135, 248);
    } else if (mode == 5 || mode == 6) {
        range(250, 325);
    }
    return written;
}

// Whether every value the device reported is one the tab's lists and buttons offer.
bool ReportedValuesOffered(const ap_info_stu& r) {
    // Rebuilds each list from the record the way the tab would. It returns false as soon as one
    // reported value is missing from its list.
    const int type = r.ap_type(), band = r.rf_type(), mode = r.network_mode(), bw = r.bandwidth();
    const int channel = r.channel();
    // A country code without an entry falls back to FallbackCountryEntry, as the form does.
    const int entry = CountryEntryForCode(r.country_code()).value_or(FallbackCountryEntry());
    const ComboList channels = ChannelList(entry, type, band, bw, r.wl_dfs() == 1, channel);
    if (NetworkModeList(type, band, mode).FindData(mode) < 0 ||
        BandwidthList(type, band, mode, bw).FindData(bw) < 0 || channels.FindData(channel) < 0 ||
        !SecurityList(type, r.secure_mode()).HasSelection()) {
        return false;
    }
    if (band == 0) {
        // On 2.4 GHz the extension byte is expected to be the list's selection only for 11b/g/n at
        // 40 MHz on a fixed channel; otherwise it is 2. For example, auto channel 0 always expects
        // 2.
        const bool paired = mode == radio_code::kMode24bgn && bw == radio_code::kBw40 && channel != 0;
        const ExtensionList extension = BuildExtensionList(
            type, channel, static_cast<int>(channels.items.size()), band, mode, bw, r.expand_channel());
        const int expected = paired ? extension.list.SelectedData().value_or(2) : 2;
        if (r.expand_channel() != expected) {
            return false;
        }
    }
    const int secure = r.secure_mode();
    // PSK modes accept cipher 0 or 1. Cipher 2 is also allowed except in mode 2.
    if (secure >= 2 && secure <= 4 &&
        (r.wpapsk_auth_type() > 2 || (secure == 2 && r.wpapsk_auth_type() == 2))) {
        return false;
    }
    // The SSID entry must be for the same band, index 0, with a hidden flag of 0 or 1.
    return r.ssid_rf_type() == band && r.ssid_id() == 0 && r.ssid_hide() <= 1;
}

TEST(WirelessFleetTest, OpenAndSaveEchoesAndChangesOnlyWhatTheListsCannotShow) {
    std::size_t unchanged = 0, changed = 0;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        for (const ap_info_stu& r : FleetRecords(seed, 400)) {
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " type " << r.ap_type() << " ssid " << r.ssid());
            const CWirelessSetForm form(r);
            WirelessRequest request;
            WirelessRefusal refusal;
            // Every generated record must pass the form's checks.
            ASSERT_TRUE(form.Collect(request, refusal)) << refusal.OperatorText();
            const int mode = form.SecurityMode();
            const std::set<std::size_t> written = WrittenOffsets(mode);
            for (std::size_t i = 0; i < kWirelessPayloadSize; ++i) {
                if (!written.contains(i)) {
                    // ASSERT stops at the first mismatching offset of a record, so one bad device
                    // does not flood the log.
                    ASSERT_EQ(request.payload[i], r.report()[100 + i]) << "echoed offset " << i;
                }
            }
            const bool expectUnchanged = r.rf_en() == 1 && ReportedValuesOffered(r);
            EXPECT_EQ(request.changed, !expectUnchanged);
            (request.changed ? changed : unchanged) += 1;
            // Extension byte 12 is 1 only for types in the extension set that report DFS on.
            EXPECT_EQ(request.extension[12], InWirelessExtensionSet(r.ap_type()) && r.wl_dfs() == 1 ? 1 : 0);
        }
    }
    // Both outcomes occur, so the property is not satisfied vacuously.
    EXPECT_GT(unchanged, 0u);
    EXPECT_GT(changed, 0u);
    // The two counts are written to the test report.
    RecordProperty("unchanged", static_cast<int>(unchanged));
    RecordProperty("changed", static_cast<int>(changed));
}

} // namespace
} // namespace cpe
