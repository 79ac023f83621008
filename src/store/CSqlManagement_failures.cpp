// What the store does while data.mdb cannot be written.
#include "lang/language.h"
#include "link/log.h"
#include "store/CSqlManagement.h"
#include "store/store_rows.h"

namespace cpe {
namespace {

// A full disk stays full for a while: the operator is told again only after this long.
constexpr auto kNoticeInterval = std::chrono::minutes(10);
// While the disk is full, the waiting reports are tried at most this often on the back of
// in-place writes (heartbeats), which succeed without new room in the file.
constexpr auto kFlushInterval = std::chrono::seconds(1);

constexpr const char* kCannotWrite =
    CPE_TR("The device database cannot be written (is the disk full?). The device list may be incomplete.");
constexpr const char* kReportsLost =
    CPE_TR("Device reports were lost while the device database could not be written. Search again.");

} // namespace

void CSqlManagement::NoteWriteFailed(int code, const std::string& error) {
    writeFailuresTotal_.fetch_add(1, std::memory_order_relaxed);
    if (!IsStorageFailure(code)) {
        LOG_ERROR("%s", error.c_str());
        return;
    }
    // Triggers may have run for a statement SQLite then undid.
    index_.MarkStale();
    ++failedWrites_;
    if (writeFailing_) {
        return;
    }
    writeFailing_ = true;
    LOG_ERROR("the device store cannot write data.mdb at %s: %s; device reports wait in memory until it can",
              path_.c_str(), error.c_str());
    const auto now = std::chrono::steady_clock::now();
    if (notifier_ && !starting_ && now >= nextNotice_) {
        nextNotice_ = now + kNoticeInterval;
        notifier_(TranslateText(kCannotWrite));
    }
}

void CSqlManagement::NoteWriteDone(bool grew) {
    if (!writeFailing_ || flushing_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!unsaved_.empty()) {
        if (!grew && now < nextFlush_) {
            return;
        }
        nextFlush_ = now + kFlushInterval;
        flushing_ = true;
        const bool flushed = FlushUnsaved();
        flushing_ = false;
        if (!flushed) {
            return;
        }
    }
    writeFailing_ = false;
    LOG_INFO("data.mdb can be written again; %d writes failed meanwhile", failedWrites_);
    failedWrites_ = 0;
    if (const int dropped = unsaved_.TakeDropped(); dropped > 0) {
        LOG_ERROR("%d device reports were dropped while data.mdb could not be written", dropped);
        if (notifier_) {
            notifier_(TranslateText(kReportsLost));
        }
    }
}

bool CSqlManagement::WriteReport(const ap_info_stu& record) {
    SqliteStatement* s = Statement(store_rows::ApInfoUpsertSql());
    if (!s || !store_rows::BindAll(*s, store_rows::ApInfoRowValues(record))) {
        return false;
    }
    if (s->Next() == SqliteStatement::Step::Error) {
        NoteWriteFailed(s->LastCode(), s->LastError());
        return false;
    }
    s->Reset();
    return true;
}

bool CSqlManagement::FlushUnsaved() {
    for (const ap_info_stu& record : unsaved_.InOrder()) {
        if (!WriteReport(record)) {
            return false;
        }
        unsaved_.Forget(record.mac());
    }
    return true;
}

} // namespace cpe
