#pragma once

#include "core/AutoResetEvent.h"
#include "core/BoundedQueue.h"
#include "link/AdapterAddressTable.h"
#include "link/CaptureDevices.h"
#include "link/HeartbeatSummary.h"
#include "link/IDeviceStore.h"
#include "link/ManagedApTable.h"
#include "link/RetransmissionList.h"
#include "link/UpTimeWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

namespace cpe {

// The heartbeat check's period: a device that falls silent leaves at the fourth check.
inline constexpr std::chrono::milliseconds kHeartbeatCheckPeriod{10000};

struct LinkOptions {
    bool loopback = false;            // only lo, never the limited broadcast
    bool timerThreads = true;         // false: tests drive the heartbeat check and retransmission passes
    std::size_t queueCapacity = 8192; // per receive queue
    // Where the adapters come from; empty: the system's (or lo in loopback mode).
    std::function<std::vector<LocalAdapter>()> adapterSource;
    // Sees every port-9788 packet before it is handled (on the manager thread): cpe-cli waits on
    // it for the devices' answers. Must not block.
    std::function<void(const ap_packet_info&)> answerObserver;
    // Shorter only where a test or a demo runs devices faster than real ones (cpe-cli serve).
    std::chrono::milliseconds heartbeatCheck = kHeartbeatCheckPeriod;
    // [Setting] LogHeartbeats=1: a log line for every heartbeat's acknowledgement instead of the
    // summary each minute.
    bool logHeartbeats = false;
    // The summary's clock; empty: the steady clock. Tests drive it.
    std::function<std::chrono::steady_clock::time_point()> clock{};
};

// The console's side of the device protocol: sockets, receive and manager threads, discovery,
// the managed-device table, heartbeat supervision and retransmission.
class AcTransmitManage {
public:
    AcTransmitManage(IDeviceStore& store, LinkOptions options = {});
    ~AcTransmitManage(); // runs Shutdown()
    AcTransmitManage(const AcTransmitManage&) = delete;
    AcTransmitManage& operator=(const AcTransmitManage&) = delete;

    // Opens the four sockets and starts the eight threads. False (logged) on the first failure;
    // `error()` then holds the reason.
    bool Init(int retransmissionCount = 3, int retransmissionIntervalMs = 2000);
    // Stops and joins every thread, tells every managed device it is released (type 17) and
    // closes the sockets. Runs once; later calls do nothing.
    void Shutdown();
    const std::string& error() const { return error_; }

    void SendDiscover();
    std::vector<LocalAdapter> GetLocalAdapters();
    bool loopback() const { return options_.loopback; }
    void RefreshCaptureDevices();
    bool SendRawDiscover(const DiscoverTarget& target);
    // Why a MAC scan could not reach its device, asked before the scan clears anything; loopback
    // mode scans with the ordinary discovery and is always possible.
    MacScanProblem CheckMacScan();
    void SetFilter(bool on, const MacBytes& mac = {});
    bool filter_flag() const { return filter_.load(); }

    bool SendPacketMutilcast(const std::string& ip, int msgType, const std::uint8_t* payload, int dataLen,
                             const MacArg& mac, bool retransmit);
    void UpdateManageApIp(const std::string& mac, const std::string& ip, const std::string& newIp);
    void UpdateManageApIp(const std::string& mac, const std::string& ip);

    bool AddManageAp(const ap_packet_info& packet);
    bool ModifyManageApConfig(const ap_packet_info& packet);
    void ManageDiscoverPacket(const ap_packet_info& packet);
    void ManageHeartbeatPacket(const ap_packet_info& packet);
    void ManageConfigPacket(const ap_packet_info& packet);

    // One datagram of a receive port (9785, 9787 or 9788) through the whole receive path at once,
    // on the caller's thread and without sockets: the receive test and the MAC filter, then the
    // port's handler. False when the datagram was dropped. The fuzz targets drive the link here.
    bool ReceiveDatagram(std::uint16_t port, const sockaddr_in& from, std::span<const std::uint8_t> datagram);

    void CheckManageApHeartbeat();
    void CheckManageApRetransmission(); // sleeps one interval, then RetransmissionPass()
    void RetransmissionPass();

