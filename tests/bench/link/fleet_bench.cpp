// Fleet runs of the link engine against cpe-sim in loopback mode. Not part of the test run; start
// inside a private namespace:  scripts/netns-run build/tests/bench/link/link_fleet_bench
// (CPE_BIN_DIR=<build>/bin when the simulator is not where the build put it).
#include "EventLogReader.h"
#include "SimProcess.h"
#include "link/AcTransmitManage.h"
#include "store/CSqlManagement.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace cpe {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Finds the line starting "VmRSS:" and parses what follows the 6-character prefix, which stod
// reads up to the " kB" unit. Dividing by 1024 gives MB, so "VmRSS: 204800 kB" gives 200. Returns
// 0 when no such line is found.
double RssMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Datagrams the kernel dropped for full receive buffers in this namespace (console and simulator).
double RcvbufErrors() {
    // /proc/net/snmp gives each protocol two lines: a header of field names, then a line of
    // values. Lines are read in pairs, and names are matched to values by position. The counter is
    // cumulative for the namespace, so callers keep a starting value and subtract it. Returns 0
    // when the Udp lines or the field are missing.
    std::ifstream in("/proc/net/snmp");
    std::string header, values;
    while (std::getline(in, header) && std::getline(in, values)) {
        if (header.rfind("Udp:", 0) != 0) {
            continue;
        }
        std::istringstream h(header), v(values);
        std::string name, value;
        while (h >> name && v >> value) {
            if (name == "RcvbufErrors") {
                return std::stod(value);
            }
        }
    }
    return 0;
}

// RUSAGE_SELF adds user and system time over every thread of the process, so the flood generator
// threads are included. BM_Flood takes their share back out through g_generatorCpu.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A console engine on a store in a fresh folder, and a simulated fleet.
struct Run {
    // Holds the store's files and the simulator's events.jsonl, and is removed in the destructor.
    std::string folder;
    // The chain is built in Start: the adapter wraps *store and the link wraps *adapter.
    std::unique_ptr<CSqlManagement> store;
    std::unique_ptr<DeviceStoreAdapter<CSqlManagement>> adapter;
    std::unique_ptr<AcTransmitManage> link;
    e2e::SimProcess sim;
    e2e::EventLogReader events;

