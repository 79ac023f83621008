#pragma once

#include "forms/common/page_services.h"
#include "link/message_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

// The type-11 request: which file the device fetches from the console's file server and how
// large it is.
namespace upgrade_offset {
inline constexpr std::size_t kName = 0; // single-byte text, zero-terminated, zero-padded
inline constexpr std::size_t kNameWidth = 260;
inline constexpr std::size_t kNameLength = 260; // one byte: the name's length in bytes
inline constexpr std::size_t kSize = 264;       // u32: the file's size, 0 when it cannot be read
} // namespace upgrade_offset

// The longest name that still leaves room for its terminating zero.
inline constexpr std::size_t kMaxUpgradeNameBytes = upgrade_offset::kNameWidth - 1;

using UpgradePayload = std::array<std::uint8_t, kUpgradePayload>;

// `name` is already in the console code page and at most kMaxUpgradeNameBytes long.
UpgradePayload BuildUpgradePayload(std::string_view name, std::uint32_t size);

// Only these two spellings are firmware files to the devices.
bool HasFirmwareExtension(std::string_view path);

// The size of the file in bytes; 0 when it cannot be opened (the devices are told all the same).
std::uint32_t FirmwareFileSize(const std::string& path);

// One entry of the model combo: the model's text and its type code.
struct UpgradeModel {
    int type = 0;
    std::string text;
};

// The distinct models of the ticked devices, in the order first met.
std::vector<UpgradeModel> DistinctModels(const std::vector<SelectionRecord>& entries);

} // namespace cpe
