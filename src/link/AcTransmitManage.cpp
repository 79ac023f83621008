/*
 * Runs the console's device link. Init opens one discovery send socket and three receive sockets,
 * then starts a receive thread and a manager thread per receive port, plus two timer threads
 * unless tests drive them. Each receive thread reads datagrams in batches, filters them through
 * Accept, pushes them into its port's bounded queue and sets the port's event; the matching
 * manager thread wakes, drains the queue and runs the port's handler. StopThreads undoes this by
 * raising stop flags, shutting down reads, setting events and notifying the timers, then joining.
 * Shutdown runs once per Init: it stops the threads, writes the last heartbeat summary, sends
 * release requests and closes the sockets.
 */
#include "link/AcTransmitManage.h"

#include "core/paths.h"
#include "link/datagram_batch.h"
#include "link/link_socket.h"
#include "link/log.h"
#include "link/raw_frame_send.h"
#include "link/send_packet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>

namespace cpe {
namespace {

constexpr int kSmallBuffer = 1 << 20;   // 1 MiB
constexpr int kConfigBuffer = 10 << 20; // 10 MiB: full reports of a whole fleet arrive at once
// Well below anything a device waits for, and a fleet's heartbeats of that long fit the buffer.
// Each pause is a sleep and a wake-up of this thread and of the manager thread; at 10 ms a fleet
// of 5,000 heartbeating devices hands over about 50 datagrams at a time.
constexpr auto kReceivePause = std::chrono::milliseconds(10);

// The same size is used for the send and receive buffers. Only the discovery send socket asks for
// broadcast.
SocketOptions SocketFor(std::uint16_t port, bool broadcast, int buffers) {
    SocketOptions o;
    o.port = port;
    o.broadcast = broadcast;
    o.sendBuffer = buffers;
    o.receiveBuffer = buffers;
    return o;
}

} // namespace

// The receivers are created here and live as long as the object, so a later Init and StopThreads
// work on the same queues, events and descriptors.
AcTransmitManage::AcTransmitManage(IDeviceStore& store, LinkOptions options)
    : store_(store), options_(std::move(options)), upTimes_(store) {
    // Ports, names and handlers are indexed by the Queue enum: 0 discover, 1 heartbeat, 2 config.
    // kReceivePorts and the Counters arrays use the same order.
    const std::uint16_t* ports = kReceivePorts;
    const char* names[kQueues] = {"discover", "heartbeat", "config"};
    // Discovery and configuration packets go one at a time through ManageEach. Heartbeats are
    // handed over as a whole batch, so their acknowledgements leave together.
    const Handler handlers[kQueues] = {&AcTransmitManage::ManageEach<&AcTransmitManage::ManageDiscoverPacket>,
                                       &AcTransmitManage::ManageHeartbeatPackets,
                                       &AcTransmitManage::ManageEach<&AcTransmitManage::ManageConfigPacket>};
    for (int q = 0; q < kQueues; ++q) {
        receivers_[q] = std::make_unique<Receiver>(options_.queueCapacity);
        receivers_[q]->port = ports[q];
        receivers_[q]->name = names[q];
        receivers_[q]->handler = handlers[q];
    }
    // Filled in once here, so GetLocalAdapters can always call adapterSource without testing it
    // for emptiness.
    if (!options_.adapterSource) {
        bool loopback = options_.loopback;
        options_.adapterSource = [loopback] {
            return loopback ? LoopbackAdapters() : EnumerateSystemAdapters();
        };
    }
}

AcTransmitManage::~AcTransmitManage() {
    Shutdown();
}

bool AcTransmitManage::Init(int retransmissionCount, int retransmissionIntervalMs) {
    // Init may run again: any running threads are stopped and joined before the flags and sockets
    // are reset.
    StopThreads();
    retransmissionCount_ = retransmissionCount;
    retransmissionInterval_ = retransmissionIntervalMs;
    shutDown_ = false;
    {
        std::lock_guard lock(timerMutex_);
        // Cleared under the mutex the timers wait on. Left true, a new timer thread's first
        // TimerSleep would return false at once and the thread would end.
        timersStopping_ = false;
    }
    struct Plan {
        std::atomic<int>* fd;
        SocketOptions options;
        const char* failure;
    };
    // The sockets are created in this order. The first failure returns at once, before any thread
    // is started; error_ then gets the plan's message plus strerror(errno).
    Plan plans[] = {
        {&socketDiscoverSend_, SocketFor(kPortDiscoverSend, true, kSmallBuffer),
         "create socket_discover_send fail"},
        {&receivers_[kDiscover]->fd, SocketFor(kPortDiscoverRecv, false, kSmallBuffer),
         "create socket_discover_recv fail"},
        {&receivers_[kHeartbeat]->fd, SocketFor(kPortHeartbeat, false, kSmallBuffer),
         "create socket_heartbeat fail"},
        {&receivers_[kConfig]->fd, SocketFor(kPortConfig, false, kConfigBuffer), "create socket_config fail"},
    };
    for (auto& plan : plans) {
        int fd = plan.fd->exchange(-1);
        // The descriptor is taken out of the atomic (leaving -1) while AcCreateSocket works on it
        // by reference. Whatever it leaves is stored back, on failure too, so Shutdown later finds
        // it.
        bool ok = AcCreateSocket(fd, plan.options);
        plan.fd->store(fd);
        if (!ok) {
            LOG_ERROR("%s", plan.failure);
            error_ = std::string(plan.failure) + ": " + std::strerror(errno);
            return false;
        }
    }
    for (auto& r : receivers_) {
        r->stopRecv = false;
        r->stopManage = false;
        r->event.WaitFor(std::chrono::milliseconds(0)); // the wake-up of an earlier stop
    }
    // Started before the manager threads, which post heartbeat up-times to it.
    upTimes_.Start();
    for (int q = 0; q < kQueues; ++q) {
        // Threads 0 to 2 receive and 3 to 5 manage; with timerThreads two more follow. q is
        // captured by value to pick the receiver. The manager lambda binds to the array element,
        // which lives as long as the object.
        threads_.emplace_back([this, q] { ReceiveLoop(*receivers_[q]); });
    }
    for (auto& r : receivers_) {
        threads_.emplace_back([this, &r] { ManageLoop(*r); });
    }
    if (options_.timerThreads) {
        threads_.emplace_back([this] {
            // The period is read from options_ each round. TimerSleep returns false once
            // StopThreads raises timersStopping_, which ends the loop without a final check.
            while (TimerSleep(static_cast<int>(options_.heartbeatCheck.count()))) {
                CheckManageApHeartbeat();
            }
        });
        threads_.emplace_back([this] {
            // The interval (default 2000 ms) is read anew before every sleep.
            while (TimerSleep(retransmissionInterval_)) {
                RetransmissionPass();
            }
        });
    }
    // Fills addresses_ before the first request needs Reaching. error_ is cleared only when every
    // step succeeded.
    GetLocalAdapters();
    error_.clear();
    return true;
}

bool AcTransmitManage::TimerSleep(int ms) {
    std::unique_lock lock(timerMutex_);
    // wait_for with a predicate returns the predicate's value: true when stopping was requested,
    // whether it woke early or found the flag at timeout. The negation is therefore true only when
    // the full sleep passed without a stop.
    return !timerCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return timersStopping_; });
}

