#pragma once

#include "link/ap_info.h"
#include "link/message_types.h"

#include <array>
#include <cstdint>

// The configuration requests' blocks as slices of the device record: the name block, the
// addressing (type 3), the VLAN block with its extension (type 13) and the reboot schedule
// (type 8). A tab starts from the reported block and overwrites only what it edits.
namespace cpe {

inline constexpr std::size_t kNameBlockText = 32;
inline constexpr std::size_t kNameBlockSize = kNameBlockText + 1; // the text, then its byte count
inline constexpr std::size_t kVlanExtensionSize = kVlanPayloadLong - kVlanPayloadShort;

using NameBlock = std::array<std::uint8_t, kNameBlockSize>;
using IpPayload = std::array<std::uint8_t, kIpSetPayload>;
using VlanPayload = std::array<std::uint8_t, kVlanPayloadShort>;
using VlanExtension = std::array<std::uint8_t, kVlanExtensionSize>;
using RebootPayload = std::array<std::uint8_t, kRebootTimePayload>;

// The byte of the IP request that tells the device to restart its addressing on its own (1), and
// the byte of the VLAN request that tells it an IP request follows (1).
inline constexpr std::size_t kIpPayloadAlone = 21;
inline constexpr std::size_t kVlanPayloadWithIp = 8;

// Where the VLAN block and its extension start in the report block.
inline constexpr std::size_t kVlanBlockOffset = report_offset::vlan_en;
inline constexpr std::size_t kVlanExtensionOffset = report_offset::bridge_transparent;

// The record's addressing block as the IP request carries it (record offsets 32 to 53).
IpPayload AddressingBlockOf(const ap_info_stu& record);

// The record's VLAN block and its extension as the device reported them.
VlanPayload VlanBlockOf(const ap_info_stu& record);
VlanExtension VlanExtensionOf(const ap_info_stu& record);

// The reboot schedule as one little-endian number from its four reported bytes.
std::uint32_t RebootScheduleOf(const std::uint8_t* bytes);

} // namespace cpe
