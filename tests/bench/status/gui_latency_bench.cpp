// How long the GUI thread is busy per list operation while a fleet heartbeats: the status page at
// page size 100 over the real link and store, with cpe-sim's devices heartbeating every second on
// loopback. Prints p50, p99 and max per operation. Run it inside a private network namespace:
//   scripts/netns-run build/bench/gui_latency_bench [--devices 5000] [--operations 300]
#include "SimProcess.h"
#include "engine/PageLinkAdapter.h"
#include "link/AcTransmitManage.h"
#include "link/IDeviceStore.h"
#include "pages/status/CStatusDlg.h"
#include "store/CSqlManagement.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ifaddrs.h>
#include <net/if.h>
#include <string>
#include <vector>

namespace {

using namespace cpe;

// The benchmark sends on every adapter it sees; it refuses to run where there is more than lo.
bool OnlyLoopback() {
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

class NoMessages final : public IOperatorMessages {
public:
    void ShowMessage(const std::string&, MessageIcon, bool) override {}
};

struct Figures {
    double p50, p99, max;
};

Figures Percentiles(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    return {at(0.50), at(0.99), ms.back()};
}

// Runs `operation` n times with the event loop turning in between (heartbeats arrive, the
// up-time writer works), timing only the operation and its repaint on the GUI thread.
std::vector<double> Time(int n, CStatusDlg& page, const std::function<void(int)>& operation) {
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < n; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        timer.start();
        operation(i);
        page.grid()->viewport()->repaint();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

int Arg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int devices = Arg(argc, argv, "--devices", 5000);
    const int operations = Arg(argc, argv, "--operations", 300);
    if (!OnlyLoopback()) {
        std::fprintf(stderr,
                     "gui_latency_bench: run it in a private network namespace (scripts/netns-run)\n");
        return 2;
    }
    e2e::SimProcess sim;
    std::string why;
    if (!sim.Start({"--loopback", "--devices", std::to_string(devices), "--seed", "11", "--quiet"},
                   std::chrono::seconds(30), why)) {
        std::fprintf(stderr, "gui_latency_bench: cpe-sim: %s\n", why.c_str());
        return 1;
    }
    QTemporaryDir home;
    CSqlManagement store(home.path().toStdString());
    DeviceStoreAdapter<CSqlManagement> storePort(store);
    LinkOptions options;
    options.loopback = true;
    AcTransmitManage link(storePort, options);
    if (!link.Init(3, 2000)) {
        std::fprintf(stderr, "gui_latency_bench: %s\n", link.error().c_str());
        return 1;
    }
    PageLinkAdapter pageLink(link);
    PageStoreAdapter pageStore(store);
    NoMessages messages;
    CStatusDlg page(ShellLook{}, PageServices{&pageLink, &pageStore, &messages, {}, {}, {}}, nullptr);
    page.resize(915, 605);
    page.show();
    const int pageSize100 = 3;
    page.pageSizeList()->setCurrentIndex(pageSize100);
    emit page.pageSizeList()->activated(pageSize100);

    // Discovery until every device has reported (bounded), its ticks driven once a second.
    page.OnSearchClicked();
    QElapsedTimer wait;
    wait.start();
    while (page.form().list().onlineCount() < devices && wait.elapsed() < 120000) {
        QElapsedTimer second;
        second.start();
        while (second.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        page.OnTimer(StatusPageForm::kDiscoveryTimer);
        page.RefreshList();
    }
    if (!page.form().idle()) {
        page.OnSearchClicked(); // stop: the measured list is the idle one
    }
    std::printf("devices online: %d of %d after %.1f s\n", page.form().list().onlineCount(), devices,
                static_cast<double>(wait.elapsed()) / 1000.0);

    const QString keys[] = {"1", "12", "1", "", "AP", "A", ""};
    const struct {
        const char* name;
        std::function<void(int)> run;
    } cases[] = {
        {"UpdateListData", [&](int) { page.RefreshList(); }},
        {"search keystroke", [&](int i) { page.searchEdit()->setText(keys[i % std::size(keys)]); }},
        {"header click", [&](int i) { page.OnHeaderClicked(i % 2 ? 4 : 7); }},
    };
    std::printf("%-18s %9s %9s %9s   (GUI thread ms, %d operations each, page size 100)\n", "operation",
                "p50", "p99", "max", operations);
    for (const auto& c : cases) {
        const Figures f = Percentiles(Time(operations, page, c.run));
        std::printf("%-18s %9.2f %9.2f %9.2f\n", c.name, f.p50, f.p99, f.max);
    }
    link.Shutdown();
    sim.Stop();
    return 0;
}
