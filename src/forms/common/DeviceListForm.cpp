/*
 * Holds one page of the device grid: rows read from the store by sort key, search text, page size
 * and page, optionally followed by the link's searched devices. UpdateListData is the one path
 * that reloads rows. The header, search, page-size and refresh handlers all call it, and it keeps
 * the operator's ticks when the same list is read again. WholeList reads every stored page at the
 * largest page size.
 */
#include "forms/common/DeviceListForm.h"

#include "core/CodePage.h"
#include "lang/language.h"
#include "link/log.h"
#include "store/vocabulary.h"

#include <limits>
#include <set>

namespace cpe {

// Sorting starts on the IP column, or on column 0 when the columns have none.
DeviceListForm::DeviceListForm(IDeviceListStore& store, ISearchedDevices& searched,
                               std::vector<ListColumn> columns, ListOptions options)
    : store_(store), searched_(searched), columns_(std::move(columns)), options_(options),
      sortColumn_(std::max(0, ColumnOf(columns_, DeviceField::Ip))) {}

const std::string& DeviceListForm::Text(const DeviceRow& row, DeviceField field) const {
    // A field without a column reads as an empty string; it is static so the returned reference
    // stays valid.
    static const std::string none;
    const int column = ColumnOf(columns_, field);
    return column < 0 ? none : row.cells[static_cast<std::size_t>(column)];
}

void DeviceListForm::SetText(int row, DeviceField field, std::string text) {
    const int column = ColumnOf(columns_, field);
    if (column >= 0 && row >= 0 && row < static_cast<int>(rows_.size())) {
        rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = std::move(text);
    }
}

void DeviceListForm::UpdateListData(int page, bool ascending, int column, const std::string& search) {
    const int askedPage = page;
    if (options_.logUpdates) {
        LOG_INFO("start UpdateListData(page:%d, sort:%d, col:%d, content:%s)", askedPage, ascending ? 1 : 0,
                 column, search.c_str());
    }
    const int size = pageSize();
    const int key = SortKeyForColumn(columns_, column);
    std::vector<ap_info_stu> stored;
    int pages = 0;
    int online = 0;
    // A failed read shows an empty list rather than partial results.
    if (!store_.GetApInfoList(key, search, size, page, ascending, stored, pages, online)) {
        stored.clear();
        pages = 0;
        online = 0;
    }
    // A page that no longer exists (devices went away) would show an empty grid under a bar
    // that says page 1; read page 1 instead so the two agree.
    if (page > 1 && pages < page) {
        // Example: on page 3 of 3, removed devices leave 2 pages, so page 1 is read again.
        page = 1;
        stored.clear();
        if (!store_.GetApInfoList(key, search, size, page, ascending, stored, pages, online)) {
            stored.clear();
            pages = 0;
            online = 0;
        }
    }
    // A refresh of the list the operator is looking at keeps the ticks; another page, search,
    // sort or page size is a new list.
    const bool sameList = !rows_.empty() && page == currentPage_ && column == sortColumn_ &&
                          ascending == shownAscending_ && search == searchText_ && size == shownPageSize_;
    // Ticks are kept by MAC, so a ticked device keeps its tick even when a refresh moves it to
    // another row.
    const std::set<std::string> ticked = sameList ? TickedMacs() : std::set<std::string>{};
    const bool wasAllSelected = sameList && allSelected_;
    // currentPage_ and shownPageSize_ are set before UpdateShowList, which numbers the rows from
    // them.
    sortColumn_ = column;
    currentPage_ = page;
    searchText_ = search;
    shownPageSize_ = size;

    std::vector<ap_info_stu> searched;
    const int storedCount = static_cast<int>(stored.size());
    // Searched rows fill only the room left on the last stored page, or the first page when the
    // store has none. Example: 20 per page with 15 stored asks the link for at most 5.
    if (options_.searchedRows && storedCount < size && (page == pages || pages == 0)) {
        // The store keeps UTF-8 texts; the link's records hold the console code page.
        searched = searched_.GetSearchedApList(size - storedCount, ConsoleCodePage().FromUtf8(search));
        if (static_cast<int>(searched.size()) > size - storedCount) {
            searched.resize(static_cast<std::size_t>(size - storedCount));
        }
    }
    UpdateShowList(stored, searched);
    // This runs after UpdateShowList, which cleared every tick and select-all.
    RestoreTicks(ticked, wasAllSelected);

    shownAscending_ = ascending;
    pageCount_ = pages;
    // The bar shows page 1 when the store has fewer pages than the page read, as with an empty
    // result of 0 pages.
    barPage_ = pages < page ? 1 : page;
    onlineCount_ = online;
    if (options_.logUpdates) {
        LOG_INFO("end UpdateListData(page:%d, sort:%d, col:%d, content:%s)", askedPage, ascending ? 1 : 0,
                 column, search.c_str());
    }
}

std::set<std::string> DeviceListForm::TickedMacs() const {
    std::set<std::string> macs;
    for (const DeviceRow& row : rows_) {
        if (row.ticked) {
            macs.insert(row.record.mac());
        }
    }
    return macs;
}

void DeviceListForm::RestoreTicks(const std::set<std::string>& macs, bool wasAllSelected) {
    // With nothing ticked, the ticks UpdateShowList cleared stay cleared.
    if (macs.empty()) {
        return;
    }
    bool all = true;
    for (DeviceRow& row : rows_) {
        row.ticked = macs.contains(row.record.mac());
        all = all && row.ticked;
    }
    // Select-all survives only if it was on and every reread row is still ticked, so a new device
    // in the list turns it off.
    allSelected_ = wasAllSelected && all;
}

std::vector<DeviceRow> DeviceListForm::WholeList() const {
    // Reads page by page at the largest page size until an empty or failed read; each read updates
    // the page count that bounds the loop.
    const int size = kPageSizes.back();
    const int key = SortKeyForColumn(columns_, sortColumn_);
    std::vector<DeviceRow> whole;
    int pages = 1;
    int serial = 1;
    for (int page = 1; page <= pages; ++page) {
        std::vector<ap_info_stu> stored;
        int online = 0;
        if (!store_.GetApInfoList(key, searchText_, size, page, shownAscending_, stored, pages, online) ||
            stored.empty()) {
            break;
        }
        for (const ap_info_stu& record : stored) {
            whole.push_back(MakeRow(record, serial++, false));
        }
    }
    if (options_.searchedRows) {
        // The link bounds its own table; this asks for all of it.
        constexpr int kEverySearched = std::numeric_limits<int>::max();
        for (const ap_info_stu& record :
             searched_.GetSearchedApList(kEverySearched, ConsoleCodePage().FromUtf8(searchText_))) {
            whole.push_back(MakeRow(record, serial++, true));
        }
    }
    return whole;
}

void DeviceListForm::RefreshPage(int page) {
    // The shown direction is the inverse of nextAscending_, because OnHeaderClicked flips it after
    // each sort.
    UpdateListData(page, !nextAscending_, sortColumn_, searchText_);
}

void DeviceListForm::OnSearchTextChanged(const std::string& text) {
    UpdateListData(1, !nextAscending_, sortColumn_, text);
}

void DeviceListForm::OnPageSizeChanged(int index) {
    if (index >= 0 && index < static_cast<int>(kPageSizes.size())) {
        pageSizeIndex_ = index;
    }
    UpdateListData(1, !nextAscending_, sortColumn_, searchText_);
}

void DeviceListForm::OnHeaderClicked(int column) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        return;
    }
    const ListColumn& columnDef = columns_[static_cast<std::size_t>(column)];
    if (columnDef.kind == CellKind::Check) {
        // The check column's header toggles every tick without reading the list again.
        allSelected_ = !allSelected_;
        for (DeviceRow& row : rows_) {
            row.ticked = allSelected_;
        }
        return;
    }
    // Clicks on columns without a sort key are ignored.
    if (columnDef.sortKey == kNoSortKey) {
        return;
    }
    UpdateListData(1, nextAscending_, column, searchText_);
    // The flip comes after the read, so the next click on any sortable column sorts the other way.
    nextAscending_ = !nextAscending_;
}

