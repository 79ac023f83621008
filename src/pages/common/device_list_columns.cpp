/*
 * Maps list columns to sort keys, looks up the column of a text field, and gives a cell's text
 * from a device record.
 */
#include "pages/common/device_list_columns.h"

namespace cpe {

int SortKeyForColumn(const std::vector<ListColumn>& columns, int column) {
    // Columns out of range and columns with kNoSortKey both sort by key 1.
    constexpr int kSortByAddress = 1;
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return kSortByAddress;
    }
    const int key = columns[static_cast<std::size_t>(column)].sortKey;
    return key == kNoSortKey ? kSortByAddress : key;
}

int ColumnOf(const std::vector<ListColumn>& columns, DeviceField field) {
    // Gives the first text column showing `field`, or -1 when there is none. Columns of other
    // kinds never match.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kind == CellKind::Text && columns[i].field == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string CellText(const ap_info_stu& record, const ListColumn& column) {
    // Cells of any other kind get an empty string.
    return column.kind == CellKind::Text ? DeviceText(record, column.field) : std::string();
}

} // namespace cpe
