#pragma once

#include "forms/common/DeviceListForm.h"

#include <string>
#include <vector>

// A list page's "Export": the list the operator is looking at, for a spreadsheet.
namespace cpe {

// The columns that carry text, titled in the operator's language; the tick and the "Operate"
// picture have none and are left out.
std::vector<std::string> ExportHeader(const DeviceListForm& list);

// The whole list (every page, the search applied, in the shown order) as CSV: the header, then
// one row per device with the cells the grid shows. UTF-8, rows end with a line feed.
std::string ListCsv(const DeviceListForm& list);

struct ExportOutcome {
    bool written = false;
    int devices = 0;
    std::string message; // for the operator, translated
};

// Writes ListCsv to `path`, replacing the file; a file that cannot be written is told with the
// system's reason and nothing else changes.
ExportOutcome ExportList(const DeviceListForm& list, const std::string& path);

} // namespace cpe