void DeviceListForm::OnCheckClicked(int row) {
    if (row >= 0 && row < static_cast<int>(rows_.size())) {
        rows_[static_cast<std::size_t>(row)].ticked = !rows_[static_cast<std::size_t>(row)].ticked;
    }
}

std::string DeviceListForm::OnlineCountText() const {
    // Example: "Online device count:%d" with 7 online gives "Online device count:7"; a translation
    // without %d gets the number appended.
    std::string text = TranslateText("Online device count:%d");
    const std::size_t at = text.find("%d");
    const std::string number = std::to_string(onlineCount_);
    if (at == std::string::npos) {
        return text + number;
    }
    return text.replace(at, 2, number);
}

void DeviceListForm::UpdateShowList(const std::vector<ap_info_stu>& stored,
                                    const std::vector<ap_info_stu>& searched) {
    if (options_.logUpdates) {
        LOG_INFO("start UpdateShowList");
    }
    // Rows are rebuilt from scratch. Example: page 3 at 20 per page numbers its rows from 41.
    rows_.clear();
    allSelected_ = false;
    // Grid row 1 is the first device row, so numbering continues across pages.
    int serial = (currentPage_ - 1) * pageSize() + 1;
    for (const ap_info_stu& record : stored) {
        rows_.push_back(MakeRow(record, serial++, false));
    }
    for (const ap_info_stu& record : searched) {
        rows_.push_back(MakeRow(record, serial++, true));
    }
    if (options_.logUpdates) {
        LOG_INFO("end UpdateShowList");
    }
}

DeviceRow DeviceListForm::MakeRow(const ap_info_stu& record, int serial, bool searched) const {
    DeviceRow row;
    row.record = record;
    row.searched = searched;
    // Searched rows carry kApSearched; stored rows carry the device's status.
    row.itemData = searched ? kApSearched : record.ap_status();
    row.cells.reserve(columns_.size());
    for (const ListColumn& column : columns_) {
        // The serial column shows the running number; every other column shows its text formatted
        // from the record.
        row.cells.push_back(column.kind == CellKind::Serial ? std::to_string(serial)
                                                            : CellText(record, column));
    }
    return row;
}

SelectionRecord MakeSelection(const DeviceRow& row) {
    // The type code is looked up from the name of the record's type.
    return {row.record.ip(), row.record.mac(), GetApTypeCode(GetApTypeName(row.record.ap_type()))};
}

} // namespace cpe
