#pragma once

#include "link/ap_info.h"
#include "store/device_text.h"

#include <string>
#include <vector>

// The columns of a device list page: what each shows, its width and the store sort key a header
// click uses. Each page gives its own table (the status page's is in pages/status).
namespace cpe {

enum class CellKind {
    Text,    // the record's text of `field`
    Check,   // the row's tick
    Serial,  // running number across pages
    Picture, // the page's "Operate" picture
};

inline constexpr int kNoSortKey = -1;

// The store's device sort keys: the column of ap_info a list page orders by.
enum DeviceSortKey : int {
    kByMac = 0,
    kByIp = 1,
    kByName = 2,
    kByType = 3,
    kByWorkMode = 4,
    kBySsid = 5,
    kByChannel = 6,
    kBySecureMode = 7,
    kByPower = 8,
    kByVersion = 9,
    kByBridgeTransparent = 10,
    kByTdma = 11,
    kByUpTime = 12,
    kByStatus = 13,
};

struct ListColumn {
    const char* header; // English key, translated when shown; "" for none
    int width;          // pixels
    CellKind kind;
    DeviceField field; // for text columns
    int sortKey;       // store sort key of a header click; kNoSortKey: the click does not sort
};

constexpr ListColumn TextColumn(const char* header, int width, DeviceField field, int sortKey) {
    return {header, width, CellKind::Text, field, sortKey};
}
constexpr ListColumn SpecialColumn(const char* header, int width, CellKind kind) {
    return {header, width, kind, DeviceField::Name, kNoSortKey};
}

// Sort key of a column for a refresh: its own, or 1 (address) for a column that has none.
int SortKeyForColumn(const std::vector<ListColumn>& columns, int column);

// Index of the text column showing `field`, or -1.
int ColumnOf(const std::vector<ListColumn>& columns, DeviceField field);

// Column widths for a grid `available` pixels wide: the wanted widths when they fit; otherwise
// each column gives up part of what it has above its minimum, in proportion, until the row fits
// (the last pixels go to the first columns). When even the minimums do not fit, the wanted
// widths: the grid scrolls rather than squeezing every column. So the "Operate" column stays in
// view wherever that keeps the texts readable.
// Width beyond the columns' sum goes to the text columns (marked in `text`), in proportion to
// their widths, so that a wide grid shows whole texts instead of a blank edge.
std::vector<int> GrowTextColumns(std::vector<int> widths, const std::vector<bool>& text, int available);

std::vector<int> FitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& minimum,
                                 int available);

// The text a device row shows in a column; "" for check, serial and picture cells.
std::string CellText(const ap_info_stu& record, const ListColumn& column);

} // namespace cpe
