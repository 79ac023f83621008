/*
 * Copies fixed-size blocks out of a device record's report bytes for the configuration requests.
 * Each accessor is SliceOf at a fixed report offset, while the reboot schedule is read from raw
 * bytes instead.
 */
#include "forms/requests/config_blocks.h"

#include "link/bytes.h"

#include <algorithm>

namespace cpe {
namespace {

template <typename Block>
Block SliceOf(const ap_info_stu& record, std::size_t offset) {
    // The block type's size alone decides how many bytes are copied from the offset, so the report
    // must hold at least offset plus that size.
    Block block{};
    std::copy_n(record.report().begin() + static_cast<std::ptrdiff_t>(offset), block.size(), block.begin());
    return block;
}

} // namespace

IpPayload AddressingBlockOf(const ap_info_stu& record) {
    return SliceOf<IpPayload>(record, report_offset::ip_mode);
}

VlanPayload VlanBlockOf(const ap_info_stu& record) {
    return SliceOf<VlanPayload>(record, kVlanBlockOffset);
}

VlanExtension VlanExtensionOf(const ap_info_stu& record) {
    return SliceOf<VlanExtension>(record, kVlanExtensionOffset);
}

std::uint32_t RebootScheduleOf(const std::uint8_t* bytes) {
    return GetU32(bytes);
}

} // namespace cpe
