// Record updates and the per-device queries of the device life cycle.
#include "core/CodePage.h"
#include "link/log.h"
#include "store/CSqlManagement.h"
#include "store/store_rows.h"
#include "store/store_schema.h"
#include "store/vocabulary.h"

namespace cpe {
namespace {

// The work_mode value that the bridge queries treat as a station; in GetBridgePeerMac every other
// mode counts as the access-point side.
constexpr int kStation = 2;
constexpr const char* kZeroMac = "00:00:00:00:00:00";
// A survey answer opens with three bytes (packet count, packet ID, announced entry count),
// followed by entries of kSurveyEntrySize bytes each.
constexpr std::size_t kSurveyHeader = 3;

// A device that never reported a MAC (all zeros) is bridged to nothing.
bool IsLinkMac(const std::string& mac) {
    return !mac.empty() && mac != kZeroMac;
}

} // namespace

// The row values are built before the write lock is taken. If the write fails with a storage
// failure, the record is handed to unsaved_; any other error code loses it. If it succeeds, any
// report kept for the same MAC is dropped.
bool CSqlManagement::SaveApInfo(const ap_info_stu& record) {
    std::vector<store_rows::SqlValue> values = store_rows::ApInfoRowValues(record);
    Operation op(*this, Operation::Kind::kWrite);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement(store_rows::ApInfoUpsertSql());
    if (!s || !store_rows::BindAll(*s, values)) {
        return false;
    }
    // Only Error counts as a failure; any other step result means the upsert took effect.
    if (s->Next() == SqliteStatement::Step::Error) {
        NoteWriteFailed(s->LastCode(), s->LastError());
        if (IsStorageFailure(s->LastCode())) {
            unsaved_.Keep(record);
        }
        return false;
    }
    // Releases the cached statement so the next Statement call for the same SQL can bind it again.
    s->Reset();
    unsaved_.Forget(record.mac()); // an older report that waited is out of date now
    NoteWriteDone(true);
    return true;
}

// The address is cut to the ip column's limit before the lock, so WriteUpTime's WHERE ip=?4
// compares it in the form in which it is stored.
bool CSqlManagement::UpdateApUpTime(std::string_view mac, std::string_view ip, std::uint32_t upTime) {
    std::string upTimeText = GetUpTimeText(upTime);
    std::string ipText = store_rows::CutToChars(ip, store_schema::ApInfoLimit("ip"));
    Operation op(*this);
    return db_.IsOpen() && WriteUpTime(mac, ipText, upTime, upTimeText);
}

// All texts are built before the single lock is taken. Each WriteUpTime result is ignored, so one
// device that cannot be updated does not stop the rest of the batch.
void CSqlManagement::UpdateApUpTimes(std::span<const UpTime> updates) {
    std::vector<std::pair<std::string, std::string>> texts; // address, up-time
    texts.reserve(updates.size());
    for (const UpTime& u : updates) {
        texts.emplace_back(store_rows::CutToChars(u.ip, store_schema::ApInfoLimit("ip")),
                           GetUpTimeText(u.upTime));
    }
    Operation op(*this);
    if (!db_.IsOpen()) {
        return;
    }
    BeginUpTimeTransaction();
    for (std::size_t i = 0; i < updates.size(); ++i) {
        WriteUpTime(updates[i].mac, texts[i].first, updates[i].upTime, texts[i].second);
    }
    CommitUpTimesWhenDue(updates.size());
}

bool CSqlManagement::WriteUpTime(std::string_view mac, const std::string& ipText, std::uint32_t upTime,
                                 const std::string& upTimeText) {
    // Nearly every heartbeat comes from the address already stored: then the address index is
    // left as it is and only the row is rewritten.
    SqliteStatement* s = Statement("UPDATE ap_info SET up_time=?1,up_time_str=?2 WHERE mac=?3 AND ip=?4");
    if (!s || !s->BindInt(1, upTime) || !s->BindText(2, upTimeText) || !s->BindText(3, mac) ||
        !s->BindText(4, ipText)) {
        return false;
    }
    if (!StepWrite(*s)) {
        return false;
    }
    // Zero changes means no row has both this MAC and this address: either the address moved or
    // the MAC is not stored.
    if (db_.Changes() == 0) {
        // ip_num is rewritten from the same text as ip, so the two columns never disagree.
        s = Statement("UPDATE ap_info SET up_time=?1,up_time_str=?2,ip=?3,ip_num=?4 WHERE mac=?5");
        if (!s || !s->BindInt(1, upTime) || !s->BindText(2, upTimeText) || !s->BindText(3, ipText) ||
            !s->BindDouble(4, IpTextToNumber(ipText)) || !s->BindText(5, mac) || !StepWrite(*s)) {
            return false;
        }
        // No stored row has this MAC. A report waiting in unsaved_ may still hold it, so its
        // up-time is updated there. The result is false when nothing holds the device.
        if (db_.Changes() == 0) {
            return !unsaved_.empty() && unsaved_.UpdateUpTime(mac, ipText, upTime);
        }
    }
    // Reached only after one of the two UPDATEs changed a row.
    index_.PutHeartbeatTexts(ipText, upTimeText);
    // Statements of a batch run one after the other: let this one go before the next.
    s->Reset();
    NoteWriteDone(false);
    return true;
}

// Callers that need a row to have changed check db_.Changes() themselves afterwards.
bool CSqlManagement::StepWrite(SqliteStatement& statement) {
    if (statement.Next() != SqliteStatement::Step::Error) {
        return true;
    }
    NoteWriteFailed(statement.LastCode(), statement.LastError());
    return false;
}

// Returns false both on a write error and when no row has this MAC.
bool CSqlManagement::SetApStatus(std::string_view mac, int status) {
    std::string text =
        store_rows::CutToChars(GetApStatusText(status), store_schema::ApInfoLimit("ap_status_str"));
    Operation op(*this, Operation::Kind::kWrite);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement("UPDATE ap_info SET ap_status=?1,ap_status_str=?2 WHERE mac=?3");
    if (!s || !s->BindInt(1, status) || !s->BindText(2, text) || !s->BindText(3, mac)) {
        return false;
    }
    return StepWrite(*s) && db_.Changes() > 0;
}

namespace {

std::string StatusText(int status) {
    return store_rows::CutToChars(GetApStatusText(status), store_schema::ApInfoLimit("ap_status_str"));
}

} // namespace

// Moves a device from kApUpgradeWait to kApUpgrading, and from no other status. Under the lock, of
// two calls for the same device only the first changes a row and returns true.
bool CSqlManagement::MarkApUpgrading(std::string_view mac) {
    std::string text = StatusText(kApUpgrading);
    Operation op(*this, Operation::Kind::kWrite);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s =
        Statement("UPDATE ap_info SET ap_status=?1,ap_status_str=?2 WHERE mac=?3 AND ap_status=?4");
    if (!s || !s->BindInt(1, kApUpgrading) || !s->BindText(2, text) || !s->BindText(3, mac) ||
        !s->BindInt(4, kApUpgradeWait)) {
        return false;
    }
    return StepWrite(*s) && db_.Changes() > 0;
}

// Moves a device back to kApOnline only from kApUpgradeFail. Any other status, or an unknown MAC,
// returns false.
bool CSqlManagement::ResetApUpgradeFail(std::string_view mac) {
    std::string text = StatusText(kApOnline);
    Operation op(*this, Operation::Kind::kWrite);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s =
        Statement("UPDATE ap_info SET ap_status=?1,ap_status_str=?2 WHERE mac=?3 AND ap_status=?4");
    if (!s || !s->BindInt(1, kApOnline) || !s->BindText(2, text) || !s->BindText(3, mac) ||
        !s->BindInt(4, kApUpgradeFail)) {
        return false;
    }
    return StepWrite(*s) && db_.Changes() > 0;
}

// A closed database, a failed statement or an unknown MAC all read as not waiting.
bool CSqlManagement::IsApWaitingUpgrade(std::string_view mac) {
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement("SELECT 1 FROM ap_info WHERE mac=?1 AND ap_status=?2");
    return s && s->BindText(1, mac) && s->BindInt(2, kApUpgradeWait) &&
           s->Next() == SqliteStatement::Step::Row;
}

// Returns 0 for a closed database, a failed statement or an unknown MAC alike, so these cases
// cannot be told apart from a stored status of 0.
int CSqlManagement::GetApStatus(std::string_view mac) {
    Operation op(*this);
    if (!db_.IsOpen()) {
        return 0;
    }
    SqliteStatement* s = Statement("SELECT ap_status FROM ap_info WHERE mac=?1");
    if (!s || !s->BindText(1, mac) || s->Next() != SqliteStatement::Step::Row) {
        return 0;
    }
    return static_cast<int>(s->ColumnInt(0));
}

// The Operation lives inside the loop, so the lock is released between attempts. A closed database
// uses up an attempt. Deleting a MAC that is not stored counts as success, because Changes() is
// not checked.
bool CSqlManagement::DeleteApInfo(std::string_view mac) {
    // Three attempts, the lock taken for each, as for every statement without rows.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Operation op(*this, Operation::Kind::kWrite);
        if (!db_.IsOpen()) {
            continue;
        }
        // The kept report is dropped even when the DELETE that follows fails.
        unsaved_.Forget(mac); // a device that goes needs no report kept for it
        SqliteStatement* s = Statement("DELETE FROM ap_info WHERE mac=?1");
        if (s && s->BindText(1, mac) && StepWrite(*s)) {
            return true;
        }
    }
    return false;
}

