// Soak: 1,000 simulated devices for half an hour with churn (devices falling silent and coming
// back, restarting, changing address) against the real start-up, link and store, with the
// operator searching and paging the status page form every few seconds. Once a minute it samples
// the process's resident memory, threads and open files, and judges the device list against the
// simulator's own record. Run it inside a private network namespace:
//   scripts/netns-run build/bench/soak_bench [--minutes 30] [--devices 1000] [--seed 7]
#include "SimProcess.h"
#include "engine/Engine.h"
#include "engine/PageLinkAdapter.h"
#include "forms/status/StatusPageForm.h"
#include "proc_sample.h"
#include "soak_truth.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace cpe;
using Clock = std::chrono::steady_clock;

// Passed to the simulator as its heartbeat interval, and to CheckTruth as the heartbeat period it
// judges silences against.
constexpr double kHeartbeatSeconds = 5;
// Passed to the simulator as --reboot-seconds.
constexpr double kRebootSeconds = 15;
constexpr auto kOperatorPeriod = std::chrono::seconds(3);
// The first churn round waits a minute; rounds then follow every 10 s.
constexpr auto kChurnPeriod = std::chrono::seconds(10);
constexpr auto kSearchPeriod = std::chrono::minutes(2);
constexpr auto kSamplePeriod = std::chrono::minutes(1);
constexpr int kSteadyMinute = 5;     // memory, threads and files are judged after this minute
constexpr double kRssGrowthMb = 5.0; // allowed growth after it
constexpr int kCountSlack = 2;       // threads / files that may come and go (short-lived workers)

// The benchmark sends on every adapter it sees; it refuses to run where there is more than lo.
bool OnlyLoopback() {
    // Any entry without IFF_LOOPBACK makes the result false. getifaddrs lists an entry per address
    // per interface, so every one is checked. An error counts as "not only loopback", and an empty
    // list passes.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool only = true;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        only = only && (a->ifa_flags & IFF_LOOPBACK) != 0;
    }
    freeifaddrs(list);
    return only;
}

// Takes the value after the first matching flag. A flag given last, with no value after it, falls
// back to the default. atoi turns a non-number into 0.
int Arg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

class CountedMessages final : public IOperatorMessages {
public:
    // Prints each message to stderr, ignoring the icon and the flag.
    void ShowMessage(const std::string& text, MessageIcon, bool) override {
        std::fprintf(stderr, "soak_bench: operator message: %s\n", text.c_str());
    }
};

class NoHost final : public IPageHost {
public:
    // There is no window, so navigation and auto-refresh requests are ignored.
    void SetNavigationEnabled(bool) override {}
    void SetAutoRefresh(bool) override {}
};

// The page's timers, ticked by the main loop (workers may arm them).
class LoopTimers final : public IPageTimers {
public:
    // Arming an id that is already armed replaces its deadline. The first firing is periodMs after
    // this call.
    void StartTimer(int id, int periodMs, bool singleShot) override {
        std::lock_guard lock(mutex_);
        timers_[id] = {Clock::now() + std::chrono::milliseconds(periodMs), periodMs, singleShot};
    }
    void KillTimer(int id) override {
        std::lock_guard lock(mutex_);
        timers_.erase(id);
    }
    // Each due timer is rescheduled from now, not from its old deadline, so a late pass fires it
    // once rather than in a burst. With the main loop sleeping 100 ms, periods below that are
    // coarsened to the loop's pace.
    std::vector<int> Due() {
        std::lock_guard lock(mutex_);
        std::vector<int> due;
        const auto now = Clock::now();
        for (auto& [id, t] : timers_) {
            if (now >= t.next) {
                due.push_back(id);
                t.next = now + std::chrono::milliseconds(t.periodMs);
            }
        }
        return due;
    }

private:
    struct Timer {
        Clock::time_point next;
        int periodMs = 0;
        bool singleShot = false;
    };
    // Guards the map, since workers may arm or kill timers while the main loop calls Due.
    std::mutex mutex_;
    std::map<int, Timer> timers_;
};

struct Churn {
    // Running totals over the whole soak, copied into each minute's row.
    int silencedShort = 0, silencedLong = 0, restarted = 0, moved = 0;
};

