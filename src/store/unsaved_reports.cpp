/*
 * Holds device reports waiting to be saved, in a map keyed by MAC and a deque that records each
 * MAC's first arrival; both always hold the same MACs. Keep inserts or replaces a report and
 * evicts the oldest one past the cap. Forget removes a MAC from both. InOrder walks the deque to
 * return reports oldest first. TakeDropped reads the eviction count and resets it.
 */
#include "store/unsaved_reports.h"

#include <algorithm>
#include <utility>

namespace cpe {

void UnsavedReports::Keep(const ap_info_stu& record) {
    const std::string mac = record.mac();
    auto [it, added] = reports_.insert_or_assign(mac, record);
    if (!added) {
        return; // keeps its place in the order
    }
    order_.push_back(mac);
    // Only a new MAC grows the map, so one eviction restores the cap: the 4097th distinct MAC
    // evicts the earliest arrival and adds one drop.
    if (reports_.size() > kMaxReports) {
        reports_.erase(order_.front());
        order_.pop_front();
        ++dropped_;
    }
}

bool UnsavedReports::UpdateUpTime(std::string_view mac, std::string_view ip, std::uint32_t upTime) {
    auto it = reports_.find(std::string(mac));
    if (it == reports_.end()) {
        return false;
    }
    it->second.set_up_time(upTime);
    it->second.set_ip(ip);
    return true;
}

void UnsavedReports::Forget(std::string_view mac) {
    // Every saved report comes here: nothing to do, and nothing to build, when none waits.
    if (!reports_.empty() && reports_.erase(std::string(mac)) > 0) {
        std::erase(order_, mac);
    }
}

std::vector<ap_info_stu> UnsavedReports::InOrder() const {
    std::vector<ap_info_stu> list;
    list.reserve(reports_.size());
    for (const std::string& mac : order_) {
        // Keep and Forget change order_ and reports_ together, so at() finds every MAC taken from
        // order_.
        list.push_back(reports_.at(mac));
    }
    return list;
}

int UnsavedReports::TakeDropped() {
    return std::exchange(dropped_, 0);
}

} // namespace cpe
