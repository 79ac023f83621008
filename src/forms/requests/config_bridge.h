#pragma once

#include "forms/requests/config_blocks.h" // IpPayload
#include "forms/requests/security_group.h"
#include "link/message_types.h"

#include <array>
#include <cstdint>

// The bridge request (message type 7): the security block the security page builds, then the
// addressing block the IP page builds.
namespace cpe {

namespace bridge_offset {
inline constexpr std::size_t kWorkMode = 0;
inline constexpr std::size_t kBridgeMac = 1; // 6 bytes
inline constexpr std::size_t kChannel = 7;
inline constexpr std::size_t kSsid = 8;
inline constexpr std::size_t kSsidWidth = 32;
inline constexpr std::size_t kSsidLength = kSsid + kSsidWidth;
inline constexpr std::size_t kSecureMode = 42; // the security group starts here
inline constexpr std::size_t kIpBlock = 304;
} // namespace bridge_offset

inline constexpr std::size_t kBridgeSecurityBlockSize = bridge_offset::kIpBlock;
inline constexpr std::uint8_t kBridgeStationMode = 2;
inline constexpr std::uint8_t kBridgeFixedAddress = 1;

static_assert(bridge_offset::kSecureMode + security_offset::kGroupSize == kBridgeSecurityBlockSize);
static_assert(kBridgeSecurityBlockSize + kIpSetPayload < kBridgeSetPayload);

using BridgeSecurityBlock = std::array<std::uint8_t, kBridgeSecurityBlockSize>;
using BridgePayload = std::array<std::uint8_t, kBridgeSetPayload>;

// The security group inside the security block.
inline std::span<std::uint8_t> SecurityGroupOf(BridgeSecurityBlock& block) {
    return std::span(block).subspan(bridge_offset::kSecureMode, security_offset::kGroupSize);
}

// The request from the two blocks; the SSID leaves as UTF-8 when it holds a Chinese character,
// unchanged otherwise, with its length byte rewritten.
BridgePayload BuildBridgePayload(const BridgeSecurityBlock& security, const IpPayload& ip);

} // namespace cpe