// Each round some devices fall silent for a while (short: they must stay listed; long: they must
// go), restart (they stop heartbeating until the next search) or change address.
void ChurnRound(int control, std::mt19937& rng, int devices, Churn& churn) {
    // Each round sends 12 commands in one write: 5 short silences of 8–17 s, 2 long ones of 50–89
    // s, 2 restarts and 3 moves. A draw of 13 gives a short silence of 8 + 13 % 10 = 11 s. Devices
    // are drawn independently, so one may get several commands.
    std::uniform_int_distribution<int> pick(0, devices - 1);
    std::string commands;
    auto add = [&](const std::string& line) { commands += line + "\n"; };
    for (int k = 0; k < 5; ++k, ++churn.silencedShort) {
        add("silence " + std::to_string(pick(rng)) + " " + std::to_string(8 + pick(rng) % 10));
    }
    for (int k = 0; k < 2; ++k, ++churn.silencedLong) {
        add("silence " + std::to_string(pick(rng)) + " " + std::to_string(50 + pick(rng) % 40));
    }
    for (int k = 0; k < 2; ++k, ++churn.restarted) {
        add("restart " + std::to_string(pick(rng)));
    }
    for (int k = 0; k < 3; ++k, ++churn.moved) {
        const int n = churn.moved;
        add("move " + std::to_string(pick(rng)) + " 127.2." + std::to_string(n / 250 % 250) + "." +
            std::to_string(n % 250 + 2));
    }
    (void)!write(control, commands.data(), commands.size());
}

// The operator at the status page: a search text, a page, a sort order, a page size.
void OperatorStep(StatusPageForm& page, std::mt19937& rng, int& operations) {
    // One of four actions is picked by rng() % 4. The empty text appears three times, so clearing
    // the search is the most common search action. The page is drawn from 1..pageCount, and max(1,
    // …) keeps the modulus nonzero when there are no pages. Header clicks cover columns 0–5, and
    // page sizes index into kPageSizes.
    static const char* const kTexts[] = {"", "cpe", "127.1.0.1", "Station", "", "5.", "ap-", ""};
    DeviceListForm& list = page.list();
    switch (rng() % 4) {
    case 0:
        list.OnSearchTextChanged(kTexts[rng() % std::size(kTexts)]);
        break;
    case 1:
        list.RefreshPage(1 + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, list.pageCount()))));
        break;
    case 2:
        list.OnHeaderClicked(static_cast<int>(rng() % 6));
        break;
    default:
        list.OnPageSizeChanged(static_cast<int>(rng() % kPageSizes.size()));
        break;
    }
    ++operations;
}

// Reads the whole device list in pages of 500 into a MAC-to-IP map. It stops on a failed query,
// the last page or an empty page. emplace keeps the first IP if a MAC repeats.
std::unordered_map<std::string, std::string> StoredDevices(CSqlManagement& store) {
    std::unordered_map<std::string, std::string> stored;
    constexpr int kPageSize = 500;
    for (int page = 1;; ++page) {
        std::vector<ap_info_stu> rows;
        int pages = 0, online = 0;
        if (!store.GetApInfoList(1, "", kPageSize, page, true, rows, pages, online)) {
            break;
        }
        for (const ap_info_stu& r : rows) {
            stored.emplace(r.mac(), r.ip());
        }
        if (page >= pages || rows.empty()) {
            break;
        }
    }
    return stored;
}

// Asks the simulator, through the FIFO, to dump its record to `path`. It waits up to 10 s for the
// exact "dumped <path>" line, so the file is complete before it is read. The JSON is parsed
// without exceptions, and unparsable content returns false.
bool ReadTruth(e2e::SimProcess& sim, int control, const std::string& path, nlohmann::json& truth) {
    const std::string command = "dump " + path + "\n";
    (void)!write(control, command.data(), command.size());
    std::string line;
    if (!sim.ReadLine(line, std::chrono::seconds(10)) || line != "dumped " + path) {
        return false;
    }
    std::ifstream in(path);
    truth = nlohmann::json::parse(in, nullptr, false);
    return !truth.is_discarded();
}

// One row per minute sampled, in order.
struct Row {
    int minute;
    soak::ProcSample proc;
    soak::TruthCheck truth;
    int stored;
    int operations;
    Churn churn;
};

void PrintRow(const Row& r) {
    // The columns follow the header printed in main; the truth check's examples go on indented
    // lines underneath.
    std::printf("%6d %8.1f %7.1f %7.1f %7d %5d %7d %6d %6d %5d %5d %6d %8.1f %6d %6d/%d/%d/%d\n", r.minute,
                r.proc.rssMb, r.proc.heapMb, r.proc.sqliteMb, r.proc.threads, r.proc.openFiles, r.stored,
                r.truth.simAlive, r.truth.simDead, r.truth.lost, r.truth.keptDead, r.truth.staleAddress,
                r.truth.longestListedSilence, r.operations, r.churn.silencedShort, r.churn.silencedLong,
                r.churn.restarted, r.churn.moved);
    for (const std::string& e : r.truth.examples) {
        std::printf("       %s\n", e.c_str());
    }
    std::fflush(stdout);
}

