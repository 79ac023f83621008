/*
 * Supplies test data for the bridge forms: a surveyed access point record with a fixed MAC, an
 * in-memory survey store that also reports the ticked MAC, and a station record for bridging
 * tests. Tests fill FakeSurvey::rows, keyed by MAC text, and set `ticked` directly.
 */
#pragma once

#include "forms/common/bridge_seams.h"
#include "status_fakes.h"

#include <map>

namespace cpe::test {

// A surveyed access point as the store returns it.
inline config_otherwl_basic SurveyedAp(int secureCode, const std::string& ssid = "Yard-AP", int channel = 36,
                                       int bandwidth = 1) {
    config_otherwl_basic ap;
    // kSurveyedMac below is the text form of these bytes. A row stored under that key therefore
    // matches its own record.
    const std::uint8_t mac[6] = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
    ap.set_mac(mac);
    ap.set_signal(-50);
    ap.set_channel(channel);
    ap.set_secure_mode(secureCode);
    ap.set_ssid(ssid);
    ap.set_bandwidth(bandwidth);
    return ap;
}
inline constexpr const char* kSurveyedMac = "00:aa:bb:cc:dd:ee";

class FakeSurvey final : public ISurveyStore, public ISurveySelection {
public:
    std::map<std::string, config_otherwl_basic> rows;
    std::string ticked;
    int clears = 0;

    // Clearing empties the rows and counts the call, so a test can check that a survey started
    // from an empty table.
    bool ClearOtherApInfo() override {
        rows.clear();
        ++clears;
        return true;
    }
    // Rows come out in the map's key order, that is sorted by MAC text. The int and bool arguments
    // are ignored.
    bool GetOtherApList(int, std::vector<config_otherwl_basic>& list, bool) override {
        list.clear();
        for (const auto& [mac, row] : rows) {
            list.push_back(row);
        }
        return true;
    }
    bool GetOtherApInfo(const std::string& mac, config_otherwl_basic& record) override {
        const auto it = rows.find(mac);
        if (it == rows.end()) {
            return false;
        }
        record = it->second;
        return true;
    }
    std::string TickedApMac() const override { return ticked; }
};

// A 5 GHz station of a type and country code, addressed in 10.0.0.0/24.
inline ap_info_stu Station(int type, int countryCode = 1, int networkMode = 2) {
    ap_info_stu device = Device(20, type, 3);
    device.set_ip("10.0.0.20");
    device.set_ip_mask("255.255.255.0");
    device.set_ip_gateway("10.0.0.1");
    device.set_ip_mode(0);
    device.set_rf_type(1);
    device.set_country_code(static_cast<std::uint8_t>(countryCode));
    device.set_network_mode(static_cast<std::uint8_t>(networkMode));
    device.set_bandwidth(0);
    return device;
}

} // namespace cpe::test
