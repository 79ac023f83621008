/*
 * Decodes request payloads into named JSON fields for dry-run output, reading from the same offset
 * tables the request builders write to. A type is decoded only when its payload reaches that
 * type's minimum size; a shorter payload, or a type without a case, yields an empty object.
 * HexText renders each byte as two lowercase hexadecimal digits.
 */
#include "cli/request_fields.h"

#include "forms/config/pending_save.h"
#include "forms/requests/config_bridge.h"
#include "forms/requests/ip_range.h"
#include "forms/requests/rename_request.h"
#include "forms/requests/switch_request.h"
#include "forms/requests/upgrade_request.h"
#include "forms/requests/wireless_payload.h"
#include "link/bytes.h"
#include "link/message_types.h"

#include <cstdio>

namespace cpe::cli {
namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::span<const std::uint8_t>;
constexpr std::size_t kSsidBytes = 32;

// Reads four consecutive bytes starting at `at`. The buffer of 16 holds the longest dotted form,
// three digits per part, three dots and the terminator, and the bytes are promoted to int for %d.
std::string Dotted(Bytes p, std::size_t at) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", p[at], p[at + 1], p[at + 2], p[at + 3]);
    return text;
}

// A counted text: `width` bytes, then its length byte.
std::string Counted(Bytes p, std::size_t at, std::size_t width) {
    // The length byte is clamped to the field width, so a length of 40 on a 32-byte field reads 32
    // bytes. Bytes after the length inside the field are ignored.
    const std::size_t length = std::min<std::size_t>(p[at + width], width);
    return {reinterpret_cast<const char*>(p.data() + at), length};
}

// A VLAN field given by its report offset, relative to the block or its extension.
std::uint16_t VlanU16(Bytes p, std::size_t reportOffset, std::size_t base) {
    // Subtracting the base turns a report offset into a payload index. For example, a field at the
    // base plus 3 is read from payload byte 3.
    return GetU16(p.data() + (reportOffset - base));
}

void DecodeIp(Bytes p, Json& j) {
    j["ip_mode"] = p[ip_set_offset::kMode];
    j["ip"] = Dotted(p, ip_set_offset::kIp);
    j["ip_mask"] = Dotted(p, ip_set_offset::kMask);
    j["ip_gateway"] = Dotted(p, ip_set_offset::kGateway);
    j["ip_dns1"] = Dotted(p, ip_set_offset::kDns1);
    j["ip_dns2"] = Dotted(p, ip_set_offset::kDns2);
    j["restart_alone"] = p[ip_set_offset::kLast];
}

void DecodeWireless(Bytes p, Json& j) {
    namespace w = wireless_offset;
    j["country_code"] = p[w::country_code];
    j["network_mode"] = p[w::network_mode];
    j["bandwidth"] = p[w::bandwidth];
    j["channel"] = p[w::channel];
    j["expand_channel"] = p[w::expand_channel];
    j["tx_power"] = p[w::tx_power];
    j["ssid_hide"] = p[w::ssid_hide];
    j["ssid"] = Counted(p, w::ssid, kSsidBytes);
    j["secure_mode"] = p[w::secure_mode];
    // The DFS byte exists only when the payload carries the extension after the base wireless
    // block.
    if (p.size() > kWirelessPayloadSize) {
        j["dfs"] = p[kWirelessPayloadSize + kWirelessExtensionDfs];
    }
}

void DecodeBridge(Bytes p, Json& j) {
    namespace b = bridge_offset;
    j["work_mode"] = p[b::kWorkMode];
    j["bridge_mac"] = MacText(p.data() + b::kBridgeMac);
    j["channel"] = p[b::kChannel];
    j["ssid"] = Counted(p, b::kSsid, b::kSsidWidth);
    j["secure_mode"] = p[b::kSecureMode];
    // The bridge payload embeds an IP block, which is decoded with the same IP offsets on a
    // subspan starting at that block.
    DecodeIp(p.subspan(b::kIpBlock), j);
}

