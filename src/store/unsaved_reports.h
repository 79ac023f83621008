#pragma once

#include "link/ap_info.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cpe {

// Device reports that arrived while data.mdb could not be written, kept until it can: the link
// never asks a device for its report twice, so a report dropped here would leave the device out
// of every list until the next search. The newest report per device wins; beyond kMaxReports the
// oldest are dropped and counted.
class UnsavedReports {
public:
    static constexpr std::size_t kMaxReports = 4096;

    void Keep(const ap_info_stu& record);
    // A heartbeat of a device whose report waits here; false when none waits.
    bool UpdateUpTime(std::string_view mac, std::string_view ip, std::uint32_t upTime);
    void Forget(std::string_view mac);
    // The waiting reports, oldest first.
    std::vector<ap_info_stu> InOrder() const;
    bool empty() const { return reports_.empty(); }
    std::size_t size() const { return reports_.size(); }
    // Reports dropped for room since the last TakeDropped().
    int TakeDropped();

private:
    std::unordered_map<std::string, ap_info_stu> reports_;
    std::deque<std::string> order_; // arrival order of the waiting devices
    int dropped_ = 0;
};

} // namespace cpe
