/*
 * Copies the 328-byte wireless block out of a device record's report, starting at its rf_count
 * field.
 */
#include "forms/requests/wireless_payload.h"

#include <algorithm>

namespace cpe {

WirelessPayload WirelessBlockOf(const ap_info_stu& record) {
    WirelessPayload block{};
    const auto report = record.report();
    std::copy_n(report.begin() + kWirelessBlockOffset, block.size(), block.begin());
    return block;
}

} // namespace cpe