void AcTransmitManage::StopThreads() {
    // Flags are raised before the socket shutdown and the Set. A receive thread checks stopRecv
    // right after Receive returns, and a manager thread checks stopManage right after Wait, so
    // each sees the flag on waking.
    for (auto& r : receivers_) {
        r->stopRecv = true;
        r->stopManage = true;
        int fd = r->fd.load();
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RD); // wakes the blocking receive; sending still works
        }
        r->event.Set();
    }
    {
        std::lock_guard lock(timerMutex_);
        // Set under timerMutex_, so a timer thread between its predicate check and its wait cannot
        // miss the notify.
        timersStopping_ = true;
    }
    timerCv_.notify_all();
    // Joined explicitly so threads_ can be cleared and refilled by a later Init.
    for (auto& t : threads_) {
        t.join();
    }
    threads_.clear();
    upTimes_.Stop(); // after the heartbeat thread: nothing posts any more
}

void AcTransmitManage::Shutdown() {
    // shutDown_ is reset by Init, so this runs once per Init. The destructor's call after an
    // explicit Shutdown returns here.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    StopThreads();
    WriteHeartbeatSummary(true); // the running period's heartbeats, which no later check will tell
    // Sent after the threads are joined but before the sockets close. SendPacketMutilcast sends
    // through the heartbeat receive socket, whose reads were shut down but whose sends still work.
    table_.ForEach(true, [this](const ManagedAp& e) { SendUnmanageLocked(e); });
    int fd = socketDiscoverSend_.exchange(-1);
    CloseSocket(fd);
    for (auto& r : receivers_) {
        fd = r->fd.exchange(-1);
        CloseSocket(fd);
    }
}

AcTransmitManage::Counters AcTransmitManage::counters() const {
    Counters c;
    // Each value is loaded from its own atomic, so while threads run the result is not one
    // consistent snapshot.
    for (int q = 0; q < kQueues; ++q) {
        c.queued[q] = receivers_[q]->queued;
        c.dropped[q] = receivers_[q]->dropped;
        c.malformed[q] = receivers_[q]->malformed;
    }
    c.heartbeats = receivers_[kHeartbeat]->accepted;
    c.acknowledged = acknowledged_;
    return c;
}

