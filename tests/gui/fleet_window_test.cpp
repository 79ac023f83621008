#include "SimProcess.h"
#include "e2e/harness/sanitizer_build.h"
#include "engine/PageLinkAdapter.h"
#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "link/AcTransmitManage.h"
#include "page_screenshots.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/common/CTabbedEditorDlg.h"
#include "pages/config/CManagementDlg.h"
#include "pages/console_pages.h"
#include "pages/maintenance/CMaintenancePageDlg.h"
#include "pages/status/CStatusDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/window/CApplicationDlg.h"
#include "store/CSqlManagement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

// The window against a simulated fleet on loopback: Search on the status page finds the devices
// and the list shows them (inside the test's private network namespace).
namespace cpe {
namespace {

// Under ThreadSanitizer a smaller fleet: still more than one answer per discovery round and
// every path of the list, within the same time-out.
constexpr int kFleet = test::kThreadSanitizer ? 6 : 24;

TEST(FleetWindowTest, SearchListsTheSimulatedFleet) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Started with fork, which ThreadSanitizer follows: QProcess starts a program through a
    // vfork-style clone that runs on this thread's stack and sanitizer state until exec, after
    // which the sanitizer missed this thread's locks and reported the link's adapter table, read
    // and written only under its mutex, as racing.
    e2e::SimProcess sim(CPE_SIM);
    std::string why;
    ASSERT_TRUE(sim.Start({"--devices", std::to_string(kFleet), "--loopback", "--seed", "7"},
                          std::chrono::seconds(20), why))
        << why;

    CSqlManagement store(home.path().toStdString());
    ASSERT_TRUE(store.IsOpen());
    DeviceStoreAdapter<CSqlManagement> adapter(store);
    LinkOptions options;
    options.loopback = true;
    AcTransmitManage manager(adapter, options);
    ASSERT_TRUE(manager.Init(3, 2000)) << manager.error();
    PageLinkAdapter link(manager);
    PageStoreAdapter devices(store);

    ShellLook look;
    look.appDir = std::getenv("CPE_BIN_DIR") ? std::getenv("CPE_BIN_DIR") : CPE_DEFAULT_BIN_DIR;
    look.versionLabel = "V1.0.0.0";
    PageServices pages;
    pages.link = &link;
    pages.store = &devices;
    MainServices services;
    services.pages = ConsolePages(look, pages);
    services.trayAvailable = false;
    CApplicationDlg main(look, services);
    main.show();
    auto* status = dynamic_cast<CStatusDlg*>(main.container()->page(kPageStatus));
    ASSERT_NE(status, nullptr);
    auto* search = status->button(1003);
    ASSERT_TRUE(search && search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);

    // Every device listed with its stored report (not greyed), within a bounded wait.
    auto reported = [&] {
        const auto& rows = status->form().list().rows();
        return std::count_if(rows.begin(), rows.end(), [](const DeviceRow& row) { return !row.searched; });
    };
    QElapsedTimer timer;
    timer.start();
    while (reported() < kFleet && timer.elapsed() < 20000) {
        QTest::qWait(250);
        status->RefreshList();
    }
    EXPECT_EQ(reported(), kFleet); // one page of 30
    EXPECT_EQ(status->grid()->model()->rowCount(), kFleet);
    EXPECT_EQ(status->pager()->pageCount(), 1);
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    main.grab().save(dir + "/main_window_fleet.png");

    // "Device management" lists the same fleet, each row with its "Operate" cell.
    main.container()->SwitchTo(kPageManagement);
    auto* management = dynamic_cast<CManagementDlg*>(main.container()->page(kPageManagement));
    ASSERT_NE(management, nullptr);
    management->RefreshList();
    EXPECT_EQ(management->panel()->grid()->model()->rowCount(), kFleet);
    EXPECT_EQ(management->form().list().onlineCount(), kFleet);
    main.grab().save(dir + "/main_window_management.png");

