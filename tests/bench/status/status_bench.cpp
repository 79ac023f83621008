// Status page over 10,000 stored devices: a list refresh (query, model, repaint) and a search
// keystroke (query on the new text, model, repaint), offscreen.
#include "bench_devices.h"
#include "engine/PageLinkAdapter.h"
#include "pages/status/CStatusDlg.h"
#include "store/CSqlManagement.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace cpe::bench {
namespace {

// The number of devices saved into the store before the page is built.
constexpr int kDevices = 10000;

// No discovery runs in the benchmark: the link has nothing searched and sends nothing.
class IdleLink final : public IPageLink {
public:
    void RefreshCaptureDevices() override {}
    void SendUnmanage() override {}
    void RemoveSearchedAps() override {}
    void PurgeStore() override {}
    void SendDiscover() override {}
    void SetFilter(bool, const MacBytes&) override {}
    std::vector<ap_info_stu> GetSearchedApList(int, const std::string&) override { return {}; }
    bool SendPacketMutilcast(const std::string&, int, std::span<const std::uint8_t>, const std::string&,
                             bool) override {
        return true;
    }
    void UpdateManageApIp(const std::string&, const std::string&, const std::string&) override {}
};

class NoMessages final : public IOperatorMessages {
public:
    void ShowMessage(const std::string&, MessageIcon, bool) override {}
};

// Members are initialised in declaration order, so dir must stay above store, and store above
// storeAdapter, which each use the member before them.
struct Page {
    BenchDir dir;
    CSqlManagement store{dir.path()};
    PageStoreAdapter storeAdapter{store};
    IdleLink link;
    NoMessages messages;
    std::unique_ptr<CStatusDlg> page;

    // The store is filled before the page is created, so the page's first listing already sees all
    // 10,000 devices.
    Page() {
        for (int i = 0; i < kDevices; ++i) {
            store.SaveApInfo(FleetDevice(i));
        }
        page = std::make_unique<CStatusDlg>(
            ShellLook{}, PageServices{&link, &storeAdapter, &messages, {}, {}, {}}, nullptr);
        page->resize(915, 605);
        page->show();
    }
};

// A function-local static builds the page once, on first use, and shares it between both
// benchmarks, so filling the store is never timed.
Page& GetPage() {
    static Page page;
    return page;
}

void BM_UpdateListData(benchmark::State& state) {
    Page& p = GetPage();
    // Clears any text left by the keystroke benchmark so the refresh lists devices unfiltered.
    p.page->searchEdit()->clear();
    for (auto _ : state) {
        p.page->RefreshList();
        p.page->grid()->viewport()->repaint();
    }
    // Reports the model's row count after the last iteration.
    state.counters["rows"] = p.page->grid()->model()->rowCount();
}
BENCHMARK(BM_UpdateListData)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    Page& p = GetPage();
    // Alternates between one and two characters typed, as a keystroke and its undo.
    const QString texts[] = {"cpe-1", "cpe-12"};
    // The counter alternates the two texts: even iterations set "cpe-1", odd ones "cpe-12".
    int i = 0;
    for (auto _ : state) {
        p.page->searchEdit()->setText(texts[i++ % 2]);
        p.page->grid()->viewport()->repaint();
    }
    state.counters["rows"] = p.page->grid()->model()->rowCount();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cpe::bench

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is constructed, so the benchmark runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