bool Verdict(const std::vector<Row>& rows) {
    // The baseline is row 4 (minute 5) only when there are more than 10 rows; otherwise it is row
    // 0. With 30 rows the base is minute 5, and with 8 rows it is minute 1.
    const std::size_t steady = rows.size() > static_cast<std::size_t>(kSteadyMinute) * 2
                                   ? static_cast<std::size_t>(kSteadyMinute) - 1
                                   : 0;
    const Row& base = rows[steady];
    double rssMax = base.proc.rssMb;
    int threadsMin = base.proc.threads, threadsMax = base.proc.threads;
    int filesMin = base.proc.openFiles, filesMax = base.proc.openFiles;
    int lost = 0, kept = 0, stale = 0;
    // Device faults are summed over every row, warm-up included. Memory, threads and files count
    // only from the baseline on.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lost += rows[i].truth.lost;
        kept += rows[i].truth.keptDead;
        stale += rows[i].truth.staleAddress;
        if (i < steady) {
            continue;
        }
        rssMax = std::max(rssMax, rows[i].proc.rssMb);
        threadsMin = std::min(threadsMin, rows[i].proc.threads);
        threadsMax = std::max(threadsMax, rows[i].proc.threads);
        filesMin = std::min(filesMin, rows[i].proc.openFiles);
        filesMax = std::max(filesMax, rows[i].proc.openFiles);
    }
    // Growth is the peak after the baseline, not the last value. A base of 120.0 MB and a peak of
    // 124.5 MB give 4.5 MB, within the 5 MB limit.
    const double growth = rssMax - base.proc.rssMb;
    std::printf("\nheap in use %.1f -> %.1f MB, SQLite %.1f -> %.1f MB (minute %d to the last)",
                base.proc.heapMb, rows.back().proc.heapMb, base.proc.sqliteMb, rows.back().proc.sqliteMb,
                base.minute);
    const bool memoryOk = growth <= kRssGrowthMb;
    const bool threadsOk = threadsMax - threadsMin <= kCountSlack;
    const bool filesOk = filesMax - filesMin <= kCountSlack;
    const bool devicesOk = lost == 0 && kept == 0 && stale == 0;
    std::printf("\nfrom minute %d: RSS %.1f -> max %.1f MB (growth %.1f MB, limit %.1f): %s\n", base.minute,
                base.proc.rssMb, rssMax, growth, kRssGrowthMb, memoryOk ? "flat" : "GROWS");
    std::printf("threads %d..%d: %s; open files %d..%d: %s\n", threadsMin, threadsMax,
                threadsOk ? "flat" : "GROW", filesMin, filesMax, filesOk ? "flat" : "GROW");
    std::printf("devices: %d lost while alive, %d kept after 40 s of silence, %d stale addresses: %s\n", lost,
                kept, stale, devicesOk ? "ok" : "FAULTS");
    const bool pass = memoryOk && threadsOk && filesOk && devicesOk;
    std::printf("verdict: %s\n", pass ? "PASS" : "FAIL");
    return pass;
}

} // namespace

