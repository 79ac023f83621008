// The reboot and restore pages against cpe-sim on loopback: requests reach the devices with the
// bridged access point first, the grid follows each device's status live, and after the wait
// dialog's searches the devices are listed again as online (restored ones with factory values).
#include "PageFixture.h"
#include "link/AcTransmitManage.h"
#include "pages/maintenance/CRebootDlg.h"
#include "pages/maintenance/CRestoreDlg.h"
#include "shell/window/CWaitDlg.h"
#include "store/CSqlManagement.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <fstream>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kStation = "02:5a:00:00:00:10";
const std::string kPlain = "02:5a:00:00:00:20";
const std::string kAccessPoint = "02:5a:00:00:00:30";
const std::string kApSsidMac = "02:5a:00:00:00:31";

class MaintenanceLoopbackTest : public PageFixture<CMaintenancePageDlg> {
protected:
    // Three devices on 127.1.0.2-4: a station bridged to the access point listed after it.
    void StartFleet() {
        const std::string fleet = PathIn("fleet.json");
        std::ofstream(fleet) << R"({"devices": [
            {"mac": ")" << kStation
                             << R"(", "work_mode": 2, "bridge_mac": ")" << kApSsidMac << R"("},
            {"mac": ")" << kPlain
                             << R"(", "work_mode": 1, "ap_name": "Roof east", "ssid": "roof-link"},
            {"mac": ")" << kAccessPoint
                             << R"(", "work_mode": 1, "ssid_mac": ")" << kApSsidMac << R"("}]})";
        // Devices stay silent for 20 s x 0.05 after a reboot.
        StartSim({"--loopback", "--fleet", fleet, "--seed", "3", "--time-scale", "0.05"});
    }

    // The heartbeat check and retransmission are driven here, so silence is judged when the
    // test says, not after 30 real seconds.
    template <typename Page>
    void OpenDrivenPage() {
        DeviceStackOptions options = StackOptions();
        options.link.timerThreads = false;
        OpenPage<Page>(std::move(options));
    }

    // The shared wait, with this file's tick period.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::function<void()>& tick = {}, std::chrono::milliseconds every = 500ms) {
        return WaitUntil(done, timeout, {tick, every});
    }

    std::vector<std::string> StatusCells() {
        std::vector<std::string> cells;
        for (const DeviceRow& row : page->form().list().rows()) {
            cells.push_back(row.cells.back());
        }
        return cells;
    }
    bool AllShow(const std::string& text, std::size_t devices) {
        const auto cells = StatusCells();
        return cells.size() == devices &&
               std::all_of(cells.begin(), cells.end(), [&](const std::string& c) { return c == text; });
    }

    // A first search until every device is stored and listed.
    void DiscoverAll(std::size_t devices) {
        BeginDiscovery(*pageLink, false, {});
        ASSERT_TRUE(DiscoverUntil([&] { return AllShow("Online", devices); }, 20s))
            << "listed " << StatusCells().size();
    }

    // Until the heartbeat supervision has forgotten the silent devices (each check takes a life).
    void JudgeSilence() {
        for (int i = 0; i < 4; ++i) {
            link->CheckManageApHeartbeat();
        }
    }

    // The wait dialog's ticks, quickly; the searches run on their ticks as in a real minute.
    static void RunWaitToTheEnd(CWaitDlg& wait) {
        for (int i = 0; i < 200 && wait.result() != QDialog::Accepted; ++i) {
            wait.OnTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

TEST_F(MaintenanceLoopbackTest, RebootSendsTheAccessPointFirstFollowsTheStatusAndListsThemAgain) {
    StartFleet();
    OpenDrivenPage<CRebootDlg>();
    DiscoverAll(3);
    emit page->grid()->horizontalHeader()->sectionClicked(4);        // by address, ascending
    ASSERT_EQ(page->form().list().rows()[0].record.mac(), kStation); // listed before its access point
    emit page->grid()->horizontalHeader()->sectionClicked(0);
    ASSERT_EQ(page->form().list().TickedRows().size(), 3u);

    bool ran = false;
    answer = [&](QDialog& d) {
        auto& wait = dynamic_cast<CWaitDlg&>(d);
        ran = true;
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"dir", "tx"}, {"msg_type", 9}}) >= 3;
            },
            10s))
            << "not every device answered the reboot";
        // Within one live tick of the answers the grid shows "Restarting".
        int ticks = 0;
        EXPECT_TRUE(Until([&] { return AllShow("Restarting", 3); }, 3s,
                          [&] {
                              ++ticks;
                              page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
                          },
                          1s));
        EXPECT_LE(ticks, 2);
        // After the silence the supervision forgets them: the live status says so.
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"what", "back"}}) >= 3;
            },
            10s));
        JudgeSilence();
        page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
        EXPECT_TRUE(AllShow("Outline", 3));
        RunWaitToTheEnd(wait);
        return wait.result();
    };
    page->OnActionClicked();
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Are you sure you want to restart?"});

    const auto reboots = Events().Matching({{"dir", "rx"}, {"msg_type", 9}});
    ASSERT_EQ(reboots.size(), 3u);
    EXPECT_EQ(reboots[0]["mac"], kAccessPoint);
    EXPECT_EQ(reboots[1]["mac"], kStation);
    EXPECT_EQ(reboots[2]["mac"], kPlain);
    // The access point's request leaves before the others by the pause.
    EXPECT_GE(reboots[1]["time"].get<double>() - reboots[0]["time"].get<double>(), 0.15);

    // The final search and the refresh a second later list them again.
    EXPECT_TRUE(Until([&] { return AllShow("Online", 3); }, 20s,
                      [&] {
                          page->OnTimer(MaintenancePageForm::kRefreshTimer);
                          link->SendDiscover();
                      },
                      1s))
        << "status " << (StatusCells().empty() ? "none" : StatusCells()[0]);
}

TEST_F(MaintenanceLoopbackTest, RestoreResetsTheDeviceToFactoryValues) {
    StartFleet();
    OpenDrivenPage<CRestoreDlg>();
    DiscoverAll(3);
    int row = -1;
    for (std::size_t r = 0; r < page->form().list().rows().size(); ++r) {
        if (page->form().list().rows()[r].record.mac() == kPlain) {
            row = static_cast<int>(r);
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_EQ(page->form().list().rows()[static_cast<std::size_t>(row)].record.ssid(), "roof-link");
    page->OnCellClicked(page->grid()->model()->index(row, 0));

    answer = [&](QDialog& d) {
        auto& wait = dynamic_cast<CWaitDlg&>(d);
        EXPECT_EQ(wait.schedule().passesLeft(), 5);
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"what", "back"}}) >= 1;
            },
            10s));
        page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
        EXPECT_EQ(StatusCells()[static_cast<std::size_t>(row)], "Reseting");
        JudgeSilence();
        RunWaitToTheEnd(wait);
        return wait.result();
    };
    page->OnActionClicked();
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 10}}), 1u);
    EXPECT_EQ(Events().Count({{"what", "restored"}, {"mac", kPlain}}), 1u);

    ap_info_stu restored;
    EXPECT_TRUE(Until([&] { return store->GetApInfo(kPlain, restored) && restored.ap_status() == 1; }, 20s,
                      [&] { link->SendDiscover(); }, 1s));
    // The simulator's factory values: SSID "CPE-" and the MAC's last three bytes, access point mode.
    EXPECT_EQ(restored.ssid(), "CPE-000020");
    EXPECT_NE(restored.ap_name(), "Roof east");
    EXPECT_EQ(restored.work_mode(), 1);
}

} // namespace
} // namespace cpe::e2e
