#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

// A request as a dry run shows it: its bytes in hexadecimal and the fields a reader checks,
// decoded from the same offsets the forms write.
namespace cpe::cli {

std::string HexText(std::span<const std::uint8_t> bytes);

// The named fields of a request payload of message type `type` (empty for types without payload).
nlohmann::ordered_json DecodeRequest(int type, std::span<const std::uint8_t> payload);

} // namespace cpe::cli
