#include "store/CSqlManagement.h"

#include "lang/language.h"
#include "link/log.h"
#include "store/store_schema.h"
#include "store/store_search.h"

#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace cpe {
namespace {

constexpr const char* kDatabaseName = "data.mdb";
constexpr int kExecuteAttempts = 3;
// How long heartbeat up-times may wait in their transaction before it is committed, and how many
// rows it may rewrite: the journal keeps a copy of every page the transaction touched, in memory,
// so a large fleet commits by count first (10,000 rows touch at most that many 4 KiB pages).
constexpr std::chrono::seconds kUpTimeCommitEvery{5};
constexpr std::size_t kUpTimeCommitRows = 10000;
// A scratch database for one process, deleted at exit: durability buys nothing, and with one
// connection an exclusive lock spares the file locking of every statement.
constexpr const char* kScratchPragmas =
    "PRAGMA synchronous=OFF;PRAGMA journal_mode=MEMORY;PRAGMA temp_store=MEMORY;"
    "PRAGMA locking_mode=EXCLUSIVE;PRAGMA cache_size=-65536;"
    "PRAGMA mmap_size=268435456";

// The database file and whatever SQLite may have left beside it after a crash (a hot journal
// left next to a fresh file would be rolled back into it).
void RemoveDatabaseFiles(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix, ec);
    }
}

} // namespace

CSqlManagement::CSqlManagement(const std::filesystem::path& folder, Notifier notifier)
    : path_(folder / kDatabaseName), notifier_(std::move(notifier)) {
    RemoveDatabaseFiles(path_);
    CreateDatabase();
    bool opened = false;
    {
        Operation op(*this);
        // Without its search index the store cannot answer searches: treat it as not opened.
        opened = OpenConnection() && index_.Attach(db_);
        if (!opened) {
            LOG_ERROR("%s", db_.LastError().c_str());
            db_.Close();
        }
        starting_ = false;
        writeFailing_ = false;
        failedWrites_ = 0;
    }
    if (!opened) {
        std::string message = TranslateText("Failed to open database, unable to get data.");
        if (notifier_) {
            notifier_(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
}

CSqlManagement::~CSqlManagement() {
    {
        Operation op(*this);
        statements_.clear();
        db_.Close();
    }
    RemoveDatabaseFiles(path_);
}

bool CSqlManagement::CreateDatabase() {
    std::error_code ec;
    if (std::filesystem::exists(path_, ec) || ec) {
        return false; // could not be deleted: used as it is
    }
    // The file holds wireless keys: only its owner may read it.
    int fd = ::open(path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        LOG_ERROR("cannot create %s", path_.c_str());
        return false;
    }
    ::close(fd);
    {
        Operation op(*this);
        if (!OpenConnection()) {
            LOG_ERROR("%s", db_.LastError().c_str());
            db_.Close();
            return false;
        }
    }
    // A failing statement does not stop the ones after it.
    for (const std::string& sql : store_schema::SchemaStatements()) {
        ExecuteWithAttempts(sql);
    }
    Operation op(*this);
    db_.Close();
    return true;
}

bool CSqlManagement::OpenConnection() {
    return db_.Open(path_) && db_.Execute(kScratchPragmas) && store_search::Register(db_);
}

bool CSqlManagement::IsOpen() {
    Operation op(*this);
    return db_.IsOpen();
}

bool CSqlManagement::ExecuteSql(std::string_view sql) {
    bool ok = ExecuteWithAttempts(sql);
    // Any statement may have rewritten only addresses and up-times, which no trigger reports, or
    // failed half-way through several rows: the search index reloads before its next use.
    Operation op(*this);
    index_.MarkStale();
    return ok;
}

bool CSqlManagement::ExecuteWithAttempts(std::string_view sql) {
    for (int attempt = 0; attempt < kExecuteAttempts; ++attempt) {
        Operation op(*this, Operation::Kind::kWrite);
        if (!db_.IsOpen()) {
            continue;
        }
        if (db_.Execute(sql)) {
            return true;
        }
        NoteWriteFailed(db_.LastCode(), db_.LastError());
    }
    return false;
}

SqliteStatement* CSqlManagement::Statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        std::unique_ptr<SqliteStatement> statement = db_.Prepare(sql);
        if (!statement) {
            LOG_ERROR("%s", db_.LastError().c_str());
            return nullptr;
        }
        it = statements_.emplace(sql, std::move(statement)).first;
    }
    it->second->Reset();
    used_.push_back(it->second.get());
    return it->second.get();
}

CSqlManagement::Operation::Operation(CSqlManagement& store, Kind kind) : store_(store), guard_(store.lock_) {
    if (kind == Kind::kWrite) {
        store_.EndUpTimeTransaction();
    }
}

void CSqlManagement::BeginUpTimeTransaction() {
    if (upTimeTransaction_ && db_.InTransaction()) {
        return;
    }
    upTimeTransaction_ = !db_.InTransaction() && db_.Execute("BEGIN");
    upTimeTransactionSince_ = std::chrono::steady_clock::now();
    upTimeTransactionRows_ = 0;
}

void CSqlManagement::EndUpTimeTransaction() {
    if (!upTimeTransaction_) {
        return;
    }
    upTimeTransaction_ = false;
    // After a failed statement SQLite may have rolled the transaction back itself; the search
    // index has been told through its rollback hook then.
    if (!db_.IsOpen() || !db_.InTransaction()) {
        return;
    }
    if (!db_.Execute("COMMIT")) {
        NoteWriteFailed(db_.LastCode(), db_.LastError());
        if (db_.InTransaction()) {
            db_.Execute("ROLLBACK");
        }
    }
}

void CSqlManagement::CommitUpTimesWhenDue(std::size_t rows) {
    upTimeTransactionRows_ += rows;
    if (upTimeTransaction_ &&
        (upTimeTransactionRows_ >= kUpTimeCommitRows ||
         std::chrono::steady_clock::now() - upTimeTransactionSince_ >= kUpTimeCommitEvery)) {
        EndUpTimeTransaction();
    }
}

CSqlManagement::Operation::~Operation() {
    for (SqliteStatement* statement : store_.used_) {
        statement->Reset();
    }
    store_.used_.clear();
}

} // namespace cpe
