#pragma once

#include "store/sqlite_db.h"
#include "store/store_search.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_value;

// The searched texts of every ap_info row, held in memory beside SQLite so that a list search
// scans a few compact strings instead of decoding 14 columns of every row. Temporary triggers on
// the connection keep it in step with every write, whoever makes it, except a write of nothing but
// the address and up-time: that is every heartbeat, so the store applies it itself (a trigger
// would cost each heartbeat more than the update). A rollback marks the index stale and the next
// read reloads it from the table. Used only under the store's lock.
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

    // A write of only the address and up-time of the row last changed (by the statement just
    // run); no trigger sees it.
    void PutHeartbeatTexts(std::string_view ip, std::string_view upTimeText);

    // Trigger side, public for the SQL functions and hooks.
    void Put(std::int64_t id, bool online, sqlite3_value** texts);
    void Remove(std::int64_t id);
    void MarkStale() { stale_ = true; }
    void NoteChangedRow(std::int64_t id) { lastChanged_ = id; }

private:
    struct Entry {
        std::int64_t id = 0;
        bool online = false;
        bool hit = false; // by the last Find
        store_search::NullTexts nulls = 0;
        std::size_t heartbeatAt = 0; // where the address and up-time begin in `joined`
        std::string joined;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::int64_t, std::size_t> slots_; // id -> index in entries_
    std::vector<std::uint64_t> found_;                    // bit per id, from the last Find
    std::int64_t online_ = 0;
    std::int64_t lastChanged_ = 0;
    bool stale_ = true;

    bool Reload(SqliteDb& db);
};

} // namespace cpe
