#pragma once

#include "forms/common/device_list_columns.h"
#include "forms/common/page_services.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace cpe {

// One grid row below the header.
struct DeviceRow {
    ap_info_stu record;
    std::vector<std::string> cells; // one per column, UTF-8
    bool ticked = false;
    bool searched = false;   // found by discovery, no stored report yet: offline colour, no link
    int itemData = 0;        // column 1's item data: the status code, kApSearched for searched rows
    bool liveStatus = false; // the status cell holds a live reading written by the page
};

inline constexpr std::array<int, 4> kPageSizes = {15, 30, 50, 100};

// What distinguishes one list page from another besides its columns.
struct ListOptions {
    // Devices that answered discovery but have not reported fill the last page (greyed); the
    // bridge page lists stored devices only.
    bool searchedRows = true;
    // The diagnostic log records the start and end of every list read and fill (bridge page).
    bool logUpdates = false;
};

// The device list page pattern that every list page shares: search text, page size, paging,
// click-to-sort with alternating direction, select-all, the online count, and the grid rows
// (stored rows, then devices that discovery found but whose report is not stored, filling the
// last page). Texts are UTF-8 here and in the store; the link is asked in the console code page.
class DeviceListForm {
public:
    DeviceListForm(IDeviceListStore& store, ISearchedDevices& searched, std::vector<ListColumn> columns,
                   ListOptions options = {});

    // Every refresh goes through here.
    void UpdateListData(int page, bool ascending, int column, const std::string& search);
    // The current page with the direction of the last header click (the 2023 message, the
    // refresh button, the container's and the page's timers).
    void RefreshPage(int page);
    void RefreshCurrentPage() { RefreshPage(currentPage_); }

    void OnSearchTextChanged(const std::string& text);
    void OnPageSizeChanged(int index);
    void OnHeaderClicked(int column);
    void OnCheckClicked(int row); // row index from 0 below the header
    void ClearSearchText() { searchText_.clear(); }

    const std::vector<ListColumn>& columns() const { return columns_; }
    // The text of `field` in a row; "" when the page has no such column.
    const std::string& Text(const DeviceRow& row, DeviceField field) const;
    // Puts `text` into the row's cell of `field` (an accepted rename).
    void SetText(int row, DeviceField field, std::string text);
    const std::vector<DeviceRow>& rows() const { return rows_; }
    // Every row of the list the page shows, not only the shown page: all pages in the shown
    // order with the search applied, then the devices that only answered discovery. Cells as the
    // grid shows them. The store is read as it stands now (the export).
    std::vector<DeviceRow> WholeList() const;
    std::vector<DeviceRow>& rows() { return rows_; }
    int pageSize() const { return kPageSizes[static_cast<std::size_t>(pageSizeIndex_)]; }
    int pageSizeIndex() const { return pageSizeIndex_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    int barPage() const { return barPage_; } // the page the page-number bar shows
    int sortColumn() const { return sortColumn_; }
    bool shownAscending() const { return shownAscending_; } // the header's sort indicator
    bool nextAscending() const { return nextAscending_; }
    bool allSelected() const { return allSelected_; }
    int onlineCount() const { return onlineCount_; }
    const std::string& searchText() const { return searchText_; }
    // "Online device count:%d", translated, with the count.
    std::string OnlineCountText() const;

    // Ticked rows in grid order, optionally only those `eligible` accepts.
    template <typename Pred>
    std::vector<SelectionRecord> TickedRows(Pred eligible) const;
    std::vector<SelectionRecord> TickedRows() const {
        return TickedRows([](const DeviceRow&) { return true; });
    }

    // The outcome of the page's last change, shown under the title (translated; empty: none), and
    // whether every device confirmed it.
    struct Notice {
        std::string text;
        bool confirmed = true;
    };
    void SetNotice(Notice notice) { notice_ = std::move(notice); }
    const Notice& notice() const { return notice_; }

private:
    IDeviceListStore& store_;
    Notice notice_;
    ISearchedDevices& searched_;
    std::vector<ListColumn> columns_;
    ListOptions options_;
    std::vector<DeviceRow> rows_;
    std::string searchText_;
    int pageSizeIndex_ = 1;
    int currentPage_ = 1;
    int pageCount_ = 0;
    int barPage_ = 1;
    int sortColumn_ = 0; // the address column until the first header click
    bool nextAscending_ = true;
    bool shownAscending_ = false;
    bool allSelected_ = false;
    int onlineCount_ = 0;
    int shownPageSize_ = 0;

    std::set<std::string> TickedMacs() const;
    void RestoreTicks(const std::set<std::string>& macs, bool wasAllSelected);
    void UpdateShowList(const std::vector<ap_info_stu>& stored, const std::vector<ap_info_stu>& searched);
    DeviceRow MakeRow(const ap_info_stu& record, int serial, bool searched) const;
};

SelectionRecord MakeSelection(const DeviceRow& row);

template <typename Pred>
std::vector<SelectionRecord> DeviceListForm::TickedRows(Pred eligible) const {
    std::vector<SelectionRecord> queue;
    for (const DeviceRow& row : rows_) {
        if (row.ticked && eligible(row)) {
            queue.push_back(MakeSelection(row));
        }
    }
    return queue;
}

} // namespace cpe