void AcTransmitManage::SetFilter(bool on, const MacBytes& mac) {
    // The MAC is stored before the flag, so a receive thread that sees filter_ on compares against
    // the new MAC.
    filterMac_ = MacKey(mac.data());
    filter_ = on;
}

bool AcTransmitManage::PassesFilter(const ap_packet_info& packet) const {
    // MacKey reads the six header bytes at their fixed offset. With the filter off, every packet
    // passes.
    return !filter_ || MacKey(packet.packet.data() + header_offset::kMac) == filterMac_;
}

void AcTransmitManage::ReceiveLoop(Receiver& r) {
    using Clock = std::chrono::steady_clock;
    // Set one second in the past, so the first drop or malformed count is logged without waiting.
    auto lastDropLog = Clock::now() - std::chrono::seconds(1);
    auto lastMalformedLog = lastDropLog;
    std::uint64_t malformedLogged = 0;
    ReceiveBatch received;
    std::vector<ap_packet_info> accepted;
    accepted.reserve(ReceiveBatch::kSize);
    while (!r.stopRecv) {
        // Blocks on the socket until data arrives or StopThreads shuts down reads. The stopRecv
        // check right after it ends the loop before anything from that call is queued.
        std::size_t n = received.Receive(r.fd.load());
        if (r.stopRecv) {
            break;
        }
        accepted.clear();
        for (std::size_t i = 0; i < n; ++i) {
            // Each datagram is decoded straight into a new slot of accepted. When Accept refuses
            // it the slot is removed again, so no copy is made per accepted datagram.
            ap_packet_info& record = accepted.emplace_back();
            if (!Accept(r, received.from(i), received.data(i), received.length(i), record)) {
                accepted.pop_back();
            }
        }
        // A faulty sender may send many: one line a second at most, with the count since the last.
        if (const std::uint64_t malformed = r.malformed;
            malformed != malformedLogged && Clock::now() - lastMalformedLog >= std::chrono::seconds(1)) {
            lastMalformedLog = Clock::now();
            LOG_ERROR("port %u: %llu malformed datagrams dropped", static_cast<unsigned>(r.port),
                      static_cast<unsigned long long>(malformed - malformedLogged));
            malformedLogged = malformed;
        }
        if (accepted.empty()) {
            continue;
        }
        // PushAll may take fewer than offered when the queue is full. The rest are added to
        // dropped, and the queue keeps its own tally, which TakeDropped hands over for the log.
        std::size_t queued = r.queue.PushAll(accepted);
        r.queued += queued;
        if (queued < accepted.size()) {
            r.dropped += accepted.size() - queued;
            if (Clock::now() - lastDropLog >= std::chrono::seconds(1)) {
                lastDropLog = Clock::now();
                LOG_ERROR("%s queue full: %zu datagrams dropped", r.name, r.queue.TakeDropped());
            }
        }
        // Set once per batch; the manager thread takes everything queued by the time it wakes.
        r.event.Set();
        // A trickle (a fleet's heartbeats) is taken a few milliseconds' worth at a time, so the
        // manager thread wakes once per batch rather than once per datagram. A full batch means
        // more is waiting: no pause then.
        if (n < ReceiveBatch::kSize) {
            std::this_thread::sleep_for(kReceivePause);
        }
    }
    // Drops that the one-second limit kept out of the log are reported once on exit.
    if (std::size_t dropped = r.queue.TakeDropped()) {
        LOG_ERROR("%s queue full: %zu datagrams dropped", r.name, dropped);
    }
}

bool AcTransmitManage::Accept(Receiver& r, const sockaddr_in& from, const std::uint8_t* data,
                              std::size_t length, ap_packet_info& record) const {
    // A datagram refused by the port's receive test counts as malformed only when it also fails
    // the general shape test.
    if (!AcceptDatagram(r.port, from, data, length, record)) {
        if (!IsWellFormedDatagram(data, length)) {
            ++r.malformed; // another message type is not for this port, but not malformed
        }
        return false;
    }
    ++r.accepted;
    // accepted counts every datagram that passed the receive test, including those the MAC filter
    // then drops.
    return r.port == kPortConfig || PassesFilter(record);
}

bool AcTransmitManage::ReceiveDatagram(std::uint16_t port, const sockaddr_in& from,
                                       std::span<const std::uint8_t> datagram) {
    // Runs the same Accept as a receive thread, so the counters move as they do for socket input.
    // The handler is then called directly, without the queue. A port with no receiver gives false.
    for (auto& r : receivers_) {
        if (r->port != port) {
            continue;
        }
        ap_packet_info record;
        if (!Accept(*r, from, datagram.data(), datagram.size(), record)) {
            return false;
        }
        (this->*(r->handler))(std::span<const ap_packet_info>(&record, 1));
        return true;
    }
    return false;
}

