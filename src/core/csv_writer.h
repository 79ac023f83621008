#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

// CSV as spreadsheets read it (RFC 4180): fields holding a comma, a quote or a line break are
// quoted, quotes inside doubled; rows end with a line feed. Shared by cpe-cli and the window's
// list export so both write the same file for the same rows.
namespace cpe {

std::string CsvField(std::string_view text);

// The fields of one row joined by commas, without the line end.
std::string CsvRow(std::span<const std::string> fields);

// One row and its line end.
void WriteCsvRow(std::ostream& out, std::span<const std::string> fields);

} // namespace cpe
