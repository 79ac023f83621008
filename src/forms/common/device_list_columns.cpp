/*
 * Maps list columns to store sort keys and text fields, and shares grid width among columns.
 * FitColumnWidths shrinks columns toward their minimums when the wanted widths overflow, and
 * GrowTextColumns spreads spare width over the text columns. Both sum widths in long and hand out
 * the integer-division remainder explicitly, so the row ends exactly at the grid's edge.
 */
#include "forms/common/device_list_columns.h"

#include <algorithm>

namespace cpe {

int SortKeyForColumn(const std::vector<ListColumn>& columns, int column) {
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        // A column index outside the table, such as -1, sorts by address, like a column without a
        // key.
        return kByIp;
    }
    const int key = columns[static_cast<std::size_t>(column)].sortKey;
    return key == kNoSortKey ? kByIp : key;
}

int ColumnOf(const std::vector<ListColumn>& columns, DeviceField field) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Only text columns match, so a special column, whose field defaults to Name, is never
        // returned for Name.
        if (columns[i].kind == CellKind::Text && columns[i].field == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<int> GrowTextColumns(std::vector<int> widths, const std::vector<bool>& text, int available) {
    long used = 0, textWidth = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        used += widths[i];
        textWidth += (i < text.size() && text[i]) ? widths[i] : 0;
    }
    // When there is no spare width or no text column to take it, the widths stay as given; this
    // also keeps textWidth from being a divisor of 0.
    if (used >= available || textWidth == 0) {
        return widths;
    }
    const long extra = available - used;
    long given = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i < text.size() && text[i]) {
            // For example, 10 extra pixels over text widths of 100 and 200 (textWidth 300) give
            // shares of 3 and 6. The 1 pixel lost to truncation goes to the later column below.
            const long share = extra * widths[i] / textWidth;
            widths[i] += static_cast<int>(share);
            given += share;
            last = i;
        }
    }
    widths[last] += static_cast<int>(extra - given); // the rounding, so the row meets the edge
    return widths;
}

std::vector<int> FitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& minimum,
                                 int available) {
    long total = 0, floor = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        total += wanted[i];
        // The floor counts each column at its minimum, but never above what it wants.
        floor += std::min(minimum[i], wanted[i]);
    }
    if (total <= available) {
        return wanted;
    }
    std::vector<int> widths(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        widths[i] = std::min(minimum[i], wanted[i]);
    }
    if (floor > available) {
        return wanted; // too many columns to show at once: keep them readable and scroll
    }
    // Share out what is left above the minimums in proportion to each column's slack.
    const long room = available - floor, slack = total - floor;
    long given = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // For example, wanted widths of 100 and 200 with minimums of 50 and 50 in 200 pixels give
        // total 300, floor 100, room 100 and slack 200. The shares are 25 and 75, giving 75 and
        // 125.
        const long share = (wanted[i] - widths[i]) * room / slack;
        widths[i] += static_cast<int>(share);
        given += share;
    }
    // Truncated shares can leave room unspent; those pixels go one each to the first columns still
    // below their wanted width.
    for (std::size_t i = 0; given < room && i < widths.size(); ++i) {
        if (widths[i] < wanted[i]) {
            ++widths[i];
            ++given;
        }
    }
    return widths;
}

std::string CellText(const ap_info_stu& record, const ListColumn& column) {
    return column.kind == CellKind::Text ? DeviceText(record, column.field) : std::string();
}

} // namespace cpe