void AcTransmitManage::ManageLoop(Receiver& r) {
    std::vector<ap_packet_info> local;
    for (;;) {
        // Waits without a timeout. StopThreads raises stopManage before setting the event, so the
        // thread returns here and anything still queued stays unhandled.
        r.event.Wait();
        if (r.stopManage) {
            return;
        }
        if (r.port == kPortConfig) {
            LOG_INFO("manage ap config");
        }
        // local is reused across wake-ups and receives everything queued at this moment.
        r.queue.TakeAll(local);
        (this->*(r.handler))(local);
    }
}

std::vector<LocalAdapter> AcTransmitManage::GetLocalAdapters() {
    std::vector<LocalAdapter> list;
    {
        // Calls to the adapter source are serialised because Init, CheckMacScan and SendDiscover
        // may call this from different threads. The merge into addresses_ runs outside the lock.
        std::lock_guard lock(enumerationLock_);
        list = AcceptedAdapters(options_.adapterSource());
    }
    addresses_.Merge(list);
    return list;
}

void AcTransmitManage::RefreshCaptureDevices() {
    capture_.Refresh();
}

bool AcTransmitManage::SendRawDiscover(const DiscoverTarget& target) {
    MacBytes filter{};
    // Unpacks the low 48 bits of the filter key into bytes, the highest first. Key 0xAABBCCDDEEFF
    // gives AA BB CC DD EE FF; i = 5 takes the lowest byte, FF.
    std::uint64_t key = filterMac_;
    for (int i = 5; i >= 0; --i, key >>= 8) {
        filter[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(key);
    }
    RawDiscoverFrame frame;
    if (!BuildRawDiscoverFrame(frame, filter, target.mac, target.address, target.broadcast)) {
        return false;
    }
    return capture_.Send(target.adapterName, frame);
}

MacScanProblem AcTransmitManage::CheckMacScan() {
    if (options_.loopback) {
        return MacScanProblem::kNone;
    }
    const std::vector<DiscoverTarget> targets = BuildDiscoverTargets(GetLocalAdapters());
    if (targets.empty()) {
        LOG_ERROR("MAC scan: no adapter with an IPv4 address");
        return MacScanProblem::kNoAdapter;
    }
    capture_.Refresh();
    const std::vector<std::string> names = capture_.Names();
    // Passes when the capture library lists at least one target's adapter by name; not every
    // target needs to be listed.
    const bool listed = std::any_of(targets.begin(), targets.end(), [&names](const DiscoverTarget& t) {
        return std::find(names.begin(), names.end(), t.adapterName) != names.end();
    });
    if (!listed) {
        LOG_ERROR("MAC scan: the capture library lists none of the adapters in use");
        return MacScanProblem::kNoCaptureDevice;
    }
    // Raw frames need either the process's own privilege or the helper program found on PATH. An
    // empty path means no helper was found.
    if (!HoldsRawPrivilege() && FindHelperProgram(PathEnvironment::Current(), kRawFrameHelperName).empty()) {
        LOG_ERROR("MAC scan: no privilege to send raw frames and no %s helper", kRawFrameHelperName);
        return MacScanProblem::kNoPrivilege;
    }
    return MacScanProblem::kNone;
}

void AcTransmitManage::SendDiscover() {
    std::vector<DiscoverTarget> targets = BuildDiscoverTargets(GetLocalAdapters());
    int fd = socketDiscoverSend_.load();
    // With no adapter address, outside loopback mode, a single discovery goes to the limited
    // broadcast without choosing a source adapter.
    if (targets.empty()) {
        if (options_.loopback) {
            LOG_ERROR("loopback mode: lo has no address, no discovery sent");
            return;
        }
        SendPacket(fd, nullptr, MacArg::None(), kLimitedBroadcast, kPortDiscoverSend, KORVA_APDiscoverRequest,
                   0, false);
        return;
    }
    // One request per target adapter: a raw frame when filtering, otherwise an ordinary discovery
    // to the target's broadcast address through its interface index.
    for (const auto& t : targets) {
        // On lo every simulated device shares one wire: the ordinary discovery reaches the
        // device and the filter keeps the answers of the others out.
        if (filter_ && !options_.loopback) {
            if (!SendRawDiscover(t)) {
                LOG_ERROR("MAC scan: no raw frame sent on %s", t.adapterName.c_str());
            }
        } else {
            SendPacketVia(fd, {t.address, t.ifindex}, nullptr, MacArg::Raw(t.mac.data()), t.broadcast,
                          kPortDiscoverSend, KORVA_APDiscoverRequest, 0, false);
        }
    }
}

} // namespace cpe
