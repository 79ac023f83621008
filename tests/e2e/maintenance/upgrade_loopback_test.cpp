// The upgrade page and dialog against cpe-sim on loopback, with the real cpe-fileserver as the
// dialog's child on a high port: the devices of the chosen model fetch the generated firmware by
// TFTP, report, restart and are listed again with their new version after the phase-2 searches;
// a fleet that fails its upgrades shows "Upgrade fail"; no server process outlives the dialog.
#include "PageFixture.h"
#include "core/paths.h"
#include "link/AcTransmitManage.h"
#include "pages/maintenance/CUpgradeConfigDlg.h"
#include "pages/maintenance/CUpgradeDlg.h"
#include "store/CSqlManagement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <csignal>
#include <fstream>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;
using Form = CUpgradeConfigForm;

constexpr int kServerPort = 16969;
constexpr std::size_t kFirmwareBytes = 300 * 1024;
const std::string kFirst = "02:5a:00:00:01:10";
const std::string kSecond = "02:5a:00:00:01:20";
const std::string kOther = "02:5a:00:00:01:30"; // another model: never asked

bool Alive(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

class UpgradeLoopbackTest : public PageFixture<CUpgradeDlg> {
protected:
    std::string firmware;

    // Two devices of one model and one of another, fetching from the console's server port.
    void StartFleet(std::vector<std::string> extra = {}) {
        const std::string fleet = PathIn("fleet.json");
        std::ofstream(fleet) << R"({"devices": [{"mac": ")" << kFirst << R"(", "ap_type": 5},
            {"mac": ")" << kSecond
                             << R"(", "ap_type": 5},
            {"mac": ")" << kOther
                             << R"(", "ap_type": 7}]})";
        std::vector<std::string> args = {"--loopback", "--fleet",     fleet,
                                         "--seed",     "11",          "--time-scale",
                                         "0.05",       "--tftp-port", std::to_string(kServerPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
    }

    void OpenPage() {
        firmware = PathIn("fw.bin");
        std::ofstream out(firmware, std::ios::binary);
        for (std::size_t i = 0; i < kFirmwareBytes; ++i) {
            out.put(static_cast<char>(i * 7 + 3));
        }
        out.close();
        std::filesystem::create_directories(PathIn("service"));
        std::ofstream(PathIn("service/FileServer.ini"))
            << "[SERVER]\nDirectory=\nPort=" << kServerPort << "\n";

        services.openFile = [this](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(firmware);
        };
        // The heartbeat check and retransmission are driven by the test.
        DeviceStackOptions options = StackOptions();
        options.link.timerThreads = false;
        PageFixture::OpenPage(std::move(options));
        ASSERT_FALSE(HasFatalFailure());
        const char* bin = std::getenv("CPE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        page->SetFileServerPaths(
            {std::string(bin) + "/cpe-fileserver", PathIn("service/FileServer.ini"), {}});
        page->show();
    }

    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::function<void()>& tick = {}, std::chrono::milliseconds every = 250ms) {
        return WaitUntil(done, timeout, {tick, every});
    }
    std::size_t Seen(const nlohmann::json& fields) {
        Events().Refresh();
        return Events().Count(fields);
    }
    // The page's own timers run meanwhile: the outcome timer puts the notice up by itself.
    std::string AwaitNotice(std::chrono::milliseconds timeout) {
        Until([&] { return !page->form().list().notice().text.empty(); }, timeout);
        return page->form().list().notice().text;
    }
    const DeviceRow* Row(const std::string& mac) {
        for (const DeviceRow& row : page->form().list().rows()) {
            if (row.record.mac() == mac) {
                return &row;
            }
        }
        return nullptr;
    }
    std::string Cell(const std::string& mac, DeviceField field) {
        const DeviceRow* row = Row(mac);
        return row ? page->form().list().Text(*row, field) : "";
    }
    bool Listed(std::size_t devices) {
        page->RefreshList();
        const auto& rows = page->form().list().rows();
        return rows.size() == devices && std::all_of(rows.begin(), rows.end(), [](const DeviceRow& r) {
                   return r.record.ap_status() == 1;
               });
    }
    void DiscoverAll() {
        BeginDiscovery(*pageLink, false, {});
        ASSERT_TRUE(DiscoverUntil([&] { return Listed(3); }, 20s));
    }
    void TickTheThree() {
        emit page->grid()->horizontalHeader()->sectionClicked(0);
        ASSERT_EQ(page->form().list().TickedRows().size(), 3u);
    }
    // Chooses the model of the first two devices, scans the file and starts; the server comes up
    // and the first batch leaves.
    void StartUpgrade(CUpgradeConfigDlg& dialog, qint64& pid) {
        ASSERT_EQ(dialog.models()->count(), 2);
        dialog.models()->setCurrentIndex(dialog.models()->findData(5));
        dialog.OnScan();
        dialog.OnUpgrade();
        ASSERT_EQ(dialog.form().phase(), Form::Phase::Transfer);
        pid = page->fileServer()->processId();
        ASSERT_TRUE(Alive(pid));
        ASSERT_TRUE(Until([&] { return page->fileServer()->state() == IFileServer::State::Ready; }, 10s))
            << "the file server did not report ready";
        for (int i = 0; i < Form::kServerFirstLook; ++i) {
            dialog.OnTimer(Form::kServerTimer);
        }
        dialog.form().worker().Join();
    }
    // Answers the dialog: the upgrade is started (server pid in `pid`), then `rest` runs with it.
    void OnStartedUpgrade(qint64& pid, bool& ran, std::function<void(CUpgradeConfigDlg&)> rest) {
        answer = [this, &pid, &ran, rest = std::move(rest)](QDialog& d) {
            auto& dialog = dynamic_cast<CUpgradeConfigDlg&>(d);
            ran = true;
            StartUpgrade(dialog, pid);
            if (HasFatalFailure()) {
                return int(QDialog::Rejected);
            }
            rest(dialog);
            return dialog.result();
        };
    }
    // The page's and the dialog's one-second ticks, and the batch and phase-1 ticks.
    void PhaseOneTicks(CUpgradeConfigDlg& dialog) {
        page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
        for (int id : {Form::kStatusTimer, Form::kBatchTimer, Form::kTransferTimer}) {
            if (dialog.form().outcome() == Form::Outcome::Open) {
                dialog.OnTimer(id);
            }
        }
    }
};