bool CSqlManagement::ClearOtherApInfo() {
    return ExecuteWithAttempts("DELETE FROM ap_other_info");
}

// For example, a 91-byte answer announcing 5 entries holds (91-3)/44 = 2 complete entries, so only
// 2 are saved. The announced count is first capped at kSurveyMaxEntries. Trailing bytes short of a
// full entry are ignored.
void CSqlManagement::SaveOtherApInfo(std::span<const std::uint8_t> answer) {
    if (answer.size() < kSurveyHeader) {
        LOG_ERROR("survey answer of %zu bytes has no header", answer.size());
        return;
    }
    int packetCount = answer[0];
    int packetId = answer[1];
    std::size_t icount = std::min<std::size_t>(answer[2], kSurveyMaxEntries);
    std::size_t present = (answer.size() - kSurveyHeader) / kSurveyEntrySize;
    if (present < icount) {
        LOG_ERROR("survey answer announces %zu entries but carries %zu", icount, present);
        icount = present;
    }
    Operation op(*this, Operation::Kind::kWrite);
    if (!db_.IsOpen()) {
        return;
    }
    // One transaction for the packet: one journal pass instead of one per entry.
    bool inTransaction = db_.Execute("BEGIN");
    for (std::size_t i = 0; i < icount; ++i) {
        const std::uint8_t* entry = answer.data() + kSurveyHeader + kSurveyEntrySize * i;
        // The result is ignored, so one failed entry does not stop the remaining ones.
        SaveOtherApEntry(packetCount, packetId, static_cast<int>(icount), entry);
    }
    if (inTransaction && db_.InTransaction() && !db_.Execute("COMMIT")) {
        NoteWriteFailed(db_.LastCode(), db_.LastError());
        if (db_.InTransaction()) {
            db_.Execute("ROLLBACK");
        }
    }
}