    void SendUnmanage();
    void RemoveSearchedAps();
    void PurgeStore();
    void GetSearchedApList(std::vector<ap_info_stu>& list, int limit, const std::string* search = nullptr);
    bool survey_complete() const { return surveyComplete_.load(); }

    // Datagrams queued, dropped (queue full) and malformed (shorter than a header, longer than a
    // datagram, or without the magic) per receive port, heartbeats received and acknowledged:
    // what a flood, a faulty sender or a slow store costs. Counted from construction.
    struct Counters {
        std::uint64_t queued[3] = {};    // 9785, 9787, 9788
        std::uint64_t dropped[3] = {};   // same order
        std::uint64_t malformed[3] = {}; // same order
        std::uint64_t heartbeats = 0;    // passed the heartbeat port's receive test
        std::uint64_t acknowledged = 0;
    };
    static constexpr std::uint16_t kReceivePorts[3] = {kPortDiscoverRecv, kPortHeartbeat, kPortConfig};
    Counters counters() const;

    const ManagedApTable& managed() const { return table_; }
    std::size_t retransmission_size() const { return retransmission_.size(); }
    // Per message type: retransmitted requests sent, re-sent, answered and given up.
    RequestTallies request_tallies() const { return retransmission_.tallies(); }
    std::vector<AdapterAddressEntry> adapter_addresses() const { return addresses_.Entries(); }

private:
    enum Queue { kDiscover, kHeartbeat, kConfig, kQueues };
    using Handler = void (AcTransmitManage::*)(std::span<const ap_packet_info>);
    struct Receiver {
        std::atomic<int> fd{-1};
        std::uint16_t port = 0;
        const char* name = "";
        Handler handler = nullptr;
        BoundedQueue<ap_packet_info> queue;
        AutoResetEvent event;
        std::atomic<bool> stopRecv{false}, stopManage{false};
        std::atomic<std::uint64_t> queued{0}, dropped{0}, malformed{0}, accepted{0};
        explicit Receiver(std::size_t capacity) : queue(capacity) {}
    };

    IDeviceStore& store_;
    LinkOptions options_;
    std::atomic<bool> filter_{false};
    std::atomic<std::uint64_t> filterMac_{0};
    std::atomic<int> socketDiscoverSend_{-1};
    std::unique_ptr<Receiver> receivers_[kQueues];
    ManagedApTable table_;
    UpTimeWriter upTimes_;
    RetransmissionList retransmission_;
    AdapterAddressTable addresses_;
    std::mutex enumerationLock_;
    CaptureDevices capture_;
    std::atomic<bool> surveyComplete_{false};
    std::atomic<std::uint64_t> acknowledged_{0};
    HeartbeatSummary heartbeatSummary_;
    std::atomic<int> retransmissionCount_{3};
    std::atomic<int> retransmissionInterval_{2000};
    std::vector<std::jthread> threads_;
    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    bool timersStopping_ = false;
    bool shutDown_ = false;
    std::string error_;

    void StopThreads();
    void ReceiveLoop(Receiver& r);
    void ManageLoop(Receiver& r);
    // The receive thread's test of one datagram: the port's receive test, then (but on the
    // configuration port) the MAC filter.
    // Counts what it accepts and what is malformed.
    bool Accept(Receiver& r, const sockaddr_in& from, const std::uint8_t* data, std::size_t length,
                ap_packet_info& record) const;
    template <void (AcTransmitManage::*handler)(const ap_packet_info&)>
    void ManageEach(std::span<const ap_packet_info> packets) {
        for (const auto& packet : packets) {
            (this->*handler)(packet);
        }
    }
    // Heartbeats a batch at a time: their acknowledgements leave in one call, their up-times
    // reach the writer in one hand-off.
    void ManageHeartbeatPackets(std::span<const ap_packet_info> packets);
    // Sleeps `ms` unless stopping; false when stopping.
    bool TimerSleep(int ms);
    bool PassesFilter(const ap_packet_info& packet) const;
    // Counts one heartbeat for the summary (unless every one is logged on its own).
    void CountHeartbeat(bool managed, std::uint8_t state);
    // Writes the summary line once its minute is over.
    void WriteHeartbeatSummary(bool closing = false);
    void SendUnmanageLocked(const ManagedAp& entry);
};

} // namespace cpe