TEST_F(UpgradeLoopbackTest, DevicesFetchTheFileReportAndComeBackWithTheirNewVersion) {
    StartFleet();
    OpenPage();
    DiscoverAll();
    const std::string oldFirst = Cell(kFirst, DeviceField::Version);
    const std::string oldSecond = Cell(kSecond, DeviceField::Version);
    const std::string oldOther = Cell(kOther, DeviceField::Version);
    ASSERT_FALSE(oldFirst.empty());
    TickTheThree();

    qint64 pid = 0;
    bool ran = false;
    OnStartedUpgrade(pid, ran, [&](CUpgradeConfigDlg& dialog) {
        // Both devices fetch the whole file over TFTP from our server and report success.
        EXPECT_TRUE(Until(
            [&] {
                return Seen({{"what", "upgraded"}}) >= 2;
            },
            30s, [&] { PhaseOneTicks(dialog); }));
        std::size_t whole = 0;
        for (const nlohmann::json& e : Events().Matching({{"what", "transfer"}})) {
            whole +=
                e["detail"].value("ok", false) && e["detail"].value("bytes", 0u) == kFirmwareBytes ? 1 : 0;
        }
        EXPECT_EQ(whole, 2u) << "two transfers, both whole";
        EXPECT_EQ(Seen({{"dir", "rx"}, {"msg_type", 11}, {"mac", kOther}}), 0u);
        // The server's own account of each transfer reached the dialog.
        dialog.OnTimer(Form::kStatusTimer);
        for (const auto& device : dialog.form().devices()) {
            if (device.entry.type == 5) {
                EXPECT_TRUE(device.transfer && device.transfer->done &&
                            device.transfer->sent == kFirmwareBytes)
                    << device.entry.mac;
            }
        }
        // The devices restart; the supervision forgets them while phase 2 runs.
        EXPECT_TRUE(Until(
            [&] {
                return Seen({{"what", "back"}}) >= 2;
            },
            20s, [&] { PhaseOneTicks(dialog); }));
        for (int i = 0; i < 200 && dialog.form().phase() == Form::Phase::Transfer; ++i) {
            dialog.OnTimer(Form::kBatchTimer);
            dialog.OnTimer(Form::kTransferTimer);
        }
        EXPECT_EQ(dialog.form().phase(), Form::Phase::Upgrading);
        for (int i = 0; i < 4; ++i) {
            link->CheckManageApHeartbeat();
        }
        for (int t = 0; t < Form::kUpgradeRange && dialog.form().outcome() == Form::Outcome::Open; ++t) {
            dialog.OnTimer(Form::kUpgradeTimer);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The dialog stays with its results until it is closed.
        EXPECT_TRUE(dialog.showsResults());
        dialog.reject();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(Alive(pid)) << "the server ends with the dialog";
    });
    page->OnActionClicked();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(Alive(pid));
    // Once back, both are asked for a fresh report: the notice tells it and the list shows the
    // new versions without another search.
    EXPECT_EQ(AwaitNotice(30s), "2 of 2 devices confirmed the change");
    EXPECT_NE(Cell(kFirst, DeviceField::Version), oldFirst);
    EXPECT_NE(Cell(kSecond, DeviceField::Version), oldSecond);
    // The page's search and refresh after the dialog list them again, upgraded.
    EXPECT_TRUE(Until(
        [&] {
            return Listed(3) && Cell(kFirst, DeviceField::Version) != oldFirst &&
                   Cell(kSecond, DeviceField::Version) != oldSecond;
        },
        20s, [&] { link->SendDiscover(); }, 1s))
        << "version " << Cell(kFirst, DeviceField::Version);
    std::vector<std::string> announced;
    for (const nlohmann::json& e : Events().Matching({{"what", "upgraded"}})) {
        announced.push_back(e["detail"].value("version", ""));
    }
    EXPECT_NE(std::find(announced.begin(), announced.end(), Cell(kFirst, DeviceField::Version)),
              announced.end());
    EXPECT_EQ(Cell(kOther, DeviceField::Version), oldOther);
}

TEST_F(UpgradeLoopbackTest, AFailingDeviceShowsUpgradeFailAndTheDialogClosesAtTheEndOfPhaseOne) {
    StartFleet({"--fail", "11"});
    OpenPage();
    DiscoverAll();
    TickTheThree();
    qint64 pid = 0;
    bool ran = false;
    OnStartedUpgrade(pid, ran, [&](CUpgradeConfigDlg& dialog) {
        EXPECT_TRUE(Until(
            [&] {
                page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
                return Cell(kFirst, DeviceField::Status) == "Upgrade fail" &&
                       Cell(kSecond, DeviceField::Status) == "Upgrade fail";
            },
            10s));
        EXPECT_EQ(Cell(kOther, DeviceField::Status), "Online");
        // Every device of the model failed: the dialog closes when phase 1 ends, without phase 2.
        EXPECT_TRUE(Until([&] { return dialog.form().outcome() != Form::Outcome::Open; }, 10s,
                          [&] { PhaseOneTicks(dialog); }));
        EXPECT_EQ(dialog.form().phase(), Form::Phase::Closed);
        // The dialog stays with its results until it is closed.
        EXPECT_TRUE(dialog.showsResults());
        dialog.reject();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(Alive(pid));
    });
    page->OnActionClicked();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(Alive(pid));
    const std::string notice = AwaitNotice(10s);
    EXPECT_EQ(notice.rfind("0 of 2 devices confirmed the change; ", 0), 0u) << notice;
    for (const std::string& mac : {kFirst, kSecond}) {
        EXPECT_NE(notice.find(mac + "): upgrade failed (the device reported a failure)"), std::string::npos)
            << notice;
    }
    EXPECT_FALSE(page->form().list().notice().confirmed);
}

} // namespace
} // namespace cpe::e2e
