/*
 * FakeSurveyStore keeps access points in a map keyed by MAC text, so adding the same n twice
 * replaces the row. It returns them ordered by the key and direction asked for and records both.
 * FakeRequester counts survey requests and answers the target type and the sent flag from its
 * fields.
 */
#pragma once

#include "forms/bridge/BridgeSurveyForm.h"
#include "link/bytes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace cpe::test {

// The survey table as the store keeps it: one row per MAC, read back sorted by the store's keys.
class FakeSurveyStore final : public ISurveyStore {
public:
    std::map<std::string, config_otherwl_basic> rows;
    int clears = 0;

    void Add(int n, int signal, int secure = 4, const std::string& ssid = "") {
        config_otherwl_basic ap;
        // Only the last MAC octet varies, so n is taken modulo 256; the channel is n, and an empty
        // ssid becomes ap-n.
        const std::uint8_t mac[6] = {0x06, 0x1f, 0, 0, 0, static_cast<std::uint8_t>(n)};
        ap.set_mac(mac);
        ap.set_signal(signal);
        ap.set_channel(n);
        ap.set_secure_mode(secure);
        ap.set_ssid(ssid.empty() ? "ap-" + std::to_string(n) : ssid);
        rows[MacText(mac)] = ap;
    }
    bool ClearOtherApInfo() override {
        ++clears;
        rows.clear();
        return true;
    }
    bool GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending) override {
        lastKey = sortKey;
        lastAscending = ascending;
        list.clear();
        for (const auto& [mac, ap] : rows) {
            list.push_back(ap);
        }
        // Numbers are offset by 1000 and compared as text, which matches numeric order only while
        // each value plus 1000 has four digits, that is 0 to 8999; unknown keys fall back to the
        // SSID.
        auto value = [sortKey](const config_otherwl_basic& ap) -> std::string {
            switch (sortKey) {
            case kSurveyBySignal:
                return std::to_string(ap.signal() + 1000);
            case kSurveyByChannel:
                return std::to_string(ap.channel() + 1000);
            case kSurveyBySecureMode:
                return std::to_string(ap.secure_mode() + 1000);
            case kSurveyByMac:
                return MacText(ap.mac());
            default:
                return ap.ssid();
            }
        };
        // stable_sort keeps MAC order among equal keys, because rows come out of the map sorted by
        // MAC text.
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            return ascending ? value(a) < value(b) : value(b) < value(a);
        });
        return true;
    }
    bool GetOtherApInfo(const std::string& mac, config_otherwl_basic& record) override {
        auto it = rows.find(mac);
        // Always returns true; an unknown MAC yields a default-constructed record.
        record = it == rows.end() ? config_otherwl_basic{} : it->second;
        return true;
    }
    int lastKey = -1;
    bool lastAscending = true;
};

class FakeRequester final : public ISurveyRequester {
public:
    int requests = 0;
    int typeCode = 14;
    bool sent = true;
    void RequestSurvey() override { ++requests; }
    int TargetTypeCode() const override { return typeCode; }
    bool RequestSent() const override { return sent; }
};

} // namespace cpe::test