    status->OnSearchClicked(); // stop the discovery ticks before the link goes
    main.close();
    manager.Shutdown();
    EXPECT_EQ(sim.Stop(), 0) << sim.StderrText();
}

// The MAC scan in loopback mode goes out as the ordinary discovery and lists only the device of
// that MAC; the buttons say what runs.
TEST(FleetWindowTest, MacScanInLoopbackModeFindsTheOneDevice) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    e2e::SimProcess sim(CPE_SIM);
    std::string why;
    ASSERT_TRUE(sim.Start({"--devices", "6", "--loopback", "--seed", "11"}, std::chrono::seconds(20), why))
        << why;
    CSqlManagement store(home.path().toStdString());
    DeviceStoreAdapter<CSqlManagement> adapter(store);
    LinkOptions options;
    options.loopback = true;
    AcTransmitManage manager(adapter, options);
    ASSERT_TRUE(manager.Init(3, 2000)) << manager.error();
    PageLinkAdapter link(manager);
    PageStoreAdapter devices(store);
    ShellLook look;
    look.appDir = std::getenv("CPE_BIN_DIR") ? std::getenv("CPE_BIN_DIR") : CPE_DEFAULT_BIN_DIR;
    PageServices pages;
    pages.link = &link;
    pages.store = &devices;
    MainServices services;
    services.pages = ConsolePages(look, pages);
    services.trayAvailable = false;
    CApplicationDlg main(look, services);
    main.show();
    auto* status = dynamic_cast<CStatusDlg*>(main.container()->page(kPageStatus));
    ASSERT_NE(status, nullptr);
    auto reported = [&] {
        std::vector<std::string> macs;
        for (const DeviceRow& row : status->form().list().rows()) {
            if (!row.searched) {
                macs.push_back(row.record.mac());
            }
        }
        return macs;
    };
    auto waitFor = [&](auto done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 20000) {
            QTest::qWait(200);
            status->RefreshList();
        }
        return done();
    };
    status->OnSearchClicked();
    ASSERT_TRUE(waitFor([&] { return reported().size() == 6; }));
    status->OnSearchClicked(); // stop
    const std::string target = reported()[3];
    MacBytes mac{};
    unsigned b[6] = {};
    ASSERT_EQ(std::sscanf(target.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 6);
    for (int i = 0; i < 6; ++i) {
        mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b[i]);
    }

    ASSERT_TRUE(status->form().StartMacScan(mac)) << "loopback mode can always scan";
    EXPECT_STREQ(status->form().scanButtonText(), "Stop");
    EXPECT_STREQ(status->form().searchButtonText(), "Search");
    EXPECT_TRUE(waitFor([&] { return reported() == std::vector<std::string>{target}; }));
    status->OnScanMacClicked(); // stop
    EXPECT_STREQ(status->form().scanButtonText(), "ScanMac");
    main.close();
    manager.Shutdown();
    EXPECT_EQ(sim.Stop(), 0) << sim.StderrText();
}

