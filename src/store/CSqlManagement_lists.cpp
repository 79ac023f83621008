// List queries: device pages, single devices, all addresses and MACs, surveyed access points.
#include "link/log.h"
#include "store/CSqlManagement.h"
#include "store/store_rows.h"
#include "store/store_schema.h"

#include <algorithm>

namespace cpe {
namespace {

// A search with at most one match in this share of the rows sorts just its matches, found by ID;
// with more, the sorted table is walked and each row tested against the matches.
constexpr std::size_t kNarrowShare = 16;

// Rows with equal sort values keep the order in which they were first stored (ID), reversed
// with the direction, so that a descending list is the ascending one backwards.
std::string OrderBy(const std::string& column, const char* table, bool ascending) {
    const char* direction = ascending ? " ASC" : " DESC";
    return std::string(" ORDER BY ") + column + direction + "," + table + "ID" + direction;
}

// Where a page lies in the sorted list: a page past the middle is read from the other end, in
// the reverse order, so that no read skips more than half the list.
struct PageWindow {
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    bool reversed = false;

    PageWindow(std::int64_t rows, std::int64_t first, int pageSize) {
        std::int64_t end = std::min(rows, first + pageSize);
        limit = end - first;
        reversed = first > rows - end;
        offset = reversed ? rows - end : first;
    }
};

std::string IdArray(const std::vector<std::int64_t>& ids) {
    std::string json = "[";
    for (std::int64_t id : ids) {
        json += std::to_string(id);
        json += ',';
    }
    if (json.size() > 1) {
        json.pop_back();
    }
    return json + "]";
}

} // namespace

// One list page and the counts over all matching rows.
struct CSqlManagement::ListPage {
    std::int64_t rows = 0;
    std::int64_t online = 0;
    std::vector<ap_info_stu> records;
};

bool CSqlManagement::GetApInfoList(int sortKey, std::string_view search, int pageSize, int page,
                                   bool ascending, std::vector<ap_info_stu>& list, int& pageCount,
                                   int& onlineCount) {
    std::string column = store_schema::ApInfoSortColumn(sortKey);
    if (column.empty() || pageSize <= 0) {
        LOG_ERROR("no device list for sort key %d and page size %d", sortKey, pageSize);
        return false;
    }
    // Page p holds the matching rows (p-1)*size .. p*size-1 of the sorted list; p < 1 holds none.
    std::int64_t first = page >= 1 ? (static_cast<std::int64_t>(page) - 1) * pageSize : -1;
    ListPage result;
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    bool ok = search.empty() ? ReadPageByOffset(column, ascending, pageSize, first, result)
                             : ReadPageOfMatches(column, "%" + std::string(search) + "%", ascending, pageSize,
                                                 first, result);
    if (!ok) {
        return false;
    }
    pageCount = static_cast<int>(result.rows / pageSize + (result.rows % pageSize != 0 ? 1 : 0));
    onlineCount += static_cast<int>(result.online);
    list.insert(list.end(), result.records.begin(), result.records.end());
    return true;
}

// Every row matches: the search index keeps both counts, the page comes from LIMIT/OFFSET (the
// address and name orders walk their indexes).
bool CSqlManagement::ReadPageByOffset(const std::string& column, bool ascending, int pageSize,
                                      std::int64_t first, ListPage& page) {
    if (!index_.Count(db_, page.rows, page.online)) {
        return false;
    }
    if (first < 0 || first >= page.rows) {
        return true;
    }
    PageWindow window(page.rows, first, pageSize);
    SqliteStatement* s =
        Statement("SELECT " + store_rows::ApInfoReadColumns() + " FROM ap_info" +
                  OrderBy(column, "ap_info.", ascending != window.reversed) + " LIMIT ?1 OFFSET ?2");
    if (!s || !s->BindInt(1, window.limit) || !s->BindInt(2, window.offset)) {
        return false;
    }
    SqliteStatement::Step step;
    while ((step = s->Next()) == SqliteStatement::Step::Row) {
        store_rows::ReadApInfoRow(*s, page.records.emplace_back());
    }
    if (step == SqliteStatement::Step::Error) {
        LOG_ERROR("%s", s->LastError().c_str());
        return false;
    }
    if (window.reversed) {
        std::reverse(page.records.begin(), page.records.end());
    }
    return true;
}

// A search: the search index yields the matches and both counts; SQLite orders them (its
// collations decide, as for an unsearched page) and only the rows of the page are read in full.
bool CSqlManagement::ReadPageOfMatches(const std::string& column, const std::string& pattern, bool ascending,
                                       int pageSize, std::int64_t first, ListPage& page) {
    SearchIndex::Matches matches;
    if (!index_.Find(db_, pattern, matches)) {
        return false;
    }
    page.rows = static_cast<std::int64_t>(matches.ids.size());
    page.online = matches.online;
    if (first < 0 || first >= page.rows) {
        return true;
    }
    std::vector<std::int64_t> ids;
    if (!ReadMatchIds(column, matches, ascending, pageSize, first, ids)) {
        return false;
    }
    SqliteStatement* row =
        Statement("SELECT " + store_rows::ApInfoReadColumns() + " FROM ap_info WHERE ID=?1");
    for (std::int64_t id : ids) {
        if (!row || !row->BindInt(1, id) || row->Next() != SqliteStatement::Step::Row) {
            return false;
        }
        store_rows::ReadApInfoRow(*row, page.records.emplace_back());
        row->Reset();
    }
    return true;
}

// The IDs of the page's rows, in list order.
bool CSqlManagement::ReadMatchIds(const std::string& column, const SearchIndex::Matches& matches,
                                  bool ascending, int pageSize, std::int64_t first,
                                  std::vector<std::int64_t>& ids) {
    PageWindow window(static_cast<std::int64_t>(matches.ids.size()), first, pageSize);
    std::string order = OrderBy(column, "ap_info.", ascending != window.reversed);
    bool narrow = matches.ids.size() * kNarrowShare <= index_.size();
    SqliteStatement* s =
        narrow ? Statement("SELECT ID FROM ap_info WHERE ID IN (SELECT value FROM json_each(?3))" + order +
                           " LIMIT ?1 OFFSET ?2")
               : Statement(std::string("SELECT ID FROM ap_info WHERE ") + SearchIndex::kFoundFunction +
                           "(ID)" + order + " LIMIT ?1 OFFSET ?2");
    if (!s || !s->BindInt(1, window.limit) || !s->BindInt(2, window.offset) ||
        (narrow && !s->BindText(3, IdArray(matches.ids)))) {
        return false;
    }
    SqliteStatement::Step step;
    while ((step = s->Next()) == SqliteStatement::Step::Row) {
        ids.push_back(s->ColumnInt(0));
    }
    if (step == SqliteStatement::Step::Error) {
        LOG_ERROR("%s", s->LastError().c_str());
        return false;
    }
    if (window.reversed) {
        std::reverse(ids.begin(), ids.end());
    }
    return true;
}

bool CSqlManagement::GetApInfo(std::string_view mac, ap_info_stu& record) {
    // No MAC: the first device stored.
    std::string sql = "SELECT " + store_rows::ApInfoReadColumns() + " FROM ap_info" +
                      (mac.empty() ? " ORDER BY ID LIMIT 1" : " WHERE mac=?1");
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement(sql);
    if (!s || (!mac.empty() && !s->BindText(1, mac))) {
        return false;
    }
    SqliteStatement::Step step = s->Next();
    if (step == SqliteStatement::Step::Error) {
        return false;
    }
    record = ap_info_stu{};
    if (step == SqliteStatement::Step::Row) {
        store_rows::ReadApInfoRow(*s, record);
    }
    return true;
}

namespace {

bool ReadTexts(SqliteStatement* s, std::vector<std::string>& texts) {
    if (!s) {
        return false;
    }
    std::vector<std::string> read;
    SqliteStatement::Step step;
    while ((step = s->Next()) == SqliteStatement::Step::Row) {
        read.push_back(s->ColumnText(0));
    }
    if (step == SqliteStatement::Step::Error) {
        return false;
    }
    texts.insert(texts.end(), read.begin(), read.end());
    return true;
}

} // namespace

bool CSqlManagement::GetAllApIp(std::vector<std::string>& ips) {
    Operation op(*this);
    return db_.IsOpen() && ReadTexts(Statement("SELECT ip FROM ap_info ORDER BY ID"), ips);
}

bool CSqlManagement::GetAllApMac(std::vector<std::string>& macs) {
    Operation op(*this);
    return db_.IsOpen() && ReadTexts(Statement("SELECT mac FROM ap_info ORDER BY ID"), macs);
}

bool CSqlManagement::GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending) {
    std::string column = store_schema::OtherApSortColumn(sortKey);
    if (column.empty()) {
        LOG_ERROR("no access point list for sort key %d", sortKey);
        return false;
    }
    std::string sql =
        "SELECT " + store_rows::OtherApReadColumns() + " FROM ap_other_info" + OrderBy(column, "", ascending);
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement(sql);
    if (!s) {
        return false;
    }
    std::vector<config_otherwl_basic> read;
    SqliteStatement::Step step;
    while ((step = s->Next()) == SqliteStatement::Step::Row) {
        store_rows::ReadOtherApRow(*s, read.emplace_back());
    }
    if (step == SqliteStatement::Step::Error) {
        return false;
    }
    list.insert(list.end(), read.begin(), read.end());
    return true;
}

bool CSqlManagement::GetOtherApInfo(std::string_view mac, config_otherwl_basic& record) {
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s =
        Statement("SELECT " + store_rows::OtherApReadColumns() + " FROM ap_other_info WHERE mac=?1");
    if (!s || !s->BindText(1, mac)) {
        return false;
    }
    SqliteStatement::Step step = s->Next();
    if (step == SqliteStatement::Step::Error) {
        return false;
    }
    record = config_otherwl_basic{};
    if (step == SqliteStatement::Step::Row) {
        store_rows::ReadOtherApRow(*s, record);
    }
    return true;
}

} // namespace cpe