// The order matters here. SQLite counting is switched on before the engine opens the store. The
// simulator is started with the FIFO path before this side opens the FIFO. Exit codes are 2 for a
// wrong environment, 1 for a set-up failure or FAIL, and 0 for PASS.
int main(int argc, char** argv) {
    const int minutes = Arg(argc, argv, "--minutes", 30);
    const int devices = Arg(argc, argv, "--devices", 1000);
    const int seed = Arg(argc, argv, "--seed", 7);
    if (!OnlyLoopback()) {
        std::fprintf(stderr, "soak_bench: run it in a private network namespace (scripts/netns-run)\n");
        return 2;
    }
    soak::CountSqliteMemory();
    char dirTemplate[] = "/tmp/soak_bench.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("soak_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path home = dirTemplate;
    const std::string fifo = (home / "control").string();
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        std::perror("soak_bench: mkfifo");
        return 1;
    }
    e2e::SimProcess sim;
    std::string why;
    if (!sim.Start({"--loopback", "--devices", std::to_string(devices), "--seed", std::to_string(seed),
                    "--heartbeat-seconds", std::to_string(kHeartbeatSeconds), "--reboot-seconds",
                    std::to_string(kRebootSeconds), "--control", fifo, "--quiet"},
                   std::chrono::seconds(60), why)) {
        std::fprintf(stderr, "soak_bench: cpe-sim: %s\n", why.c_str());
        return 1;
    }
    // Opening a FIFO for writing blocks until a reader has it open, so this waits for the
    // simulator's end of the control channel.
    const int control = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);

    EngineOptions options;
    options.program = "soak_bench";
    options.home = home;
    options.loopback = true;
    options.storeNotifier = [](const std::string& m) { std::fprintf(stderr, "soak_bench: %s\n", m.c_str()); };
    Engine engine(std::move(options));
    // All three must hold: a running start, an open store and a running link. Otherwise both error
    // texts are printed and the run ends.
    if (engine.Begin() != Engine::Start::Running || !engine.storeOpen() || !engine.linkRunning()) {
        std::fprintf(stderr, "soak_bench: the engine did not start: %s %s\n", engine.storeError().c_str(),
                     engine.linkError().c_str());
        return 1;
    }
    PageLinkAdapter pageLink(engine.link());
    PageStoreAdapter pageStore(engine.store());
    CountedMessages messages;
    NoHost host;
    LoopTimers timers;
    StatusPageForm page(pageStore, pageLink, messages, host, timers);
    std::mt19937 rng(static_cast<unsigned>(seed));

    std::printf(
        "soak: %d devices, %d minutes, heartbeat %.0f s; churn every %lld s, operator every %lld s, "
        "search every %lld min\n",
        devices, minutes, kHeartbeatSeconds, static_cast<long long>(kChurnPeriod.count()),
        static_cast<long long>(kOperatorPeriod.count()),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::minutes>(kSearchPeriod).count()));
    std::printf("%6s %8s %7s %7s %7s %5s %7s %6s %6s %5s %5s %6s %8s %6s %s\n", "minute", "RSS MB", "heap",
                "SQLite", "threads", "fds", "listed", "alive", "dead", "lost", "kept", "stale", "silence",
                "ops", "churn s/l/r/m");
    const auto start = Clock::now();
    auto nextOperator = start + kOperatorPeriod;
    auto nextChurn = start + std::chrono::minutes(1); // the fleet is found first
    // The first search happens on the first pass.
    auto nextSearch = start;
    auto nextSample = start + kSamplePeriod;
    const std::string truthPath = (home / "truth.json").string();
    std::vector<Row> rows;
    Churn churn;
    int operations = 0;
    // The loop ends once `minutes` rows exist; with one row a minute, that is the run's length.
    // The 100 ms sleep sets the granularity of every schedule below.
    while (static_cast<int>(rows.size()) < minutes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int id : timers.Due()) {
            page.OnTimer(id);
        }
        const auto now = Clock::now();
        // The search and the operator step only run while the page is idle; otherwise they are
        // retried on the next pass.
        if (now >= nextSearch && page.idle()) {
            page.OnSearchClicked();
            nextSearch = now + kSearchPeriod;
        }
        if (now >= nextOperator && page.idle()) {
            OperatorStep(page, rng, operations);
            nextOperator = now + kOperatorPeriod;
        }
        if (now >= nextChurn) {
            ChurnRound(control, rng, devices, churn);
            nextChurn = now + kChurnPeriod;
        }
        if (now >= nextSample) {
            // Adding the period to the old deadline, rather than to now, keeps the samples on a
            // minute grid even when a pass runs late.
            nextSample += kSamplePeriod;
            Row row{static_cast<int>(rows.size()) + 1, soak::SampleSelf(), {}, 0, operations, churn};
            nlohmann::json truth;
            // A missing or unparsable dump ends the soak with exit 1.
            if (!ReadTruth(sim, control, truthPath, truth)) {
                std::fprintf(stderr, "soak_bench: no answer from the simulator\n");
                return 1;
            }
            const auto stored = StoredDevices(engine.store());
            row.stored = static_cast<int>(stored.size());
            soak::TruthLimits limits;
            limits.heartbeatSeconds = kHeartbeatSeconds;
            row.truth = soak::CheckTruth(truth, stored, limits);
            PrintRow(row);
            rows.push_back(row);
        }
    }
    // The verdict is decided before shutdown. The engine stops before the FIFO is closed and the
    // simulator stopped.
    const bool pass = Verdict(rows);
    engine.Shutdown();
    close(control);
    sim.Stop();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return pass ? 0 : 1;
}
