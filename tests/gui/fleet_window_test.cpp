#include "SimProcess.h"
#include "e2e/harness/sanitizer_build.h"
#include "engine/PageLinkAdapter.h"
#include "forms/common/page_ids.h"
#include "link/AcTransmitManage.h"
#include "pages/config/CManagementDlg.h"
#include "pages/console_pages.h"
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

} // namespace
} // namespace cpe