// The screenshot pass over a fleet of 30 simulated devices (one list page): every page at the
// default size and maximised on a 1366 x 768 screen, and the dialogs the pages open, in English
// and Chinese (build/screenshots/fleet/). Nothing is sent: every dialog is closed unsaved.
TEST(FleetWindowTest, ScreenshotsOfEveryPageAndDialogOverTheFleet) {
    constexpr int kShotFleet = 30;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    e2e::SimProcess sim(CPE_SIM);
    std::string why;
    ASSERT_TRUE(sim.Start({"--devices", std::to_string(kShotFleet), "--loopback", "--seed", "7"},
                          std::chrono::seconds(20), why))
        << why;
    CSqlManagement store(home.path().toStdString());
    DeviceStoreAdapter<CSqlManagement> adapter(store);
    LinkOptions options;
    options.loopback = true;
    AcTransmitManage manager(adapter, options);
    ASSERT_TRUE(manager.Init(3, 2000)) << manager.error();
    PageLinkAdapter link(manager);
    PageStoreAdapter devices(store);
    ShellLook look;
    look.appDir = std::getenv("CPE_BIN_DIR") ? std::getenv("CPE_BIN_DIR") : CPE_DEFAULT_BIN_DIR;
    look.versionLabel = "V1.0.0.0";
    const QString dir = QString(CPE_SCREENSHOT_DIR) + "/fleet";
    ASSERT_TRUE(QDir().mkpath(dir));
    QString suffix;
    std::map<QString, int> opened; // dialogs of each class written in this language
    // Refusals and questions are answered here (no box would close by itself offscreen).
    class Unasked final : public IOperatorMessages {
    public:
        void ShowMessage(const std::string& text, MessageIcon, bool) override { ADD_FAILURE() << text; }
    } messages;
    // Every dialog a page opens is written as it shows, then closed unsaved (tabbed editors tab
    // by tab).
    PageServices pages;
    pages.link = &link;
    pages.store = &devices;
    pages.status = &devices;
    pages.survey = &devices;
    pages.look = &look;
    pages.messages = &messages;
    pages.runDialog = [&](QDialog& dialog) {
        dialog.show();
        QTest::qWait(10);
        // One class may serve two dialogs (the two switches): the second of a pass gets "_2".
        const QString name = QString(dialog.metaObject()->className()).section("::", -1);
        const int seen = ++opened[name];
        const QString base = dir + "/dialog_" + name + (seen > 1 ? QString("_%1").arg(seen) : QString());
        if (auto* editor = qobject_cast<CTabbedEditorDlg*>(&dialog)) {
            for (int tab = 0; tab < editor->tabCount(); ++tab) {
                editor->SelectTab(tab);
                QTest::qWait(5);
                EXPECT_TRUE(dialog.grab().save(QString("%1_tab%2%3.png").arg(base).arg(tab).arg(suffix)));
            }
        } else {
            EXPECT_TRUE(dialog.grab().save(base + suffix + ".png"));
        }
        return int(QDialog::Rejected);
    };
    MainServices services;
    services.trayAvailable = false;
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
        suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        opened.clear();
        services.pages = ConsolePages(look, pages);
        CApplicationDlg main(look, services);
        main.show();
        auto* status = dynamic_cast<CStatusDlg*>(main.container()->page(kPageStatus));
        ASSERT_NE(status, nullptr);
        if (lcid == kLcidEnglishUs) {
            status->OnSearchClicked();
            QElapsedTimer timer;
            timer.start();
            auto reported = [&] {
                const auto& rows = status->form().list().rows();
                return std::count_if(rows.begin(), rows.end(),
                                     [](const DeviceRow& r) { return !r.searched; });
            };
            while (reported() < kShotFleet && timer.elapsed() < 30000) {
                QTest::qWait(250);
                status->RefreshList();
            }
            status->OnSearchClicked(); // stop the discovery ticks
            ASSERT_EQ(reported(), kShotFleet);
        }
        test::SaveEveryPage(main, dir, lcid == kLcidChineseSimplified);

        // The dialogs: the status page's batch dialogs on three ticked devices, the
        // configuration dialog, the bridge page's survey, the upgrade dialog.
        main.menu()->Choose(0);
        main.container()->OnSwitchTimer();
        for (int row = 0; row < 3; ++row) {
            status->OnCellClicked(status->grid()->model()->index(row, 0));
        }
        status->OnSetIpClicked();
        status->OnSwitchClicked(SwitchKind::TransparentBridge);
        status->OnSwitchClicked(SwitchKind::Airslot);
        main.container()->SwitchTo(kPageManagement);
        main.container()->OnSwitchTimer();
        auto* management = dynamic_cast<CManagementDlg*>(main.container()->page(kPageManagement));
        ASSERT_NE(management, nullptr);
        management->OnCellClicked(
            management->panel()->grid()->model()->index(0, management->form().operateColumn()));
        main.container()->SwitchTo(kPageBridge);
        main.container()->OnSwitchTimer();
        auto* bridge = dynamic_cast<CBridgeDlg*>(main.container()->page(kPageBridge));
        ASSERT_NE(bridge, nullptr);
        for (int row = 0; row < bridge->panel()->grid()->model()->rowCount(); ++row) {
            // The first station's "Operate" opens the survey.
            if (bridge->form().list().rows()[static_cast<std::size_t>(row)].record.work_mode() == 2) {
                bridge->OnCellClicked(
                    bridge->panel()->grid()->model()->index(row, bridge->form().operateColumn()));
                break;
            }
        }
        main.container()->SwitchTo(kPageUpgrade);
        main.container()->OnSwitchTimer();
        auto* upgrade = dynamic_cast<CMaintenancePageDlg*>(main.container()->page(kPageUpgrade));
        ASSERT_NE(upgrade, nullptr);
        upgrade->OnCellClicked(upgrade->grid()->model()->index(0, 0));
        upgrade->OnActionClicked();
        main.close();
    }
    LoadLanguage(look.appDir, kLcidEnglishUs);
    manager.Shutdown();
    EXPECT_EQ(sim.Stop(), 0) << sim.StderrText();
}

} // namespace
} // namespace cpe
