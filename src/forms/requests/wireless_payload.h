#pragma once

#include "link/ap_info.h"

#include <array>
#include <cstdint>

// The wireless request (message type 4): the wireless block of the device record as the device
// reported it, with the fields the tab edits overwritten, and the 16-byte extension the newer
// models take after it.
namespace cpe {

inline constexpr std::size_t kWirelessPayloadSize = 328;
inline constexpr std::size_t kWirelessExtensionSize = 16;
// Where the block starts in the report block (record offset 124).
inline constexpr std::size_t kWirelessBlockOffset = report_offset::rf_count;

using WirelessPayload = std::array<std::uint8_t, kWirelessPayloadSize>;
using WirelessExtension = std::array<std::uint8_t, kWirelessExtensionSize>;

// Payload offsets of the block's fields, from the report layout.
namespace wireless_offset {
#define CPE_WIRELESS_OFFSET(name)                                                                            \
    inline constexpr std::size_t name = report_offset::name - kWirelessBlockOffset;
CPE_WIRELESS_OFFSET(rf_count)
CPE_WIRELESS_OFFSET(rf_en)
CPE_WIRELESS_OFFSET(rf_type)
CPE_WIRELESS_OFFSET(country_code)
CPE_WIRELESS_OFFSET(network_mode)
CPE_WIRELESS_OFFSET(bandwidth)
CPE_WIRELESS_OFFSET(channel)
CPE_WIRELESS_OFFSET(expand_channel)
CPE_WIRELESS_OFFSET(tx_power)
CPE_WIRELESS_OFFSET(ssid_rf_type)
CPE_WIRELESS_OFFSET(ssid_id)
CPE_WIRELESS_OFFSET(ssid_hide)
CPE_WIRELESS_OFFSET(ssid)
CPE_WIRELESS_OFFSET(secure_mode)
CPE_WIRELESS_OFFSET(wpapsk_auth_type)
CPE_WIRELESS_OFFSET(wpapsk_key_value)
CPE_WIRELESS_OFFSET(wpapsk_key_time)
CPE_WIRELESS_OFFSET(wep_auth_type)
CPE_WIRELESS_OFFSET(wep_key_index)
CPE_WIRELESS_OFFSET(wep_key_type0)
CPE_WIRELESS_OFFSET(wpa_radius_ip)
CPE_WIRELESS_OFFSET(wpa_radius_port)
CPE_WIRELESS_OFFSET(wpa_auth_type)
CPE_WIRELESS_OFFSET(wpa_key)
CPE_WIRELESS_OFFSET(wpa_key_time)
CPE_WIRELESS_OFFSET(ssid_count)
#undef CPE_WIRELESS_OFFSET
inline constexpr std::size_t kWepKeyStride = report_offset::wep_key_type1 - report_offset::wep_key_type0;
inline constexpr std::size_t kWepKeyText = report_offset::wep_key_value0 - report_offset::wep_key_type0;
} // namespace wireless_offset

// The extension byte that carries the DFS check box.
inline constexpr std::size_t kWirelessExtensionDfs = 12;

// The record's wireless block as the device reported it.
WirelessPayload WirelessBlockOf(const ap_info_stu& record);

struct WirelessRequest {
    WirelessPayload payload{};
    WirelessExtension extension{};
    bool changed = false;
};

} // namespace cpe
