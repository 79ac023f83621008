/*
 * Stands in for the device store in link tests. Each override takes the mutex and then updates
 * plain public containers, which tests inspect directly. SaveApInfo files the row under its MAC
 * and sets status 1, and DeleteApInfo records the MAC and drops both row and status. Every bool
 * method returns true, so the link's store-failure paths are not reached through this class.
 */
#pragma once

#include "link/IDeviceStore.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cpe::test {

// Records what the link writes, as the store would keep it.
class FakeStore : public IDeviceStore {
public:
    // Guards every container below; each override locks it before touching them.
    std::mutex mutex;
    std::map<std::string, int> status; // mac -> ap_status
    std::map<std::string, ap_info_stu> rows;
    std::vector<std::string> deleted;
    // Counts every UpdateApUpTime call, while upTime keeps only the last value per MAC, so merged
    // writes can be told apart.
    int upTimeWrites = 0;
    std::map<std::string, std::uint32_t> upTime;
    int surveyWrites = 0;
    // Whole copies, so each answer outlives the span the link passed.
    std::vector<std::vector<std::uint8_t>> surveyAnswers; // every answer as handed over

    bool SaveApInfo(const ap_info_stu& r) override {
        std::lock_guard l(mutex);
        rows[r.mac()] = r;
        status[r.mac()] = 1;
        return true;
    }
    bool UpdateApUpTime(std::string_view mac, std::string_view, std::uint32_t value) override {
        std::lock_guard l(mutex);
        ++upTimeWrites;
        upTime[std::string(mac)] = value;
        return true;
    }
    bool SetApStatus(std::string_view mac, int s) override {
        std::lock_guard l(mutex);
        status[std::string(mac)] = s;
        return true;
    }
    // Only status 6 moves to 7; any other status or an unknown MAC stays as it was.
    bool MarkApUpgrading(std::string_view mac) override {
        std::lock_guard l(mutex);
        auto it = status.find(std::string(mac));
        if (it != status.end() && it->second == 6) {
            it->second = 7;
        }
        return true;
    }
    bool DeleteApInfo(std::string_view mac) override {
        std::lock_guard l(mutex);
        deleted.emplace_back(mac);
        rows.erase(std::string(mac));
        status.erase(std::string(mac));
        return true;
    }
    void SaveOtherApInfo(std::span<const std::uint8_t> answer) override {
        std::lock_guard l(mutex);
        ++surveyWrites;
        surveyAnswers.emplace_back(answer.begin(), answer.end());
    }
    // MACs come from rows, not status, in the map's sorted order.
    bool GetAllApMac(std::vector<std::string>& macs) override {
        std::lock_guard l(mutex);
        macs.clear();
        for (const auto& [mac, row] : rows) {
            macs.push_back(mac);
        }
        return true;
    }
};

} // namespace cpe::test