// The caller holds the lock. The raw entry is copied into a record to read its fields, and the
// SSID is converted from the console code page to UTF-8 and cut to its column limit. The upsert is
// keyed on the MAC, so a network surveyed again overwrites its earlier row rather than adding one.
bool CSqlManagement::SaveOtherApEntry(int packetCount, int packetId, int icount, const std::uint8_t* entry) {
    config_otherwl_basic ap;
    std::copy_n(entry, kSurveyEntrySize, ap.bytes.begin());
    MacBytes mac{};
    std::copy_n(ap.mac(), 6, mac.begin());
    std::string ssid =
        store_rows::CutToChars(ConsoleCodePage().ToUtf8(ap.ssid()), store_schema::OtherApLimit("ssid"));
    SqliteStatement* s = Statement(
        "INSERT INTO "
        "ap_other_info(packet_count,packet_id,icount,mac,ssid,signal,channel,secure_mode,exchannel,"
        "bandwidth) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10) ON CONFLICT(mac) DO UPDATE SET "
        "packet_count=excluded.packet_count,packet_id=excluded.packet_id,icount=excluded.icount,"
        "ssid=excluded.ssid,signal=excluded.signal,channel=excluded.channel,secure_mode=excluded.secure_mode,"
        "exchannel=excluded.exchannel,bandwidth=excluded.bandwidth");
    bool ok = s && s->BindInt(1, packetCount) && s->BindInt(2, packetId) && s->BindInt(3, icount) &&
              s->BindText(4, MacBytesToText(mac)) && s->BindText(5, ssid) && s->BindInt(6, ap.signal()) &&
              s->BindInt(7, ap.channel()) && s->BindInt(8, ap.secure_mode()) &&
              s->BindInt(9, ap.exchannel()) && s->BindInt(10, ap.bandwidth()) && StepWrite(*s);
    if (ok) {
        NoteWriteDone(true);
    }
    return ok;
}

