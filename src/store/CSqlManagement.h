#pragma once

#include "link/ap_info.h"
#include "store/config_otherwl_basic.h"
#include "store/search_index.h"
#include "store/sqlite_db.h"
#include "store/unsaved_reports.h"
#include "store/vocabulary.h" // status codes

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cpe {

// The device store: the scratch database data.mdb in the data folder, deleted and created afresh
// at construction and deleted at destruction. Every operation holds the one lock for its whole
// run, so the link manager's threads and the interface thread may call it at the same time.
// With the connection closed every operation does nothing and returns false, 0 or nothing.
// When data.mdb cannot be written while the console runs (a full disk, a failing write), the
// first failure is logged and told, later ones only counted; the reports that could not be saved
// wait in memory and are written as soon as a write succeeds again.
class CSqlManagement {
public:
    // Told, with the translated text, when the database cannot be opened, and when it cannot be
    // written while running (once per failure, at most every ten minutes). Called on the thread
    // of the failing operation, with the store's lock held: it must not call the store.
    using Notifier = std::function<void(const std::string& message)>;

    explicit CSqlManagement(const std::filesystem::path& folder, Notifier notifier = {});
    ~CSqlManagement();
    CSqlManagement(const CSqlManagement&) = delete;
    CSqlManagement& operator=(const CSqlManagement&) = delete;

    bool IsOpen();
    const std::filesystem::path& path() const { return path_; }
    // Writes that failed since construction, whatever the cause (the agent exports it).
    std::uint64_t writeFailures() const { return writeFailuresTotal_.load(std::memory_order_relaxed); }

    // A statement without rows, tried up to three times.
    bool ExecuteSql(std::string_view sql);

    // Record updates. MAC and address arguments are the console's own texts.
    bool SaveApInfo(const ap_info_stu& record);
    bool UpdateApUpTime(std::string_view mac, std::string_view ip, std::uint32_t upTime);
    struct UpTime {
        std::string_view mac;
        std::string_view ip;
        std::uint32_t upTime = 0;
    };
    // Heartbeats of a whole batch, inside the up-time transaction (see upTimeTransaction_).
    void UpdateApUpTimes(std::span<const UpTime> updates);
    bool SetApStatus(std::string_view mac, int status);
    bool MarkApUpgrading(std::string_view mac);    // 6 -> 7 only
    bool ResetApUpgradeFail(std::string_view mac); // 9 -> 1 only
    bool IsApWaitingUpgrade(std::string_view mac);
    int GetApStatus(std::string_view mac); // 0 when unknown
    bool DeleteApInfo(std::string_view mac);
    bool ClearOtherApInfo();
    // One survey answer: count, id, entries and the 44-byte entries.
    void SaveOtherApInfo(std::span<const std::uint8_t> answer);
    bool IsApBridged(std::string_view apMac);
    // The peer's MAC text into `peer`; `peer` is untouched when there is none.
    bool GetBridgePeerMac(std::string_view mac, std::string& peer);

    // List queries. Sort keys 0..13 (device) and 0..4 (surveyed access point); ties keep the
    // order in which the devices were first stored, reversed when descending.
    bool GetApInfoList(int sortKey, std::string_view search, int pageSize, int page, bool ascending,
                       std::vector<ap_info_stu>& list, int& pageCount, int& onlineCount);
    bool GetApInfo(std::string_view mac, ap_info_stu& record);
    bool GetAllApIp(std::vector<std::string>& ips);
    bool GetAllApMac(std::vector<std::string>& macs);
    bool GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending);
    bool GetOtherApInfo(std::string_view mac, config_otherwl_basic& record);

private:
    // Tests read the file through the store's own connection (it holds the file exclusively).
    friend class CSqlManagementPeer;

    // The lock for one operation; statements the operation used are reset when it ends, so no
    // read stays open between operations. A writing operation first commits the up-times that
    // are still waiting in their transaction, so that transaction never holds anything else.
    class Operation {
    public:
        enum class Kind { kRead, kWrite };
        explicit Operation(CSqlManagement& store, Kind kind = Kind::kRead);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        CSqlManagement& store_;
        std::lock_guard<std::mutex> guard_;
    };

    std::filesystem::path path_;
    std::mutex lock_;
    SearchIndex index_; // outlives the connection whose triggers call it
    SqliteDb db_;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
    std::vector<SqliteStatement*> used_;
    Notifier notifier_;
    bool starting_ = true; // a failure to create the file is told as one that cannot open
    // While data.mdb cannot be written.
    bool writeFailing_ = false;
    bool flushing_ = false;
    int failedWrites_ = 0; // while failing, for the log line when writes work again
    std::atomic<std::uint64_t> writeFailuresTotal_{0};
    std::chrono::steady_clock::time_point nextFlush_{};
    std::chrono::steady_clock::time_point nextNotice_{};
    UnsavedReports unsaved_;

    // With the lock held: a write failed with `code` (logged and told as above when the file
    // cannot be written, logged as it is otherwise), or a write succeeded. `grew`: the write may
    // have needed new room in the file, so the waiting reports are tried at once.
    void NoteWriteFailed(int code, const std::string& error);
    void NoteWriteDone(bool grew);
    bool WriteReport(const ap_info_stu& record);
    // Runs a statement without rows; a failure goes through NoteWriteFailed.
    bool StepWrite(SqliteStatement& statement);
    bool FlushUnsaved();
    // Heartbeat up-times are written inside one transaction that stays open for a few seconds:
    // the rows of every device change each second, and writing their pages to the file (and
    // journalling them) per batch cost more than the row updates themselves. The connection is
    // the only one and every read goes through it, so reads see the rows as they are.
    bool upTimeTransaction_ = false;
    std::chrono::steady_clock::time_point upTimeTransactionSince_;
    std::size_t upTimeTransactionRows_ = 0;

    bool CreateDatabase();
    bool ExecuteWithAttempts(std::string_view sql);
    // With the lock held and the connection open.
    bool WriteUpTime(std::string_view mac, const std::string& ipText, std::uint32_t upTime,
                     const std::string& upTimeText);
    bool OpenConnection(); // with the lock held
    // With the lock held and the connection open.
    void BeginUpTimeTransaction();
    void EndUpTimeTransaction();                 // with the lock held
    void CommitUpTimesWhenDue(std::size_t rows); // with the lock held; `rows` just written
    // The cached statement for `sql`, reset and ready to bind; nullptr when it does not prepare.
    // Call with the lock held and the connection open.
    SqliteStatement* Statement(const std::string& sql);
    struct ListPage;
    bool ReadPageByOffset(const std::string& column, bool ascending, int pageSize, std::int64_t first,
                          ListPage& page);
    bool ReadPageOfMatches(const std::string& column, const std::string& pattern, bool ascending,
                           int pageSize, std::int64_t first, ListPage& page);
    bool ReadMatchIds(const std::string& column, const SearchIndex::Matches& matches, bool ascending,
                      int pageSize, std::int64_t first, std::vector<std::int64_t>& ids);
    bool SaveOtherApEntry(int packetCount, int packetId, int icount, const std::uint8_t* entry);
};

} // namespace cpe
