/*
 * Mirrors the searched texts of every main.ap_info row in memory and answers list searches and
 * counts from that copy. Temporary triggers call the SQL functions registered in Attach, which
 * route through PutRow and DropRow to Put and Remove. The update hook records the last written
 * rowid, so PutHeartbeatTexts can patch that row's address and up-time, which no trigger watches.
 * A rollback hook marks the copy stale, and Find and Count reload it from the table before
 * answering. Find stores a hit flag in each entry, and Found, also exposed as an SQL function,
 * reads it back afterward.
 */
#include "store/search_index.h"

#include "link/log.h"
#include "store/store_search.h"

#include <cstring>
#include <sqlite3.h>

namespace cpe {
namespace {

constexpr const char* kPutFunction = "cpe_search_put";
constexpr const char* kDropFunction = "cpe_search_drop";
// The put call passes ID, then ap_status, then each searched text, so with 14 searched columns it
// takes 16 arguments.
constexpr int kPutArgs = 2 + store_search::kColumns; // ID, ap_status, the searched texts
// Room for every searched text of a usual device, so an up-time change rewrites in place.
constexpr std::size_t kJoinedReserve = 192;

// Every function and hook registered in Attach gets this SearchIndex as its user data, and the
// cast relies on that.
SearchIndex& IndexOf(sqlite3_context* context) {
    return *static_cast<SearchIndex*>(sqlite3_user_data(context));
}

// Any nonzero ap_status in argv[1] counts as online, and the texts start at argv[2] in
// kSearchedColumns order. The result is NULL because the trigger's SELECT discards it.
void PutRow(sqlite3_context* context, int, sqlite3_value** argv) {
    IndexOf(context).Put(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]) != 0, argv + 2);
    sqlite3_result_null(context);
}

void DropRow(sqlite3_context* context, int, sqlite3_value** argv) {
    IndexOf(context).Remove(sqlite3_value_int64(argv[0]));
    sqlite3_result_null(context);
}

