// The CSV writer with fields of any bytes (names with commas, quotes, line breaks, Chinese): the
// rows it writes, read back by the grammar of RFC 4180 (written again here, so the check does not
// trust the code it checks), give the same fields in the same rows.
// Input: fields separated by a NUL byte, rows by a 0x01 byte.
#include "core/csv_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr char kFieldBreak = '\0';
constexpr char kRowBreak = '\x01';

Rows Split(std::string_view input) {
    Rows rows(1, std::vector<std::string>(1));
    for (char c : input) {
        if (c == kRowBreak) {
            rows.emplace_back(1);
        } else if (c == kFieldBreak) {
            rows.back().emplace_back();
        } else {
            rows.back().back() += c;
        }
    }
    return rows;
}

// Rows of a CSV text whose every row ends with a line feed; nothing when the text breaks the
// grammar (a quote or carriage return in an unquoted field, text after a closing quote, an open
// quote at the end).
std::optional<Rows> Read(std::string_view text) {
    Rows rows;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row;
        for (;;) {
            std::string field;
            if (text[i] == '"') {
                for (++i;; ++i) {
                    if (i >= text.size()) {
                        return std::nullopt;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i];
                }
            } else {
                for (; i < text.size() && text[i] != ',' && text[i] != '\n'; ++i) {
                    if (text[i] == '"' || text[i] == '\r') {
                        return std::nullopt;
                    }
                    field += text[i];
                }
            }
            row.push_back(std::move(field));
            if (i >= text.size()) {
                return std::nullopt; // a row without its line end
            }
            if (text[i] == '\n') {
                ++i;
                break;
            }
            if (text[i] != ',') {
                return std::nullopt;
            }
            ++i;
            if (i >= text.size()) {
                return std::nullopt;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Rows rows = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    for (const auto& row : rows) {
        const std::string line = cpe::CsvRow(row);
        cpe::WriteCsvRow(out, row);
        if (out.str().compare(out.str().size() - line.size() - 1, line.size(), line) != 0) {
            std::abort(); // the written row differs from the row text
        }
    }
    const std::optional<Rows> back = Read(out.str());
    if (!back || *back != rows) {
        std::abort(); // the fields do not come back as they were
    }
    return 0;
}