    // Builds the chain in order: store in a fresh temporary folder, adapter, then link. Init must
    // succeed before the simulator is started. On any failure it records a skip on `state` and
    // returns false, and callers return at once. `simArgs` is taken by value, so appending the
    // loopback, quiet and event-log flags leaves the caller's list unchanged. The simulator gets
    // 30 s to start.
    bool Start(benchmark::State& state, std::vector<std::string> simArgs, bool timers) {
        char name[] = "/tmp/cpe-bench-XXXXXX";
        folder = mkdtemp(name);
        store = std::make_unique<CSqlManagement>(folder);
        adapter = std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store);
        LinkOptions options;
        options.loopback = true;
        options.timerThreads = timers;
        link = std::make_unique<AcTransmitManage>(*adapter, options);
        if (!link->Init()) {
            state.SkipWithError(("sockets: " + link->error()).c_str());
            return false;
        }
        simArgs.insert(simArgs.end(), {"--loopback", "--quiet", "--events", folder + "/events.jsonl"});
        std::string why;
        if (!sim.Start(simArgs, 30s, why)) {
            state.SkipWithError(("cpe-sim: " + why).c_str());
            return false;
        }
        events.SetPath(folder + "/events.jsonl");
        return true;
    }
    // Discovery progress is judged only by how many MACs the store holds, not by the link's own
    // lists.
    std::size_t Stored() {
        std::vector<std::string> macs;
        store->GetAllApMac(macs);
        return macs.size();
    }
    // Seconds from the first discovery until `devices` reports are stored (or the time-out).
    double DiscoverAll(std::size_t devices, std::chrono::seconds timeout = 30s) {
        // Only one discovery is sent; devices that miss it are never asked again. Polling every 5
        // ms bounds how late the finish can be noticed. The elapsed time is returned even on a
        // time-out, so callers read Stored() to tell the cases apart.
        auto start = Clock::now();
        link->SendDiscover();
        while (Stored() < devices && Clock::now() - start < timeout) {
            std::this_thread::sleep_for(5ms);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The simulator is stopped before its log is reread, so its final stats event has been
    // written. The last stats event is the one returned. With none, an empty object is returned so
    // `value(..., 0.0)` lookups fall back to zero.
    nlohmann::json StopSimStats() {
        sim.Stop();
        events.Refresh();
        auto stats = events.Matching({{"event", "stats"}});
        return stats.empty() ? nlohmann::json::object() : stats.back();
    }
    // The link goes first, so no handler is still writing to the store while the simulator stops
    // and the store closes. The error_code overload keeps a failed folder removal from throwing
    // out of the destructor.
    ~Run() {
        link.reset();
        sim.Stop();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// One iteration per device count with manual time: the reported time is the discovery seconds, not
// the set-up. Seed 3 keeps the fleet the same between runs. "missing" is the requested count minus
// what the store holds at the end.
void BM_Discovery(benchmark::State& state) {
    const auto devices = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Run run;
        if (!run.Start(state, {"--devices", std::to_string(devices), "--seed", "3"}, true)) {
            return;
        }
        double seconds = run.DiscoverAll(devices);
        state.SetIterationTime(seconds);
        state.counters["stored"] = static_cast<double>(run.Stored());
        state.counters["missing"] = static_cast<double>(devices - run.Stored());
        state.counters["seconds"] = seconds;
    }
}
BENCHMARK(BM_Discovery)->Arg(1000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 5000 devices heartbeat every second for range(0) seconds after discovery. RSS is sampled once a
// second and the largest value kept. CPU time over wall time gives the share of one core: 3 s of
// CPU over a 60 s window is 5%. "expired" is the part of the fleet no longer in the link's managed
// list when the window ends.
void BM_Heartbeats(benchmark::State& state) {
    const std::size_t devices = 5000;
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Run run;
        if (!run.Start(state,
                       {"--devices", std::to_string(devices), "--seed", "4", "--heartbeat-seconds", "1"},
                       true)) {
            return;
        }
        run.DiscoverAll(devices);
        double rssMax = RssMb();
        double cpu0 = CpuSeconds();
        double errors0 = RcvbufErrors();
        auto t0 = Clock::now();
        while (Clock::now() - t0 < std::chrono::seconds(seconds)) {
            std::this_thread::sleep_for(1s);
            rssMax = std::max(rssMax, RssMb());
        }
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        double cpu = CpuSeconds() - cpu0;
        std::size_t managed = run.link->managed().size();
        auto stats = run.StopSimStats();
        state.SetIterationTime(wall);
        state.counters["expired"] = static_cast<double>(devices - managed);
        state.counters["cpu_pct_one_core"] = 100.0 * cpu / wall;
        state.counters["rss_max_mb"] = rssMax;
        auto c = run.link->counters();
        state.counters["console_acks"] = static_cast<double>(c.acknowledged);
        // Sums the three queues' drop counters since the link started, discovery included;
        // BM_Flood, unlike this, takes differences.
        state.counters["queue_drops"] = static_cast<double>(c.dropped[0] + c.dropped[1] + c.dropped[2]);
        state.counters["udp_rcvbuf_errors"] = RcvbufErrors() - errors0;
        state.counters["heartbeats"] = stats.value("heartbeats", 0.0);
        state.counters["acks"] = stats.value("acks", 0.0);
    }
}
BENCHMARK(BM_Heartbeats)->Arg(15)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Junk at the three receive ports: wrong magic everywhere, plus datagrams that pass the receive
// test and fill the queues (heartbeats of unknown devices, answers of type 14). `perSecond` 0:
// as fast as the machine allows. Each sender has its own socket and sends 256 datagrams a call.
constexpr int kFloodBatch = 256;

// CPU seconds the generator's threads used, so that the console's share can be told apart.
std::atomic<double> g_generatorCpu{0};

// RUSAGE_THREAD measures only the calling thread, so each Flood call measures its own sender.
double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Builds one batch of 256 datagrams, then resends that same batch with sendmmsg until `stop`.
// Bodies are 64 random bytes from a generator seeded per thread, so the senders differ but each
// run repeats. Ports go round-robin over the three receive ports unless `onlyPort` is set. The
// finished thread's CPU time is added to g_generatorCpu.
void Flood(std::atomic<bool>& stop, std::atomic<std::uint64_t>& sent, double perSecond, int seed,
           std::uint16_t onlyPort = 0) {
    double cpu0 = ThreadCpuSeconds();
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int big = 8 << 20;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<std::array<std::uint8_t, 64>> bodies(kFloodBatch);
    std::vector<sockaddr_in> to(kFloodBatch);
    std::vector<iovec> iov(kFloodBatch);
    std::vector<mmsghdr> msgs(kFloodBatch);
    const std::uint16_t ports[] = {kPortDiscoverRecv, kPortHeartbeat, kPortConfig};
    for (int i = 0; i < kFloodBatch; ++i) {
        auto& b = bodies[static_cast<std::size_t>(i)];
        for (auto& byte : b) {
            byte = static_cast<std::uint8_t>(random());
        }
        std::uint16_t port = onlyPort != 0 ? onlyPort : ports[i % 3];
        // With the port cycle of 3 and the odd/even test, the pattern repeats every 6. i=1
        // (heartbeat port) and i=5 (config port) get the header bytes. i=0, 2, 3 and 4 get b[0]=0,
        // including odd i=3 on the discovery port. So one datagram in three passes the test.
        if (i % 2 == 1 && port != kPortDiscoverRecv) { // passes the receive test
            b[0] = 0x88;
            b[1] = 0x19;
            b[4] = port == kPortHeartbeat ? 15 : 14;
            b[5] = 0;
            b[14] = 40;
            b[15] = 0;
        } else {
            b[0] = 0;
        }
        auto& t = to[static_cast<std::size_t>(i)];
        t.sin_family = AF_INET;
        t.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &t.sin_addr);
        // The headers point into `bodies`, `to` and `iov`. These vectors are sized once and never
        // resized, so the pointers stay valid for the whole send loop.
        iov[static_cast<std::size_t>(i)] = {b.data(), b.size()};
        auto& h = msgs[static_cast<std::size_t>(i)].msg_hdr;
        h.msg_name = &t;
        h.msg_namelen = sizeof(sockaddr_in);
        h.msg_iov = &iov[static_cast<std::size_t>(i)];
        h.msg_iovlen = 1;
    }
    std::uint64_t mine = 0;
    auto start = Clock::now();
    while (!stop) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // `mine` counts only this thread's datagrams. It waits in 200 µs steps while ahead of
        // elapsed × rate. At 33,333/s, 0.5 s in, it allows about 16,667. Sends are whole batches,
        // so a thread can run up to 256 ahead.
        if (perSecond > 0 && static_cast<double>(mine) > elapsed * perSecond) {
            std::this_thread::sleep_for(200us);
            continue;
        }
        int n = sendmmsg(fd, msgs.data(), kFloodBatch, 0);
        // A failed or empty send adds nothing, and the loop tries again at once.
        if (n > 0) {
            mine += static_cast<std::uint64_t>(n);
            sent += static_cast<std::uint64_t>(n);
        }
    }
    close(fd);
    double used = ThreadCpuSeconds() - cpu0;
    // compare_exchange_weak reloads `seen` whenever another sender changed the total first. The
    // loop therefore retries until this thread's time is added without overwriting anyone else's.
    for (double seen = g_generatorCpu; !g_generatorCpu.compare_exchange_weak(seen, seen + used);) {
    }
}

