/*
 * Test doubles for the status page's collaborators: each fake records what the page asks of it and
 * answers from public fields the test fills beforehand. FakeLink, FakeTimers and FakeStatus guard
 * their logs with a mutex, and their accessors hand out copies, so the page may call them from a
 * worker while the test reads. FakeStore, FakeMessages and FakeHost keep plain vectors and flags.
 * FakeTimers stands in for the timer service, so a test sees which timer ids are armed and fires
 * them itself through the page. Device builds the records that both the store and the link hand
 * out.
 */
#pragma once

#include "forms/common/page_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cpe::test {

// A device record with the fields the status page shows.
inline ap_info_stu Device(int n, int type = 5, int workMode = 1, int status = 1) {
    ap_info_stu r;
    char mac[18];
    // The high and low bytes of n fill the last two MAC octets, so n=1 gives 00:11:22:33:00:01 and
    // n=300 gives 00:11:22:33:01:2c; n above 65535 repeats earlier MACs.
    std::snprintf(mac, sizeof mac, "00:11:22:33:%02x:%02x", (n >> 8) & 0xff, n & 0xff);
    r.set_mac(mac);
    r.set_ap_type(static_cast<std::uint16_t>(type));
    r.set_ap_status(status);
    r.set_work_mode(static_cast<std::uint8_t>(workMode));
    r.set_ip("10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1));
    r.set_ip_mask("255.255.0.0");
    r.set_ap_name("dev" + std::to_string(n));
    return r;
}

// One multicast send as FakeLink saw it, with the payload copied out of the caller's span and a
// steady-clock timestamp so tests can check the order of sends.
struct SentPacket {
    std::string ip;
    int type;
    std::vector<std::uint8_t> payload;
    std::string mac;
    bool retransmit;
    std::chrono::steady_clock::time_point at;
};

// The void commands only append their name to calls_, SetFilter logs on or off and keeps the MAC,
// and sends go to sent_; answers come from searched, surveyComplete and scanProblem, which the
// test sets.
class FakeLink final : public IPageLink {
public:
    std::vector<ap_info_stu> searched;
    std::atomic<bool> surveyComplete{false};
    MacScanProblem scanProblem = MacScanProblem::kNone;
    MacScanProblem CheckMacScan() override { return scanProblem; }
    bool SurveyComplete() override { return surveyComplete; }
    void RefreshCaptureDevices() override { Call("RefreshCaptureDevices"); }
    void SendUnmanage() override { Call("SendUnmanage"); }
    void RemoveSearchedAps() override { Call("RemoveSearchedAps"); }
    void PurgeStore() override { Call("PurgeStore"); }
    void SendDiscover() override { Call("SendDiscover"); }
    void SetFilter(bool on, const MacBytes& mac) override {
        std::lock_guard g(lock_);
        calls_.push_back(on ? "SetFilter(on)" : "SetFilter(off)");
        filterMac = mac;
    }
    // Returns the first limit entries of searched and remembers the limit and the search text; the
    // text is recorded but not applied as a filter. A negative limit becomes a huge size_t in
    // std::min, so the whole list comes back.
    std::vector<ap_info_stu> GetSearchedApList(int limit, const std::string& search) override {
        std::lock_guard g(lock_);
        lastSearchedLimit = limit;
        lastSearchedFilter = search;
        std::vector<ap_info_stu> list(searched.begin(),
                                      searched.begin() + std::min<std::size_t>(searched.size(), limit));
        return list;
    }
    bool SendPacketMutilcast(const std::string& ip, int msgType, std::span<const std::uint8_t> payload,
                             const std::string& mac, bool retransmit) override {
        std::lock_guard g(lock_);
        sent_.push_back({ip,
                         msgType,
                         {payload.begin(), payload.end()},
                         mac,
                         retransmit,
                         std::chrono::steady_clock::now()});
        // Every send reports success, so with this fake the page never sees a failed send.
        return true;
    }
    void UpdateManageApIp(const std::string& mac, const std::string& ip, const std::string& newIp) override {
        std::lock_guard g(lock_);
        calls_.push_back("UpdateManageApIp " + mac + " " + ip + " " + newIp);
    }

    // Returns a copy taken under the lock, so a test can inspect it while a worker keeps
    // appending.
    std::vector<std::string> calls() {
        std::lock_guard g(lock_);
        return calls_;
    }
    std::vector<SentPacket> sent() {
        std::lock_guard g(lock_);
        return sent_;
    }
    void ClearCalls() {
        std::lock_guard g(lock_);
        calls_.clear();
    }
    // filterMac holds the MAC of the last SetFilter call, on or off; lastSearchedLimit stays -1
    // until GetSearchedApList runs, which lets a test tell whether searched devices were asked
    // for.
    MacBytes filterMac{};
    int lastSearchedLimit = -1;
    std::string lastSearchedFilter;

private:
    std::mutex lock_;
    std::vector<std::string> calls_;
    std::vector<SentPacket> sent_;
    // Shared by the argument-less commands so each one logs just its name.
    void Call(const char* name) {
        std::lock_guard g(lock_);
        calls_.push_back(name);
    }
};

// Rows in the order given; pages cut from it. Records the last query.
class FakeStore final : public IDeviceListStore {
public:
    // Rows come back in insertion order; the sort key and direction are only recorded in queries,
    // never applied.
    std::vector<ap_info_stu> rows;
    // Makes GetApInfoList return false before it touches its outputs, and makes GetAllApIp return
    // false after it has filled ips anyway.
    bool fail = false;
    struct Query {
        int sortKey, pageSize, page;
        bool ascending;
        std::string search;
    };
    std::vector<Query> queries;

    bool GetApInfoList(int sortKey, const std::string& search, int pageSize, int page, bool ascending,
                       std::vector<ap_info_stu>& list, int& pageCount, int& onlineCount) override {
        // The query is logged before the fail check, so failed reads still count in queries.
        queries.push_back({sortKey, pageSize, page, ascending, search});
        if (fail) {
            return false;
        }
        std::vector<ap_info_stu> matching;
        for (const ap_info_stu& r : rows) {
            if (search.empty() || r.ap_name().find(search) != std::string::npos) {
                matching.push_back(r);
            }
        }
        const int count = static_cast<int>(matching.size());
        // Rounds up: 31 matching rows with pageSize 15 give (31+14)/15 = 3 pages, and no rows give
        // 0.
        pageCount = (count + pageSize - 1) / pageSize;
        onlineCount = static_cast<int>(std::count_if(
            matching.begin(), matching.end(), [](const ap_info_stu& r) { return r.ap_status() != 0; }));
        list.clear();
        // Pages are 1-based: page 3 of size 15 covers indices 30 to 44 but stops at count, so 31
        // rows yield one row; a page past the end yields an empty list.
        for (int i = (page - 1) * pageSize; i < count && i < page * pageSize; ++i) {
            list.push_back(matching[static_cast<std::size_t>(i)]);
        }
        return true;
    }
    // The first row with an equal MAC wins; record is left untouched when none matches.
    bool GetApInfo(const std::string& mac, ap_info_stu& record) override {
        for (const ap_info_stu& r : rows) {
            if (r.mac() == mac) {
                record = r;
                return true;
            }
        }
        return false;
    }
    bool GetAllApIp(std::vector<std::string>& ips) override {
        ips.clear();
        for (const ap_info_stu& r : rows) {
            ips.push_back(r.ip());
        }
        return !fail;
    }
};

struct ShownMessage {
    std::string text;
    MessageIcon icon;
    bool applicationCaption;
};

class FakeMessages final : public IOperatorMessages {
public:
    std::vector<ShownMessage> shown;
    bool confirmAnswer = true; // OK
    void ShowMessage(const std::string& text, MessageIcon icon, bool applicationCaption) override {
        shown.push_back({text, icon, applicationCaption});
    }
    // Confirmations are logged as Question entries without the application caption, so tests see
    // them in order with plain messages; the answer is confirmAnswer.
    bool Confirm(const std::string& text) override {
        shown.push_back({text, MessageIcon::Question, false});
        return confirmAnswer;
    }
    // Gives an empty string when nothing was shown, so tests can compare without checking the size
    // first.
    std::string last() const { return shown.empty() ? "" : shown.back().text; }
};

class FakeHost final : public IPageHost {
public:
    bool navigation = true;
    bool autoRefresh = true;
    void SetNavigationEnabled(bool enabled) override { navigation = enabled; }
    void SetAutoRefresh(bool enabled) override { autoRefresh = enabled; }
};

class FakeTimers final : public IPageTimers {
public:
    struct Timer {
        int periodMs;
        bool singleShot;
    };
    // Starting an id that is already running replaces its period and mode instead of adding a
    // second timer.
    void StartTimer(int id, int periodMs, bool singleShot) override {
        std::lock_guard g(lock_);
        running_[id] = {periodMs, singleShot};
    }
    void KillTimer(int id) override {
        std::lock_guard g(lock_);
        running_.erase(id);
    }
    bool running(int id) {
        std::lock_guard g(lock_);
        return running_.count(id) != 0;
    }
    // map::at throws std::out_of_range for an id that is not running, so tests check running()
    // first.
    Timer timer(int id) {
        std::lock_guard g(lock_);
        return running_.at(id);
    }

private:
    std::mutex lock_;
    std::map<int, Timer> running_;
};

// Status reads: bridged access points by MAC and status codes set by the test.
class FakeStatus final : public IDeviceStatusStore {
public:
    // Adding the same MAC twice is harmless, because IsApBridged only tests whether it is present.
    void SetBridged(const std::string& mac) {
        std::lock_guard g(lock_);
        bridged_.push_back(mac);
    }
    void SetStatus(const std::string& mac, int status) {
        std::lock_guard g(lock_);
        status_[mac] = status;
    }
    bool IsApBridged(const std::string& mac) override {
        std::lock_guard g(lock_);
        return std::find(bridged_.begin(), bridged_.end(), mac) != bridged_.end();
    }
    int GetApStatus(const std::string& mac) override {
        std::lock_guard g(lock_);
        auto it = status_.find(mac);
        // Unknown MACs read as status 0.
        return it == status_.end() ? 0 : it->second;
    }
    // Every call is logged in resets_, whether it succeeds or not; only a stored status of 9
    // changes, to 1, and anything else returns false.
    bool ResetApUpgradeFail(const std::string& mac) override {
        std::lock_guard g(lock_);
        resets_.push_back(mac);
        auto it = status_.find(mac);
        if (it == status_.end() || it->second != 9) {
            return false;
        }
        it->second = 1;
        return true;
    }
    // Goes through GetApStatus for its locking and takes no lock itself: std::mutex is not
    // recursive, so locking here as well would deadlock.
    bool IsApWaitingUpgrade(const std::string& mac) override { return GetApStatus(mac) == 6; }
    // Always succeeds and overwrites any earlier status for the MAC.
    bool SetApStatus(const std::string& mac, int status) override {
        SetStatus(mac, status);
        return true;
    }
    std::vector<std::string> resets() {
        std::lock_guard g(lock_);
        return resets_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> bridged_;
    std::vector<std::string> resets_;
    std::map<std::string, int> status_;
};

} // namespace cpe::test
