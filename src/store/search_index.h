#pragma once

#include "store/sqlite_db.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_value;

// The searched texts of every ap_info row, held in memory beside SQLite so that a list search
// scans a few compact strings instead of decoding 14 columns of every row. Temporary triggers on
// the connection keep it in step with every write, whoever makes it; a rollback marks it stale
// and the next search reloads it from the table. Used only under the store's lock.
namespace cpe {

class SearchIndex {
public:
    struct Matches {
        std::vector<std::int64_t> ids; // in no particular order
        std::int64_t online = 0;       // matches whose ap_status is not 0
    };

    SearchIndex() = default;
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Registers the index's functions and triggers on a freshly opened connection and loads the
    // rows already stored.
    bool Attach(SqliteDb& db);
    // The rows LIKE `pattern`; reloads first when stale. False when a reload fails.
    bool Find(SqliteDb& db, std::string_view pattern, Matches& matches);
    // Rows and online rows (ap_status not 0) of the whole table; reloads first when stale.
    bool Count(SqliteDb& db, std::int64_t& rows, std::int64_t& online);
    // After Find: whether row `id` matched. Also the SQL function kFoundFunction(ID).
    bool Found(std::int64_t id) const;
    std::size_t size() const { return entries_.size(); }

    static constexpr const char* kFoundFunction = "cpe_search_found";

    // Trigger side, public for the SQL functions.
    void Put(std::int64_t id, bool online, sqlite3_value** texts);
    void Remove(std::int64_t id);
    void MarkStale() { stale_ = true; }

private:
    struct Entry {
        std::int64_t id = 0;
        bool online = false;
        bool hit = false; // by the last Find
        std::string joined;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::int64_t, std::size_t> slots_; // id -> index in entries_
    std::vector<std::uint64_t> found_;                    // bit per id, from the last Find
    std::int64_t online_ = 0;
    bool stale_ = true;

    bool Reload(SqliteDb& db);
};

} // namespace cpe
