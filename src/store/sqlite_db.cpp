/*
 * Wraps one SQLite connection and the statements prepared on it. SqliteDb opens an existing file,
 * runs plain SQL, registers functions and hooks, and hands out prepared statements as owned
 * SqliteStatement objects. Each statement then binds, steps and reads columns on its own. Failures
 * are kept as a text and an extended result code in whichever object made the call, so a caller
 * reads LastError from the connection or from the statement.
 */
#include "store/sqlite_db.h"

#include <mutex>
#include <sqlite3.h>
#include <type_traits>

namespace cpe {

SqliteStatement::~SqliteStatement() {
    // Finalizing a null statement does nothing. A connection closed earlier with sqlite3_close_v2
    // is freed once its last statement is finalized here.
    sqlite3_finalize(stmt_);
}

void SqliteStatement::KeepError(int rc) {
    // The extended code comes from the connection when a statement exists; otherwise the raw rc is
    // kept. The text reads "Query = <sql>\nSQLite error <rc>: <message>".
    sqlite3* db = stmt_ ? sqlite3_db_handle(stmt_) : nullptr;
    code_ = db ? sqlite3_extended_errcode(db) : rc;
    error_ = "Query = ";
    error_ += stmt_ ? sqlite3_sql(stmt_) : "";
    error_ += "\nSQLite error ";
    error_ += std::to_string(rc);
    error_ += ": ";
    error_ += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool SqliteStatement::BindInt(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) {
        KeepError(rc);
    }
    return rc == SQLITE_OK;
}

bool SqliteStatement::BindDouble(int index, double value) {
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) {
        KeepError(rc);
    }
    return rc == SQLITE_OK;
}

bool SqliteStatement::BindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` need not outlive the call. The
    // explicit size means it need not end in a NUL.
    int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        KeepError(rc);
    }
    return rc == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::Next() {
    // Any other result, such as a busy or constraint error, becomes Error and its text is kept.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return Step::Row;
    }
    if (rc == SQLITE_DONE) {
        return Step::Done;
    }
    KeepError(rc);
    return Step::Error;
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string SqliteStatement::ColumnText(int column) const {
    // column_text is read before column_bytes so that the byte count belongs to the UTF-8 text
    // just produced. A NULL column gives an empty string.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

bool SqliteStatement::ColumnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
}

SqliteDb::~SqliteDb() {
    Close();
}

bool SqliteDb::Open(const std::filesystem::path& path) {
    // Every allocation of SQLite takes a global lock to keep memory statistics nobody reads; off
    // before the library starts (a later call is refused by SQLite and changes nothing).
    static std::once_flag quiet;
    // call_once attempts the setting once per process, however many connections are opened.
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // An open connection is closed first, so calling Open on an open object replaces the
    // connection.
    Close();
    path_ = path.string();
    // One connection guarded by the store's own lock: SQLite's connection mutex is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        code_ = rc;
        error_ = "Connection String = " + path_ + "\nSQLite error " + std::to_string(rc) + ": " +
                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // sqlite3_open_v2 may return a handle even on failure, and that handle must still be
        // closed. Closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

bool SqliteDb::InTransaction() const {
    // A closed connection never counts as in a transaction.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

void SqliteDb::Close() {
    if (db_) {
        // Statements are owned by their callers; close_v2 defers until they are finalized.
        sqlite3_close_v2(db_);
        // Cleared so that a second Close, or the destructor after Close, does nothing.
        db_ = nullptr;
    }
}

bool SqliteDb::Execute(std::string_view sql) {
    if (!db_) {
        code_ = SQLITE_MISUSE;
        error_ = "Connection String = " + path_ + "\nconnection is closed";
        return false;
    }
    char* message = nullptr;
    // Copied into a std::string because sqlite3_exec needs NUL-terminated SQL. It runs each
    // statement in the text in turn and stops at the first failure.
    std::string text(sql);
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        code_ = sqlite3_extended_errcode(db_);
        error_ = "Query = " + text + "\nSQLite error " + std::to_string(rc) + ": " +
                 (message ? message : sqlite3_errstr(rc));
        // SQLite allocates the message, so it must be freed with sqlite3_free.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDb::CreateFunction(const char* name, int args, ScalarFunction function, void* userData,
                              bool deterministic) {
    int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // On a closed connection the call is skipped and SQLITE_MISUSE is reported.
    int rc = db_ ? sqlite3_create_function_v2(db_, name, args, flags, userData, function, nullptr, nullptr,
                                              nullptr)
                 : SQLITE_MISUSE;
    if (rc != SQLITE_OK) {
        error_ = std::string("cannot create function ") + name + ": " + sqlite3_errstr(rc);
    }
    return rc == SQLITE_OK;
}

void SqliteDb::SetRollbackHook(void (*hook)(void*), void* userData) {
    if (db_) {
        sqlite3_rollback_hook(db_, hook, userData);
    }
}

void SqliteDb::SetUpdateHook(void (*hook)(void*, int, const char*, const char*, long long), void* userData) {
    // This lets the header spell the hook's rowid type as long long without including sqlite3.h.
    static_assert(std::is_same_v<sqlite3_int64, long long>);
    if (db_) {
        sqlite3_update_hook(db_, hook, userData);
    }
}

int SqliteDb::Changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

std::unique_ptr<SqliteStatement> SqliteDb::Prepare(std::string_view sql) {
    if (!db_) {
        code_ = SQLITE_MISUSE;
        error_ = "Connection String = " + path_ + "\nconnection is closed";
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused. The explicit
    // size lets a string_view without a NUL be prepared.
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    // Text with no statement in it, such as an empty string or only a comment, prepares without
    // error but yields no statement. That case is treated as a failure too.
    if (rc != SQLITE_OK || !stmt) {
        error_ = "Query = " + std::string(sql) + "\nSQLite error " + std::to_string(rc) + ": " +
                 sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    auto statement = std::make_unique<SqliteStatement>();
    statement->stmt_ = stmt;
    return statement;
}

} // namespace cpe

namespace cpe {

bool IsStorageFailure(int code) {
    // Masking keeps the primary code of an extended one, so every extended I/O error counts as
    // SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

} // namespace cpe
