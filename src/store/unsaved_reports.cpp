#include "store/unsaved_reports.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace cpe {

void UnsavedReports::Keep(const ap_info_stu& record) {
    const std::string mac = record.mac();
    auto [it, added] = reports_.insert_or_assign(mac, record);
    if (!added) {
        return; // keeps its place in the order
    }
    order_.push_back(mac);
    while (reports_.size() > kMaxReports && !order_.empty()) {
        dropped_ += static_cast<int>(reports_.erase(order_.front()));
        order_.pop_front();
    }
    // Entries of forgotten devices are skipped on the way; keep the queue from outgrowing them.
    if (order_.size() > 2 * kMaxReports) {
        std::erase_if(order_, [this](const std::string& m) { return !reports_.contains(m); });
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
    if (!reports_.empty()) {
        reports_.erase(std::string(mac));
    }
    if (reports_.empty()) {
        order_.clear();
    }
}

std::vector<ap_info_stu> UnsavedReports::InOrder() const {
    std::vector<ap_info_stu> list;
    list.reserve(reports_.size());
    std::unordered_set<std::string_view> listed;
    for (const std::string& mac : order_) {
        if (auto it = reports_.find(mac); it != reports_.end() && listed.insert(mac).second) {
            list.push_back(it->second);
        }
    }
    return list;
}

int UnsavedReports::TakeDropped() {
    return std::exchange(dropped_, 0);
}

} // namespace cpe