// True only when this device's ssid_mac is a real MAC and some station's bridge_mac equals it. An
// unknown device, or an empty or all-zero ssid_mac, gives false.
bool CSqlManagement::IsApBridged(std::string_view apMac) {
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement("SELECT ssid_mac FROM ap_info WHERE mac=?1");
    if (!s || !s->BindText(1, apMac) || s->Next() != SqliteStatement::Step::Row) {
        return false;
    }
    std::string ssidMac = s->ColumnText(0);
    if (!IsLinkMac(ssidMac)) {
        return false;
    }
    s = Statement("SELECT mac FROM ap_info WHERE work_mode=?1 AND bridge_mac=?2 LIMIT 1");
    return s && s->BindInt(1, kStation) && s->BindText(2, ssidMac) && s->Next() == SqliteStatement::Step::Row;
}

// Returns false and leaves peer untouched when the device is unknown, its link MAC is empty or all
// zeros, or no peer exists. When several peers match, the first one stored wins.
bool CSqlManagement::GetBridgePeerMac(std::string_view mac, std::string& peer) {
    Operation op(*this);
    if (!db_.IsOpen()) {
        return false;
    }
    SqliteStatement* s = Statement("SELECT work_mode,ssid_mac,bridge_mac FROM ap_info WHERE mac=?1");
    if (!s || !s->BindText(1, mac) || s->Next() != SqliteStatement::Step::Row) {
        return false;
    }
    bool station = s->ColumnInt(0) == kStation;
    // Column 2 is bridge_mac for a station; column 1 is ssid_mac for any other mode.
    std::string link = s->ColumnText(station ? 2 : 1);
    if (!IsLinkMac(link)) {
        return false;
    }
    // A station's bridge_mac is the ssid_mac of its access point: follow it either way.
    s = Statement(station
                      ? "SELECT mac FROM ap_info WHERE work_mode<>?1 AND ssid_mac=?2 ORDER BY ID LIMIT 1"
                      : "SELECT mac FROM ap_info WHERE work_mode=?1 AND bridge_mac=?2 ORDER BY ID LIMIT 1");
    if (!s || !s->BindInt(1, kStation) || !s->BindText(2, link) || s->Next() != SqliteStatement::Step::Row) {
        return false;
    }
    peer = s->ColumnText(0);
    return true;
}

} // namespace cpe
