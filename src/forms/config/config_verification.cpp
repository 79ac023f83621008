/*
 * Builds the check that a fresh report after a save shows what was asked. The pending blocks are
 * laid over the opened record to form the asked record. Only the report fields of blocks that
 * changed are compared, and each that differs is named. It also sets the address to read from
 * after an IP change, whether a restart is expected, and a translated description of what is being
 * checked.
 */
#include "forms/config/config_verification.h"

#include "forms/requests/ip_range.h"
#include "forms/requests/wireless_payload.h"
#include "forms/rules/radio_lists.h"
#include "lang/language.h"

#include <algorithm>
#include <vector>

namespace cpe {
namespace {

// A report field the verification compares: where it is and how many bytes it has.
struct ReportSpan {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The field name is stringified for messages, and its offset comes from report_offset.
#define CPE_SPAN(field, bytes)                                                                               \
    ReportSpan {                                                                                             \
#field, report_offset::field, bytes                                                                  \
    }
constexpr ReportSpan kWirelessFields[] = {
    CPE_SPAN(country_code, 1), CPE_SPAN(network_mode, 1), CPE_SPAN(bandwidth, 1),   CPE_SPAN(tx_power, 1),
    CPE_SPAN(ssid_hide, 1),    CPE_SPAN(ssid, 33),        CPE_SPAN(secure_mode, 1),
};
// Kept apart because the channel is compared only when a fixed channel was asked, not auto.
constexpr ReportSpan kChannel = CPE_SPAN(channel, 1);
constexpr ReportSpan kNameField = CPE_SPAN(ap_name, 33);
constexpr ReportSpan kRebootFields[] = {CPE_SPAN(restart_en, 1), CPE_SPAN(restart_type, 1),
                                        CPE_SPAN(restart_time, 2)};
constexpr ReportSpan kVlanFields[] = {CPE_SPAN(vlan_en, 1), CPE_SPAN(vlan_id, 2), CPE_SPAN(vlan_id_wlan, 2),
                                      CPE_SPAN(vlan_id_lan, 2)};
constexpr ReportSpan kIpFields[] = {CPE_SPAN(ip, 4), CPE_SPAN(ip_mask, 4), CPE_SPAN(ip_gateway, 4)};
#undef CPE_SPAN

// The record as the save asks it to become: the collected blocks written over the opened record.
ap_info_stu AskedRecord(const ap_info_stu& record, const PendingSave& save) {
    ap_info_stu asked = record;
    auto report = asked.report();
    // Copies a block's bytes into the report starting at the given offset.
    auto put = [&](std::size_t offset, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), report.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(kWirelessBlockOffset, save.wireless);
    put(report_offset::ap_name, save.name);
    put(report_offset::restart_en, save.reboot);
    put(report_offset::vlan_en, save.vlan);
    // The IP block starts at ip_mode, so asked.ip() reads the new address from it.
    put(report_offset::ip_mode, save.ip);
    return asked;
}

std::string Differences(const ap_info_stu& asked, const ap_info_stu& fresh,
                        std::span<const ReportSpan> fields) {
    std::string differ;
    for (const ReportSpan& f : fields) {
        const auto a = asked.report().subspan(f.offset, f.size);
        const auto b = fresh.report().subspan(f.offset, f.size);
        // Byte-for-byte comparison over the same span in both reports.
        if (!std::equal(a.begin(), a.end(), b.begin())) {
            differ += (differ.empty() ? "" : ", ") + std::string(f.name);
        }
    }
    // Empty means everything matched; otherwise e.g. "ssid, channel" is filled into the translated
    // message.
    return differ.empty() ? differ : TranslateFilled(CPE_TR("%s not as asked"), {differ});
}

} // namespace

Verification SaveVerification(const ap_info_stu& record, const PendingSave& save) {
    Verification v;
    const ap_info_stu asked = AskedRecord(record, save);
    if (save.ipChanged) {
        v.reportIp = asked.ip();
    }
    v.restarts = save.vlanChanged;
    // asked and save are captured by value, so the compare stays usable after this function
    // returns.
    v.compare = [asked, save](const ap_info_stu& fresh) {
        std::vector<ReportSpan> fields;
        if (save.wirelessChanged) {
            fields.insert(fields.end(), std::begin(kWirelessFields), std::end(kWirelessFields));
            if (asked.channel() != radio_code::kChannelAuto) {
                fields.push_back(kChannel);
            }
        }
        if (save.nameChanged) {
            fields.push_back(kNameField);
        }
        if (save.rebootChanged) {
            fields.insert(fields.end(), std::begin(kRebootFields), std::end(kRebootFields));
        }
        if (save.vlanChanged) {
            fields.insert(fields.end(), std::begin(kVlanFields), std::end(kVlanFields));
        }
        if (save.ipChanged) {
            fields.insert(fields.end(), std::begin(kIpFields), std::end(kIpFields));
        }
        return Differences(asked, fresh, fields);
    };
    std::string what;
    // Names follow this fixed order, e.g. a name and IP change gives "name, address".
    for (auto [changed, name] : {std::pair{save.nameChanged, CPE_TR("name")},
                                 {save.wirelessChanged, CPE_TR("wireless")},
                                 {save.rebootChanged, CPE_TR("reboot schedule")},
                                 {save.vlanChanged, CPE_TR("VLAN")},
                                 {save.ipChanged, CPE_TR("address")}}) {
        if (changed) {
            what += (what.empty() ? "" : ", ") + TranslateText(name);
        }
    }
    // After an IP change the message also names the address the fresh report should come from.
    v.what = save.ipChanged
                 ? TranslateFilled(CPE_TR("fresh report shows the new %s (from %s)"), {what, asked.ip()})
                 : TranslateFilled(CPE_TR("fresh report shows the new %s"), {what});
    return v;
}

} // namespace cpe
