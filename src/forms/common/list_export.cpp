/*
 * Builds the CSV export of a device list page. It takes the form's whole list, keeps only the
 * columns that carry text (serial numbers included), and writes the header and rows through
 * CsvRow. ExportList writes that text to a file and turns the result into a translated message for
 * the operator, with the row count on success.
 */
#include "forms/common/list_export.h"

#include "core/csv_writer.h"
#include "lang/language.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace cpe {
namespace {

bool HasText(const ListColumn& column) {
    // Serial cells are exported along with the text columns; check and picture columns are dropped
    // from both the header and the rows.
    return column.kind == CellKind::Text || column.kind == CellKind::Serial;
}

std::string Csv(const DeviceListForm& list, const std::vector<DeviceRow>& rows) {
    const std::vector<ListColumn>& columns = list.columns();
    std::string csv = CsvRow(ExportHeader(list)) + "\n";
    for (const DeviceRow& row : rows) {
        std::vector<std::string> fields;
        // The loop is bounded by both sizes, so a row with fewer cells than columns gives a
        // shorter line instead of reading past its cells.
        for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
            if (HasText(columns[c])) {
                fields.push_back(row.cells[c]);
            }
        }
        csv += CsvRow(fields) + "\n";
    }
    return csv;
}

} // namespace

std::vector<std::string> ExportHeader(const DeviceListForm& list) {
    std::vector<std::string> header;
    for (const ListColumn& column : list.columns()) {
        if (HasText(column)) {
            header.push_back(TranslateText(column.header));
        }
    }
    return header;
}

std::string ListCsv(const DeviceListForm& list) {
    return Csv(list, list.WholeList());
}

ExportOutcome ExportList(const DeviceListForm& list, const std::string& path) {
    // The list is read once and used for both the text and the count, so the message's number
    // matches the rows written.
    const std::vector<DeviceRow> rows = list.WholeList();
    const std::string csv = Csv(list, rows);
    const int devices = static_cast<int>(rows.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << csv;
        out.close();
    }
    // This is tested after close as well, so a failure to open and a failure while writing or
    // flushing both land here.
    if (!out) {
        // When errno is 0, the message falls back to a generic reason.
        const int error = errno;
        return {false, 0,
                TranslateFilled(CPE_TR("The list could not be written to %s: %s"),
                                {path, error ? std::strerror(error) : "I/O error"})};
    }
    return {true, devices,
            TranslateFilled(CPE_TR("%d devices exported to %s"), {std::to_string(devices), path})};
}

} // namespace cpe
