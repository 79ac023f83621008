#pragma once

#include "link/ap_info.h"

#include <string>

namespace cpe::test {

// Country code indexes of the devices' table.
inline constexpr int kCodeChina = 0, kCodeUs = 1, kCodeGermany = 6, kCodeNetherlands = 7, kCodeAustralia = 44,
                     kCodeTest = 61;

// A consistent device record with the wireless fields the tab reads; an open, unchanged tab
// builds exactly this block back.
inline ap_info_stu WirelessRecord(int type, int band, int countryCode, int networkMode, int bandwidth,
                                  int channel) {
    ap_info_stu r;
    r.set_mac("00:11:22:33:44:55");
    r.set_ap_type(static_cast<std::uint16_t>(type));
    r.set_work_mode(1);
    r.set_rf_count(1);
    r.set_rf_en(1);
    r.set_rf_type(static_cast<std::uint8_t>(band));
    r.set_country_code(static_cast<std::uint8_t>(countryCode));
    r.set_network_mode(static_cast<std::uint8_t>(networkMode));
    r.set_bandwidth(static_cast<std::uint8_t>(bandwidth));
    r.set_channel(static_cast<std::uint8_t>(channel));
    r.set_expand_channel(2);
    r.set_tx_power(20);
    r.set_tx_power_min(8);
    r.set_tx_power_max(26);
    r.set_ssid_rf_type(static_cast<std::uint8_t>(band));
    r.set_ssid("Field-Net");
    r.set_secure_mode(0);
    r.set_wep_key_index(1);
    r.set_ssid_count(1);
    return r;
}

} // namespace cpe::test
