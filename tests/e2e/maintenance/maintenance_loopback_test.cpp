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
#include <QLabel>
#include <QTableView>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kStation = "02:5a:00:00:00:10";
const std::string kPlain = "02:5a:00:00:00:20";
const std::string kAccessPoint = "02:5a:00:00:00:30";
const std::string kApSsidMac = "02:5a:00:00:00:31";

class MaintenanceLoopbackTest : public PageFixture<CMaintenancePageDlg> {
protected:
    void TearDown() override {
        if (controlFd_ >= 0) {
            ::close(controlFd_);
        }
        PageFixture::TearDown();
    }

    // Three devices on 127.1.0.2-4: a station bridged to the access point listed after it.
    // With `control`, the simulator takes commands (Control) as well.
    void StartFleet(bool control = false) {
        const std::string fleet = PathIn("fleet.json");
        std::ofstream(fleet) << R"({"devices": [
            {"mac": ")" << kStation
                             << R"(", "work_mode": 2, "bridge_mac": ")" << kApSsidMac << R"("},
            {"mac": ")" << kPlain
                             << R"(", "work_mode": 1, "ap_name": "Roof east", "ssid": "roof-link"},
            {"mac": ")" << kAccessPoint
                             << R"(", "work_mode": 1, "ssid_mac": ")" << kApSsidMac << R"("}]})";
        // Devices stay silent for 20 s x 0.05 after a reboot.
        std::vector<std::string> args = {"--loopback", "--fleet",      fleet, "--seed",
                                         "3",          "--time-scale", "0.05"};
        const std::string fifo = PathIn("control");
        if (control) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            args.insert(args.end(), {"--control", fifo});
        }
        StartSim(args);
        if (control) {
            controlFd_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(controlFd_, 0);
        }
    }
    void Control(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(controlFd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The page's own timers run meanwhile: the outcome timer puts the notice up by itself.
    std::string AwaitNotice(std::chrono::milliseconds timeout) {
        Until([&] { return !page->form().list().notice().text.empty(); }, timeout);
        return page->form().list().notice().text;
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

    int controlFd_ = -1;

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

    // Once back, each device is asked for a fresh report; the notice tells the outcome and the
    // list shows the stored reports without another search.
    EXPECT_EQ(AwaitNotice(30s), "3 of 3 devices confirmed the change");
    EXPECT_TRUE(page->form().list().notice().confirmed);
    EXPECT_TRUE(AllShow("Online", 3)) << "status " << (StatusCells().empty() ? "none" : StatusCells()[0]);
    EXPECT_EQ(page->panel()->noticeLabel()->text().toStdString(), "3 of 3 devices confirmed the change");
    Events().Refresh();
    EXPECT_GE(Events().Count({{"dir", "rx"}, {"msg_type", 2}, {"mac", kPlain}}), 3u)
        << "the first search's, the return's and the fresh one";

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
    EXPECT_EQ(AwaitNotice(30s), "1 of 1 devices confirmed the change");

    ap_info_stu restored;
    EXPECT_TRUE(Until([&] { return store->GetApInfo(kPlain, restored) && restored.ap_status() == 1; }, 20s,
                      [&] { link->SendDiscover(); }, 1s));
    // The simulator's factory values: SSID "CPE-" and the MAC's last three bytes, access point mode.
    EXPECT_EQ(restored.ssid(), "CPE-000020");
    EXPECT_NE(restored.ap_name(), "Roof east");
    EXPECT_EQ(restored.work_mode(), 1);
}

// A device that answers its reboot but stays away is named with its address; the others confirm.
TEST_F(MaintenanceLoopbackTest, ADeviceThatDoesNotComeBackIsNamedInTheNotice) {
    StartFleet(true);
    OpenDrivenPage<CRebootDlg>();
    DiscoverAll(3);
    std::string plainIp;
    for (const DeviceRow& row : page->form().list().rows()) {
        plainIp = row.record.mac() == kPlain ? row.record.ip() : plainIp;
    }
    emit page->grid()->horizontalHeader()->sectionClicked(0);
    ASSERT_EQ(page->form().list().TickedRows().size(), 3u);

    answer = [&](QDialog& d) {
        auto& wait = dynamic_cast<CWaitDlg&>(d);
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"what", "back"}}) >= 3;
            },
            10s));
        Control("silence 1 600"); // the second device of the fleet: kPlain
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"what", "silent"}, {"mac", kPlain}}) >= 1;
            },
            5s));
        JudgeSilence();
        RunWaitToTheEnd(wait);
        return wait.result();
    };
    page->OnActionClicked();

    const std::string notice = AwaitNotice(40s);
    EXPECT_EQ(notice, "2 of 3 devices confirmed the change; " + plainIp + " (" + kPlain +
                          "): did not come back within the wait");
    EXPECT_FALSE(page->form().list().notice().confirmed);
    // Failures are drawn in the failure colour.
    const QColor fail = look.textFailColor;
    EXPECT_EQ(page->panel()->noticeLabel()->styleSheet(),
              QString("color: rgb(%1,%2,%3)").arg(fail.red()).arg(fail.green()).arg(fail.blue()));
}

// A device that answers its reboot with a failure is named with its answer; nothing is awaited.
TEST_F(MaintenanceLoopbackTest, ARefusedRebootIsToldWithTheAnswer) {
    StartSim({"--loopback", "--devices", "2", "--seed", "3", "--time-scale", "0.05", "--fail", "9"});
    OpenDrivenPage<CRebootDlg>();
    DiscoverAll(2);
    emit page->grid()->horizontalHeader()->sectionClicked(0);
    answer = [&](QDialog& d) {
        auto& wait = dynamic_cast<CWaitDlg&>(d);
        EXPECT_TRUE(Events().WaitFor(
            [&](const auto&) {
                return Events().Count({{"dir", "tx"}, {"msg_type", 9}}) >= 2;
            },
            10s));
        RunWaitToTheEnd(wait);
        return wait.result();
    };
    page->OnActionClicked();
    const std::string notice = AwaitNotice(20s);
    EXPECT_EQ(notice.rfind("0 of 2 devices confirmed the change; ", 0), 0u) << notice;
    for (const DeviceRow& row : page->form().list().rows()) {
        EXPECT_NE(notice.find(row.record.mac() + "): the device refused the change (type 9: "),
                  std::string::npos)
            << notice;
    }
    EXPECT_FALSE(page->form().list().notice().confirmed);
}

} // namespace
} // namespace cpe::e2e
