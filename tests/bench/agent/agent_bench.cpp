// The agent at 10,000 devices. Not part of the test run; start inside a private namespace:
//   scripts/netns-run build/bench/agent_bench
// (CPE_BIN_DIR=<build>/bin when the simulator is not where the build put it).
// BM_Render: the exposition text of a snapshot (target <= 50 ms) and its size. BM_Collect: the
// snapshot from a store of 10,000 rows. BM_ScrapedFleet: 10,000 simulated devices heartbeating
// every second against the link and store, the agent's HTTP server scraped once a second; every
// heartbeat received must be acknowledged.
#include "EventLogReader.h"
#include "HttpProbe.h"
#include "SimProcess.h"
#include "agent/AgentServer.h"
#include "agent/AgentService.h"
#include "bench/store/bench_devices.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <thread>

namespace cpe::agent {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr int kDevices = 10000;

FleetSnapshot SyntheticSnapshot(int devices) {
    FleetSnapshot s;
    for (int n = 0; n < devices; ++n) {
        s.devices.push_back({bench::FleetDevice(n), true, n % 10 != 0});
    }
    s.requests[KORVA_APConfigGetRequest] = {static_cast<std::uint64_t>(devices), 12, 9990, 10};
    return s;
}

void BM_Render(benchmark::State& state) {
    const FleetSnapshot snapshot = SyntheticSnapshot(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = RenderFleetMetrics(snapshot, {"1.0.0", 1.7e9});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Render)->Arg(1000)->Arg(kDevices)->Unit(benchmark::kMillisecond);

void BM_Collect(benchmark::State& state) {
    bench::BenchDir dir;
    CSqlManagement store(dir.path());
    for (int n = 0; n < static_cast<int>(state.range(0)); ++n) {
        store.SaveApInfo(bench::FleetDevice(n));
    }
    DeviceStoreAdapter<CSqlManagement> port(store);
    LinkOptions options;
    options.timerThreads = false;
    AcTransmitManage link(port, options); // no sockets: an empty table, every device down
    for (auto _ : state) {
        const FleetSnapshot s = TakeFleetSnapshot(store, link);
        benchmark::DoNotOptimize(s.devices.data());
    }
}
BENCHMARK(BM_Collect)->Arg(kDevices)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Arguments: seconds, and whether the server is scraped (0: the same window unscraped, the
// baseline of the run).
void BM_ScrapedFleet(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    const bool scraped = state.range(1) != 0;
    for (auto _ : state) {
        bench::BenchDir dir;
        CSqlManagement store(dir.path());
        DeviceStoreAdapter<CSqlManagement> port(store);
        LinkOptions options;
        options.loopback = true;
        AcTransmitManage link(port, options);
        if (!link.Init()) {
            state.SkipWithError(("sockets: " + link.error()).c_str());
            return;
        }
        e2e::SimProcess sim;
        std::string why;
        const std::string events = (dir.path() / "events.jsonl").string();
        if (!sim.Start({"--loopback", "--quiet", "--devices", std::to_string(kDevices), "--seed", "4",
                        "--heartbeat-seconds", "1", "--events", events},
                       60s, why)) {
            state.SkipWithError(("cpe-sim: " + why).c_str());
            return;
        }
        AgentService service(
            store, link, {"1.0.0", 0}, [](const std::vector<FleetDevice>&) { return "[]"; },
            [] { return true; });
        AgentServer server(service);
        std::string error;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!server.Start(any, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Discovery until every report is stored (a few passes: broadcasts may be lost).
        const auto discoverStart = Clock::now();
        std::vector<std::string> macs;
        while (Clock::now() - discoverStart < 60s) {
            link.SendDiscover();
            std::this_thread::sleep_for(3s);
            store.GetAllApMac(macs);
            if (macs.size() >= static_cast<std::size_t>(kDevices)) {
                break;
            }
        }
        const auto before = link.counters();
        const double cpu0 = CpuSeconds();
        std::vector<double> scrapeMs;
        std::size_t bytes = 0;
        std::size_t up = 0;
        const auto t0 = Clock::now();
        for (int s = 0; s < seconds; ++s) {
            const auto start = Clock::now();
            if (!scraped) {
                std::this_thread::sleep_until(start + 1s);
                continue;
            }
            const e2e::HttpReply reply = e2e::HttpGet("127.0.0.1", server.port(), "/metrics", 10s);
            scrapeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            bytes = reply.body.size();
            up = 0;
            for (std::size_t at = 0; (at = reply.body.find("korva_cpe_up{", at)) != std::string::npos; ++at) {
                up += reply.body.compare(reply.body.find('}', at) + 1, 3, " 1\n") == 0 ? 1 : 0;
            }
            std::this_thread::sleep_until(start + 1s);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        // Let the last heartbeats of the window reach the manager thread before counting.
        std::this_thread::sleep_for(200ms);
        const auto after = link.counters();
        state.counters["cpu_pct_one_core"] = 100.0 * (CpuSeconds() - cpu0) / wall;
        server.Stop();
        sim.Stop();
        std::sort(scrapeMs.begin(), scrapeMs.end());
        state.SetIterationTime(wall);
        state.counters["stored"] = static_cast<double>(macs.size());
        state.counters["up_last_scrape"] = static_cast<double>(up);
        state.counters["metrics_bytes"] = static_cast<double>(bytes);
        state.counters["scrape_ms_median"] = scrapeMs.empty() ? 0 : scrapeMs[scrapeMs.size() / 2];
        state.counters["scrape_ms_max"] = scrapeMs.empty() ? 0 : scrapeMs.back();
        state.counters["heartbeats_received"] = static_cast<double>(after.heartbeats - before.heartbeats);
        state.counters["heartbeats_acknowledged"] =
            static_cast<double>(after.acknowledged - before.acknowledged);
        state.counters["queue_drops"] = static_cast<double>(after.dropped[1] - before.dropped[1]);
    }
}
BENCHMARK(BM_ScrapedFleet)
    ->Args({30, 0})
    ->Args({30, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace cpe::agent

BENCHMARK_MAIN();
