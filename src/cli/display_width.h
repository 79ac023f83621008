#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Terminal columns of UTF-8 text: East Asian wide characters take two, combining marks none.
namespace cpe::cli {

std::size_t DisplayWidth(std::string_view utf8);

// The text followed by blanks up to `width` columns (none when it is already as wide).
std::string PadToWidth(std::string_view utf8, std::size_t width);

} // namespace cpe::cli
