#include "core/csv_writer.h"

namespace cpe {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string CsvRow(std::span<const std::string> fields) {
    // A lone empty field written bare would be an empty line, which readers take for no row at all.
    if (fields.size() == 1 && fields.front().empty()) {
        return "\"\"";
    }
    std::string line;
    bool first = true;
    for (const auto& field : fields) {
        line += (first ? "" : ",") + CsvField(field);
        first = false;
    }
    return line;
}

void WriteCsvRow(std::ostream& out, std::span<const std::string> fields) {
    out << CsvRow(fields) << "\n";
}

} // namespace cpe