void FoundRow(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_int(context, IndexOf(context).Found(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

// Rows that triggers put or removed inside the rolled-back transaction stay in memory, so the
// whole index is marked for a reload instead of being undone.
void RolledBack(void* index) {
    static_cast<SearchIndex*>(index)->MarkStale();
}

// This fires for every row written, heartbeats included, even when no trigger fires. Only
// main.ap_info rowids are recorded, for PutHeartbeatTexts.
void RowChanged(void* index, int, const char* database, const char* table, long long id) {
    if (std::strcmp(database, "main") == 0 && std::strcmp(table, "ap_info") == 0) {
        static_cast<SearchIndex*>(index)->NoteChangedRow(id);
    }
}

// "<prefix>.ap_status,<prefix>.ap_name,..." for the put call.
std::string PutArguments(const char* prefix) {
    // For prefix "NEW" this gives "NEW.ID,NEW.ap_status,NEW.ap_name,NEW.mac,..." in
    // kSearchedColumns order, which matches Put's argument order.
    std::string args = std::string(prefix) + ".ID," + prefix + ".ap_status";
    for (const char* column : store_search::kSearchedColumns) {
        args += std::string(",") + prefix + "." + column;
    }
    return args;
}

std::vector<std::string> TriggerStatements() {
    // The update trigger drops OLD.ID only when the ID changed, then puts NEW, so a renumbered row
    // leaves no stale entry behind.
    std::string put = std::string("SELECT ") + kPutFunction + "(" + PutArguments("NEW") + ");";
    std::string watched = "ID,ap_status";
    // The watched list leaves out the last kHeartbeatColumns texts (ip, up_time_str). An UPDATE
    // whose SET names only unwatched columns therefore fires no trigger and must be applied
    // through PutHeartbeatTexts.
    for (int i = 0; i < store_search::kColumns - store_search::kHeartbeatColumns; ++i) {
        watched += std::string(",") + store_search::kSearchedColumns[static_cast<std::size_t>(i)];
    }
    // Temporary: they live with this connection and its functions, and the file keeps its schema.
    return {
        "CREATE TEMP TRIGGER IF NOT EXISTS cpe_search_insert AFTER INSERT ON main.ap_info BEGIN " + put +
            " END",
        "CREATE TEMP TRIGGER IF NOT EXISTS cpe_search_update AFTER UPDATE OF " + watched +
            " ON main.ap_info BEGIN SELECT " + kDropFunction + "(OLD.ID) WHERE OLD.ID IS NOT NEW.ID; " + put +
            " END",
        std::string("CREATE TEMP TRIGGER IF NOT EXISTS cpe_search_delete AFTER DELETE ON main.ap_info BEGIN "
                    "SELECT ") +
            kDropFunction + "(OLD.ID); END",
    };
}

} // namespace

bool SearchIndex::Attach(SqliteDb& db) {
    // Marked stale first, so if registration fails, later reads try to reload instead of trusting
    // an empty index.
    stale_ = true;
    // All three functions are registered as not deterministic because they change the index.
    bool ok = db.CreateFunction(kPutFunction, kPutArgs, PutRow, this, false) &&
              db.CreateFunction(kDropFunction, 1, DropRow, this, false) &&
              db.CreateFunction(kFoundFunction, 1, FoundRow, this, false);
    for (const std::string& sql : TriggerStatements()) {
        // The && stops running statements after the first failure, so LastError describes that
        // failure.
        ok = ok && db.Execute(sql);
    }
    if (!ok) {
        LOG_ERROR("%s", db.LastError().c_str());
        return false;
    }
    // Hooks are set only after the functions and triggers exist. Reload then fills the index
    // through the same put function.
    db.SetRollbackHook(RolledBack, this);
    db.SetUpdateHook(RowChanged, this);
    return Reload(db);
}

bool SearchIndex::Reload(SqliteDb& db) {
    // Reload rebuilds from empty: the SELECT calls the put function once per row and discards the
    // results.
    entries_.clear();
    slots_.clear();
    online_ = 0;
    stale_ =
        !db.Execute(std::string("SELECT ") + kPutFunction + "(" + PutArguments("ap_info") + ") FROM ap_info");
    if (stale_) {
        LOG_ERROR("%s", db.LastError().c_str());
    }
    return !stale_;
}

void SearchIndex::Put(std::int64_t id, bool online, sqlite3_value** texts) {
    // A new id gets the next index, entries_.size(), and a fresh entry is appended there. An
    // existing id is rewritten in place.
    auto [slot, added] = slots_.try_emplace(id, entries_.size());
    if (added) {
        entries_.emplace_back().joined.reserve(kJoinedReserve);
    }
    Entry& entry = entries_[slot->second];
    // Only the change in status is applied: an existing online entry put again as offline adds 0 -
    // 1. A new entry starts offline, so it adds 1 only when online.
    online_ += (online ? 1 : 0) - (entry.online ? 1 : 0);
    entry.id = id;
    entry.online = online;
    entry.joined.clear();
    entry.nulls = 0;
    for (int i = 0; i < store_search::kColumns; ++i) {
        // heartbeatAt is taken at text 12, just before the first heartbeat text, so
        // PutHeartbeatTexts can cut the joined string there.
        if (i == store_search::kColumns - store_search::kHeartbeatColumns) {
            entry.heartbeatAt = entry.joined.size();
        }
        if (!store_search::AppendJoinedValue(entry.joined, texts[i])) {
            entry.nulls = static_cast<store_search::NullTexts>(entry.nulls | 1u << i);
        }
    }
    store_search::FinishJoined(entry.joined);
}

void SearchIndex::PutHeartbeatTexts(std::string_view ip, std::string_view upTimeText) {
    // lastChanged_ is the rowid the update hook saw for the statement just run. An id not in the
    // index is ignored.
    auto slot = slots_.find(lastChanged_);
    if (slot == slots_.end()) {
        return;
    }
    Entry& entry = entries_[slot->second];
    // The texts before the address are kept; the two new texts and the padding are then appended
    // again.
    entry.joined.resize(entry.heartbeatAt);
    store_search::AppendJoined(entry.joined, ip);
    store_search::AppendJoined(entry.joined, upTimeText);
    store_search::FinishJoined(entry.joined);
    // With 14 columns and 2 heartbeat columns this is 0b11 shifted left by 12, the address and
    // up-time bits. Both texts are now present, so their NULL bits are cleared.
    constexpr unsigned kHeartbeatBits = ((1u << store_search::kHeartbeatColumns) - 1)
                                        << (store_search::kColumns - store_search::kHeartbeatColumns);
    entry.nulls = static_cast<store_search::NullTexts>(entry.nulls & ~kHeartbeatBits);
}

void SearchIndex::Remove(std::int64_t id) {
    auto slot = slots_.find(id);
    if (slot == slots_.end()) {
        return;
    }
    // Swap-and-pop keeps entries_ dense: the last entry moves into the freed index and its slot is
    // repointed. The slot is erased first, so when the removed entry is itself the last, nothing
    // is repointed.
    std::size_t index = slot->second;
    slots_.erase(slot);
    online_ -= entries_[index].online ? 1 : 0;
    if (index + 1 != entries_.size()) {
        entries_[index] = std::move(entries_.back());
        slots_[entries_[index].id] = index;
    }
    entries_.pop_back();
}

bool SearchIndex::Find(SqliteDb& db, std::string_view pattern, Matches& matches) {
    if (stale_ && !Reload(db)) {
        return false;
    }
    store_search::Pattern like(pattern);
    // Every entry's hit flag is overwritten, so Found reflects only this search.
    matches = Matches{};
    for (Entry& entry : entries_) {
        entry.hit = like.MatchesAny(entry.joined, entry.nulls);
        if (entry.hit) {
            matches.ids.push_back(entry.id);
            matches.online += entry.online ? 1 : 0;
        }
    }
    return true;
}

bool SearchIndex::Count(SqliteDb& db, std::int64_t& rows, std::int64_t& online) {
    if (stale_ && !Reload(db)) {
        return false;
    }
    rows = static_cast<std::int64_t>(entries_.size());
    online = online_;
    return true;
}

// Returns false both for an id not in the index and for one that did not match the last Find.
bool SearchIndex::Found(std::int64_t id) const {
    auto slot = slots_.find(id);
    return slot != slots_.end() && entries_[slot->second].hit;
}

} // namespace cpe