constexpr int kFloodSenders = 3;

// `senders` threads sharing `perSecond` (0: unthrottled) for `duration`, while `each` runs once
// a second. Datagrams sent per second.
double RunFlood(double perSecond, std::chrono::seconds duration, const std::function<void()>& each,
                std::uint16_t onlyPort = 0) {
    // The rate is split evenly: 100,000/s gives each of the three senders 33,333.3/s. An
    // unthrottled 0 stays 0 for each. Seeds are 9, 10 and 11. `each` runs on the calling thread
    // after every 1 s sleep, about ten times over 10 s. The returned rate divides by the time up
    // to after the joins.
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sent{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kFloodSenders; ++i) {
        senders.emplace_back(Flood, std::ref(stop), std::ref(sent), perSecond / kFloodSenders, 9 + i,
                             onlyPort);
    }
    auto t0 = Clock::now();
    while (Clock::now() - t0 < duration) {
        std::this_thread::sleep_for(1s);
        each();
    }
    stop = true;
    for (auto& s : senders) {
        s.join();
    }
    return static_cast<double>(sent) / std::chrono::duration<double>(Clock::now() - t0).count();
}

// The generator alone, unthrottled, into a socket nobody reads: the machine's ceiling.
void BM_FloodCeiling(benchmark::State& state) {
    // The sink is bound but never read. Once its receive buffer fills, the kernel drops the rest,
    // so only the sending side is measured. The iteration time is the nominal 5 s, not the
    // measured time.
    for (auto _ : state) {
        constexpr std::uint16_t kSinkPort = 9799;
        int sink = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(kSinkPort);
        inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
        if (bind(sink, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            state.SkipWithError("sink socket");
            return;
        }
        // All three senders aim at the sink port, and there is nothing to do once a second.
        double rate = RunFlood(
            0, 5s, [] {}, kSinkPort);
        close(sink);
        state.SetIterationTime(5);
        state.counters["ceiling_per_s"] = rate;
    }
}
BENCHMARK(BM_FloodCeiling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The console under a flood of `range(0)` datagrams a second with 100 devices heartbeating.
void BM_Flood(benchmark::State& state) {
    // Starts with timers set to false. The heartbeat check then runs from the lambda below, once a
    // second, on this thread. 100 devices heartbeat every second.
    const std::size_t devices = 100;
    for (auto _ : state) {
        Run run;
        if (!run.Start(state,
                       {"--devices", std::to_string(devices), "--seed", "5", "--heartbeat-seconds", "1"},
                       false)) {
            return;
        }
        run.DiscoverAll(devices);
        double rss0 = RssMb();
        double rssMax = rss0;
        // The counters are snapshotted after discovery, so "queued" and "drops" cover the flood
        // window only.
        auto before = run.link->counters();
        double cpu0 = CpuSeconds();
        // g_generatorCpu is global and accumulates across runs (100,000, then 200,000), so it is
        // reset here. Its total is complete once RunFlood has joined its senders.
        g_generatorCpu = 0;
        auto t0 = Clock::now();
        // The heartbeat check once a second: a device whose heartbeats drown is gone in 4 s.
        double rate = RunFlood(static_cast<double>(state.range(0)), 10s, [&] {
            run.link->CheckManageApHeartbeat();
            rssMax = std::max(rssMax, RssMb());
        });
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        auto c = run.link->counters();
        state.SetIterationTime(wall);
        state.counters["junk_per_s"] = rate;
        // The generator runs in this process: its threads' time is taken out.
        state.counters["console_cpu_pct_one_core"] = 100.0 * (CpuSeconds() - cpu0 - g_generatorCpu) / wall;
        state.counters["generator_cpu_pct_one_core"] = 100.0 * g_generatorCpu / wall;
        state.counters["managed"] = static_cast<double>(run.link->managed().size());
        double queued = 0;
        double dropped = 0;
        // The three queues are indexed 0 to 2, and each is differenced against the post-discovery
        // snapshot.
        for (int q = 0; q < 3; ++q) {
            queued += static_cast<double>(c.queued[q] - before.queued[q]);
            dropped += static_cast<double>(c.dropped[q] - before.dropped[q]);
        }
        state.counters["queued_per_s"] = queued / wall;
        state.counters["queue_drops"] = dropped;
        state.counters["rss_growth_mb"] = rssMax - rss0;
    }
}
BENCHMARK(BM_Flood)->Arg(100000)->Arg(200000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace cpe

BENCHMARK_MAIN();
