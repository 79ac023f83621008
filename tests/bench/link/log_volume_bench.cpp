// Log bytes per hour of a fleet's heartbeats: the link's own handlers and heartbeat check driven
// through one hour of device time (a heartbeat from every device every 5 s, the check every 10 s)
// on a driven clock, writing a real log file. First arg: 1 is [Setting] LogHeartbeats=1 (a line
// per acknowledgement, as every run logged before the summary), 0 the summary a minute. Second
// arg: 1 the run's cap, 0 no cap (the uncapped volume). No sockets: no adapter reaches the devices.
#include "link/AcTransmitManage.h"
#include "link/log.h"
#include "unit/link/fake_store.h"
#include "unit/link/test_packets.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace cpe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kDevices = 1000;
constexpr auto kHeartbeatPeriod = 5s;
constexpr auto kRun = 1h;

std::string MacOf(std::size_t i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:4b:56:00:%02zx:%02zx", i >> 8, i & 0xff);
    return text;
}

std::string IpOf(std::size_t i) {
    return "10.77." + std::to_string(i >> 8) + "." + std::to_string((i & 0xff) + 1);
}

void BM_LogBytesPerHour(benchmark::State& state) {
    const bool everyLine = state.range(0) != 0;
    const std::uint64_t cap = state.range(1) != 0 ? kLogCapBytes : UINT64_MAX;
    const fs::path dir = fs::temp_directory_path() / ("cpe-logvolume-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(dir);
        CloseLogForTests();
        if (!OpenLog(dir, nullptr, cap)) {
            state.SkipWithError("cannot open a log");
            return;
        }
        test::FakeStore store;
        std::chrono::steady_clock::time_point now{};
        LinkOptions options{false, false, 16, [] { return std::vector<LocalAdapter>{}; }, {}};
        options.logHeartbeats = everyLine;
        options.clock = [&now] { return now; };
        AcTransmitManage link(store, options);
        std::vector<ap_packet_info> heartbeats;
        for (std::size_t i = 0; i < kDevices; ++i) {
            link.ManageDiscoverPacket(test::DevicePacket(1, MacOf(i), IpOf(i), test::Payload(109)));
            link.ManageConfigPacket(test::DevicePacket(2, MacOf(i), IpOf(i), test::Payload(760)));
            heartbeats.push_back(test::DevicePacket(15, MacOf(i), IpOf(i), test::Payload(40)));
        }
        const auto startSize = fs::file_size(LogFilePath());
        const auto end = now + kRun;
        auto nextCheck = now + kHeartbeatCheckPeriod;
        const auto started = std::chrono::steady_clock::now();
        for (; now < end; now += kHeartbeatPeriod) {
            for (const auto& packet : heartbeats) {
                link.ManageHeartbeatPacket(packet);
            }
            while (nextCheck <= now) {
                link.CheckManageApHeartbeat();
                nextCheck += kHeartbeatCheckPeriod;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        const double bytes = static_cast<double>(fs::file_size(LogFilePath()) - startSize);
        state.counters["log_MB_per_hour"] = bytes / 1e6;
        state.counters["heartbeats"] = static_cast<double>(kDevices * (kRun / kHeartbeatPeriod));
        state.counters["managed"] = static_cast<double>(link.managed().size());
        CloseLogForTests();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_LogBytesPerHour)
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace cpe

BENCHMARK_MAIN();