void DecodeVlan(Bytes p, Json& j) {
    // The short payload starts at the report's vlan_en byte, so report offsets of the base fields
    // minus this give payload indexes.
    constexpr std::size_t kBlock = report_offset::vlan_en;
    // The extension's base is chosen so that the report's bridge_transparent offset maps to
    // payload index kVlanPayloadShort, the first byte after the short block.
    constexpr std::size_t kExtension = report_offset::bridge_transparent - kVlanPayloadShort;
    j["vlan_en"] = p[0];
    j["vlan_id"] = VlanU16(p, report_offset::vlan_id, kBlock);
    j["vlan_id_wlan"] = VlanU16(p, report_offset::vlan_id_wlan, kBlock);
    j["vlan_id_lan"] = VlanU16(p, report_offset::vlan_id_lan, kBlock);
    j["ip_follows"] = p[kVlanPayloadWithIp];
    // The PVID, the extra LAN VLANs and the trunk port are present only in a long payload.
    if (p.size() >= kVlanPayloadLong) {
        j["vlan_pvid"] = VlanU16(p, report_offset::vlan_pvid, kExtension);
        j["vlan_id_lan2"] = VlanU16(p, report_offset::vlan_id_lan2, kExtension);
        j["vlan_id_lan3"] = VlanU16(p, report_offset::vlan_id_lan3, kExtension);
        j["vlan_id_lan4"] = VlanU16(p, report_offset::vlan_id_lan4, kExtension);
        j["trunk_port"] = p[report_offset::trunk_port - kExtension];
    }
}

} // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        // The high nibble comes first, so 0x3a becomes "3a".
        text += kDigits[b >> 4];
        text += kDigits[b & 0xf];
    }
    return text;
}

Json DecodeRequest(int type, std::span<const std::uint8_t> p) {
    Json j = Json::object();
    switch (type) {
    case KORVA_APIpSetRequest:
        if (p.size() >= kIpSetPayloadSize) {
            DecodeIp(p, j);
        }
        break;
    case KORVA_APWirelessSetRequest:
        if (p.size() >= kWirelessPayloadSize) {
            DecodeWireless(p, j);
        }
        break;
    case KORVA_APTimeRebootSetRequest:
        if (p.size() >= kRebootTimePayload) {
            j["restart_en"] = p[0];
            j["restart_days"] = p[1];
            j["restart_minute"] = GetU16(p.data() + 2);
        }
        break;
    case KORVA_APNameSetRequest:
        if (p.size() >= kRenamePayloadSize) {
            j["ap_name"] = Counted(p, rename_offset::kName, kNameBytes);
        }
        break;
    case KORVA_APVlanSetRequest:
        if (p.size() >= kVlanPayloadShort) {
            DecodeVlan(p, j);
        }
        break;
    // Both switch request types share one payload layout, so both show the transparent-bridge and
    // airslot bytes.
    case KORVA_APTransparentBridgeRequest:
    case KORVA_APTdMaenRequest:
        if (p.size() >= kSwitchPayloadSize) {
            j["bridge_transparent"] = p[switch_offset::kTransparentBridge];
            j["tdmaEn"] = p[switch_offset::kAirslot];
        }
        break;
    case KORVA_APBridgeSetRequest:
        if (p.size() >= kBridgeSetPayload) {
            DecodeBridge(p, j);
        }
        break;
    case KORVA_APUpgradeRequest:
        if (p.size() >= kUpgradePayload) {
            j["file"] = Counted(p, upgrade_offset::kName, upgrade_offset::kNameWidth);
            j["size"] = GetU32(p.data() + upgrade_offset::kSize);
        }
        break;
    // Other types produce an empty object, which is also the result for requests without a
    // payload.
    default:
        break;
    }
    return j;
}

} // namespace cpe::cli
