#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

// A thin layer over the SQLite C API: one connection and its prepared statements. Errors are
// results: every call returns false (or an empty value) and keeps a text in LastError().
namespace cpe {

class SqliteStatement {
public:
    enum class Step { Row, Done, Error };

    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool valid() const { return stmt_ != nullptr; }
    // Parameters count from 1, as in SQL.
    bool BindInt(int index, std::int64_t value);
    bool BindDouble(int index, double value);
    bool BindText(int index, std::string_view value);
    Step Next();
    // Columns count from 0.
    std::int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    int ColumnCount() const;
    bool ColumnIsNull(int column) const;
    // Ready for the next run; bindings are kept until rebound.
    void Reset();
    const std::string& LastError() const { return error_; }
    // SQLite's extended result code of the last failure.
    int LastCode() const { return code_; }

private:
    friend class SqliteDb;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
    int code_ = 0;
    void KeepError(int rc);
};

class SqliteDb {
public:
    SqliteDb() = default;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb();

    // Opens an existing file (never creates one).
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // Runs statements that return no rows.
    bool Execute(std::string_view sql);
    // A prepared statement, or nullptr with LastError() set.
    std::unique_ptr<SqliteStatement> Prepare(std::string_view sql);
    // An SQL function of `args` UTF-8 arguments; `userData` reaches it through
    // sqlite3_user_data. Functions with side effects must not be deterministic.
    using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    bool CreateFunction(const char* name, int args, ScalarFunction function, void* userData = nullptr,
                        bool deterministic = true);
    // Called whenever a transaction (explicit or a failed statement's own) is rolled back.
    void SetRollbackHook(void (*hook)(void*), void* userData);
    // Called for every row inserted, updated or deleted (operation, database, table, rowid).
    // The rowid is SQLite's own 64-bit type, long long.
    void SetUpdateHook(void (*hook)(void*, int, const char*, const char*, long long), void* userData);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    // False in autocommit mode, including after SQLite rolled a transaction back on its own (it
    // may, when the disk is full or a write fails).
    bool InTransaction() const;
    const std::string& LastError() const { return error_; }
    int LastCode() const { return code_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string error_;
    int code_ = 0;
};

// True for the result codes of a database file that cannot be written: a full disk, a failed
// write or a file that became read-only. Such a failure says nothing about the statement.
bool IsStorageFailure(int code);

} // namespace cpe
