/*
 * Exercises the maintenance pages against fakes: forty stored devices, of which device 3 is
 * offline, plus a fake link, status source, message sink and adapter list. Services hands every
 * dialog a page runs to `answer`, which cancels when unset. The tests cover ticking from the grid
 * header and cells, status colouring, and the reboot/restore flow. In that flow the wait dialog
 * runs while a live-status timer repaints the status column; after the dialog come one discovery,
 * a single refresh tick and the command on the page's worker thread. Further tests cover the
 * restore page's pager and power column, the system tool's adapter list and its refresh tick, and
 * the help picture chosen by language. A screenshot pass runs in both languages.
 */
#include "lang/language.h"
#include "pages/common/DeviceListModel.h"
#include "pages/maintenance/CInstallHelpDlg.h"
#include "pages/maintenance/CRebootDlg.h"
#include "pages/maintenance/CRestoreDlg.h"
#include "pages/maintenance/CSystemToolDlg.h"
#include "shell/widgets/CScrollBitmapWnd.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/window/CWaitDlg.h"
#include "unit/forms/status_fakes.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// The maintenance pages' wiring: ticks from the grid, the status colour, the wait dialog with
// the live status around it, the adapter grid and the help picture by language.
namespace cpe {
namespace {

using namespace cpe::test;

// Loads the pack as a side effect and records the lcid LoadLanguage reports.
ShellLook TestLook(std::uint32_t lcid = kLcidEnglishUs) {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
    return look;
}

// Varies every column by n. The third Device argument is 1 for odd n and 2 for even n, and every
// third n is named "roof". The channel is 0 for multiples of 4 and otherwise 36+4*(n%4): n=1 gives
// 40 and n=3 gives 48. Power is 20+n%7, so n=31 gives 23.
ap_info_stu Sample(int n, int status = 1) {
    ap_info_stu r = Device(n, 5, n % 2 ? 1 : 2, status);
    r.set_ssid(n % 3 ? "field-" + std::to_string(n) : "roof");
    r.set_channel(static_cast<std::uint8_t>(n % 4 == 0 ? 0 : 36 + 4 * (n % 4)));
    r.set_tx_power(static_cast<std::uint8_t>(20 + n % 7));
    return r;
}

// Returns the two lists exactly as the test sets them: adapters in use and adapters left out.
class FakeAdaptersList final : public ILocalAdapterSource {
public:
    std::vector<LocalAdapter> used, leftOut;
    std::vector<LocalAdapter> GetLocalAdapters() override { return used; }
    std::vector<LocalAdapter> LeftOutAdapters() override { return leftOut; }
};

LocalAdapter Adapter(const std::string& name, const std::string& description,
                     std::vector<std::string> addresses) {
    LocalAdapter a;
    a.kind = kAdapterKindEthernet;
    a.name = name;
    a.description = description;
    // The last MAC byte is 0x50 plus the name length, so "lo" gives 0x52 and "enp3s0" gives 0x56.
    a.mac = {0x52, 0x54, 0x00, 0x12, 0x34, static_cast<std::uint8_t>(0x50 + name.size())};
    for (const std::string& address : addresses) {
        a.addresses.push_back({address, "255.255.255.0"});
    }
    return a;
}

class MaintenancePagesTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeStatus status;
    FakeMessages messages;
    FakeAdaptersList adapters;
    // Set per test to answer a dialog instead of showing it.
    std::function<int(QDialog&)> answer;

    void SetUp() override {
        for (int i = 1; i <= 40; ++i) {
            // Device 3, row index 2, has status 0, so it is drawn offline.
            store.rows.push_back(Sample(i, i == 3 ? 0 : 1));
        }
    }
    void TearDown() override { LoadLanguage(TestLook().appDir, kLcidEnglishUs); }
    PageServices Services() {
        // Positional order is link, store, messages, then three empty members.
        PageServices services{&link, &store, &messages, {}, {}, {}};
        // With no handler set, every dialog counts as cancelled.
        services.runDialog = [this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); };
        services.status = &status;
        services.adapters = &adapters;
        return services;
    }
    // The status column is always last, which makes this work on both the 11- and 12-column pages.
    static int StatusColumn(CMaintenancePageDlg& page) {
        return static_cast<int>(page.form().list().columns().size()) - 1;
    }
};

TEST_F(MaintenancePagesTest, GridTicksFromItsHeaderAndCellsAndColoursTheStatus) {
    CRebootDlg page(TestLook(), Services(), nullptr);
    page.RefreshList();
    QAbstractItemModel* model = page.grid()->model();
    // The list shows one page of 30 of the 40 devices.
    ASSERT_EQ(model->rowCount(), 30);
    ASSERT_EQ(model->columnCount(), 11);
    EXPECT_EQ(model->headerData(10, Qt::Horizontal).toString(), "Status");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());

    // A click on header section 0 ticks every shown row, and the header's check state follows.
    emit page.grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(page.form().list().TickedRows().size(), 30u);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(29, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A click in column 0 toggles that row; a click in any other column does nothing, leaving 29
    // ticked.
    page.OnCellClicked(model->index(4, 0));
    EXPECT_EQ(model->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    page.OnCellClicked(model->index(5, 3)); // other columns do nothing
    EXPECT_EQ(page.form().list().TickedRows().size(), 29u);
    // Even with one row unticked, the next header click clears every tick.
    emit page.grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(page.form().list().TickedRows().empty());

    // Status of a live device in the online colour, of an "Outline" one in the offline colour.
    const ShellLook look = TestLook();
    EXPECT_EQ(model->index(0, 10).data(Qt::ForegroundRole).value<QColor>(), look.textOnlineColor);
    EXPECT_EQ(model->index(2, 10).data(Qt::ForegroundRole).value<QColor>(), look.textUnlineColor);
    // Columns other than status use the plain grid text colour.
    EXPECT_EQ(model->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), look.gridTextColor);
    EXPECT_EQ(page.actionButton()->text(), "Reboot");
}

TEST_F(MaintenancePagesTest, WaitDialogCloseEndsLiveStatusAndTheSearchAndRefreshFollow) {
    struct Case {
        bool restore;
        int searches;
        const char* live;
        const char* waiting; // the wait's line before and after the device is back
        const char* back;
    };
    // searches is the number of passes left in the wait dialog's schedule; waiting and back are
    // its progress line before and after the device returns.
    for (const Case c :
         {Case{false, 3, "Restarting", "Restarting 1 devices: 0 back", "Restarting 1 devices: 1 back"},
          Case{true, 5, "Reseting", "Restoring factory settings on 1 devices: 0 back",
               "Restoring factory settings on 1 devices: 1 back"}}) {
        store.queries.clear();
        link.ClearCalls();
        // Recorded calls are cleared per case but sent commands accumulate, so the count before
        // this case is kept.
        const std::size_t sentBefore = link.sent().size();
        std::unique_ptr<CMaintenancePageDlg> page;
        if (c.restore) {
            page = std::make_unique<CRestoreDlg>(TestLook(), Services(), nullptr);
        } else {
            page = std::make_unique<CRebootDlg>(TestLook(), Services(), nullptr);
        }
        page->RefreshList();
        // Only row 1 is ticked, hence "1 devices" in the progress line.
        page->OnCellClicked(page->grid()->model()->index(1, 0));
        const std::string mac = page->form().list().rows()[1].record.mac();
        bool sawWait = false;
        // Runs while the wait dialog would be open. It feeds the status source 4 or 5 (live text),
        // then 0 (Outline, offline colour), then 1 (back), firing the live timer after each. A
        // wait tick then recounts the returned devices.
        answer = [&](QDialog& d) {
            auto* wait = dynamic_cast<CWaitDlg*>(&d);
            EXPECT_NE(wait, nullptr);
            if (!wait) {
                return int(QDialog::Rejected);
            }
            sawWait = true;
            EXPECT_EQ(page->waitDialog(), wait);
            EXPECT_EQ(wait->schedule().ticks(), 120); // 60 seconds
            EXPECT_EQ(wait->schedule().passesLeft(), c.searches);
            EXPECT_TRUE(page->timers().isActive(MaintenancePageForm::kLiveStatusTimer));
            EXPECT_EQ(page->timers().interval(MaintenancePageForm::kLiveStatusTimer), 1000);
            status.SetStatus(mac, c.restore ? 5 : 4);
            page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
            const QModelIndex cell = page->grid()->model()->index(1, StatusColumn(*page));
            EXPECT_EQ(cell.data().toString(), c.live);
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), TestLook().textOnlineColor);
            EXPECT_NE(wait->progressLabel(), nullptr);
            if (!wait->progressLabel()) {
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(wait->progressLabel()->text(), c.waiting);
            status.SetStatus(mac, 0); // fell silent while it restarts
            page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
            EXPECT_EQ(cell.data().toString(), "Outline");
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), TestLook().textUnlineColor)
                << "a live \"Outline\" is drawn offline";
            status.SetStatus(mac, 1); // and is back
            page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
            wait->OnTick();
            EXPECT_EQ(wait->progressLabel()->text(), c.back);
            // Ten more ticks, then a close before the schedule's searches would run.
            for (int i = 0; i < 10; ++i) {
                wait->OnTick();
            }
            wait->OnClose(); // early: no searches inside the dialog
            return wait->result();
        };
        page->OnActionClicked();
        ASSERT_TRUE(sawWait);
        // Closing clears the page's dialog pointer, stops the live timer, sends one discovery and
        // arms a 1-second refresh. That refresh queries the store once and then stops.
        EXPECT_EQ(page->waitDialog(), nullptr);
        EXPECT_FALSE(page->timers().isActive(MaintenancePageForm::kLiveStatusTimer));
        EXPECT_EQ(link.calls(), std::vector<std::string>{"SendDiscover"});
        ASSERT_TRUE(page->timers().isActive(MaintenancePageForm::kRefreshTimer));
        EXPECT_EQ(page->timers().interval(MaintenancePageForm::kRefreshTimer), 1000);
        const std::size_t queries = store.queries.size();
        page->OnTimer(MaintenancePageForm::kRefreshTimer);
        EXPECT_EQ(store.queries.size(), queries + 1);
        EXPECT_FALSE(page->timers().isActive(MaintenancePageForm::kRefreshTimer));
        // The command goes out on the worker thread, so the test joins it before reading
        // link.sent; 10 and 9 are the types the fake records for restore and reboot.
        page->form().worker().Join();
        ASSERT_EQ(link.sent().size(), sentBefore + 1);
        EXPECT_EQ(link.sent().back().type, c.restore ? 10 : 9);
        EXPECT_EQ(link.sent().back().mac, mac);
    }
}

TEST_F(MaintenancePagesTest, RestorePageShowsPowerAndFollowsItsPager) {
    CRestoreDlg page(TestLook(), Services(), nullptr);
    // Page 2 holds devices 31 to 40: ten rows, the first with ID 31.
    page.ShowPage(2);
    QAbstractItemModel* model = page.grid()->model();
    ASSERT_EQ(model->columnCount(), 12);
    EXPECT_EQ(model->headerData(10, Qt::Horizontal).toString(), "Power");
    EXPECT_EQ(model->headerData(11, Qt::Horizontal).toString(), "Status");
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(0, 1).data().toString(), "31");
    EXPECT_EQ(model->index(0, 10).data().toString().toStdString(), std::to_string(Sample(31).tx_power()));
    EXPECT_EQ(page.actionButton()->text(), "Restore");
}

TEST_F(MaintenancePagesTest, SystemToolListsTheAdaptersAndReadsThemAgainOnItsTick) {
    // One adapter in use and one left out in loopback mode.
    adapters.used = {Adapter("lo", "lo", {"127.0.0.1"})};
    adapters.leftOut = {Adapter("enp3s0", "e1000e (enp3s0)", {"192.168.1.20", "10.0.0.5"})};
    CSystemToolDlg page(TestLook(), Services(), nullptr);
    QStandardItemModel* model = page.model();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "IP");
    EXPECT_EQ(model->index(0, 0).data().toString(), "1");
    EXPECT_EQ(model->index(0, 3).data().toString(), "127.0.0.1");
    // Several addresses are joined with "--".
    EXPECT_EQ(model->index(1, 3).data().toString(), "192.168.1.20--10.0.0.5");
    EXPECT_EQ(model->index(1, 1).data().toString(), "e1000e (enp3s0) - not used in loopback mode");
    EXPECT_EQ(model->index(1, 1).data(Qt::ToolTipRole).toString(), "Interface: enp3s0");
    // A left-out adapter carries a suffix and an interface tooltip and is drawn in the offline
    // colour; the count label counts only the adapters in use.
    EXPECT_EQ(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), TestLook().textUnlineColor);
    EXPECT_EQ(page.countLabel()->text(), "Adapter count:1");
    EXPECT_TRUE(page.timers().isActive(SystemToolForm::kRefreshTimer));
    EXPECT_EQ(page.timers().interval(SystemToolForm::kRefreshTimer), 5000);
    // Cells are not selectable.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable);

    adapters.leftOut.clear();
    adapters.used.push_back(Adapter("eth1", "virtio_net (eth1)", {"10.9.0.1"}));
    // The tick rereads both lists: eth1 replaces the left-out row, so there are still two rows but
    // the count becomes 2.
    page.OnTimer(SystemToolForm::kRefreshTimer);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 3).data().toString(), "10.9.0.1");
    EXPECT_EQ(page.countLabel()->text(), "Adapter count:2");
}

TEST_F(MaintenancePagesTest, InstallHelpShowsThePictureOfThePacksLanguage) {
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        CInstallHelpDlg page(TestLook(lcid), nullptr);
        const QString expected = lcid == kLcidChineseSimplified ? "help_chinese.jpg" : "help_other.jpg";
        // The picture follows the loaded pack.
        EXPECT_TRUE(page.picturePath().endsWith("/Skin/" + expected)) << page.picturePath().toStdString();
        const QRect area = page.picture()->geometry();
        EXPECT_EQ(area.topLeft(), QPoint(5, 5));
        EXPECT_TRUE(page.rect().contains(area));
        // The window shows the whole picture without an empty band beside it.
        page.show();
        EXPECT_FALSE(page.picture()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(page.picture()->verticalScrollBar()->isVisible());
        // Once shown, the picture's widget fills the viewport exactly, so neither scroll bar
        // appears.
        EXPECT_EQ(page.picture()->widget()->size(), page.picture()->viewport()->size());
    }
}

// The pages as they render, in English and Chinese, for reviewers (build/screenshots/).
TEST_F(MaintenancePagesTest, ScreenshotsOfTheMaintenancePages) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    adapters.used = {Adapter("lo", "lo", {"127.0.0.1"})};
    adapters.leftOut = {Adapter("enp3s0", "e1000e (enp3s0)", {"192.168.1.20", "10.0.0.5"})};
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        const ShellLook look = TestLook(lcid);
        QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        // A separate suffix keeps high-DPI shots from overwriting normal ones.
        if (qApp->devicePixelRatio() > 1.0) {
            suffix += "@2x";
        }
        auto save = [&](QWidget& w, const char* name) {
            w.show();
            QTest::qWait(10);
            EXPECT_TRUE(w.grab().save(dir + "/" + name + suffix + ".png")) << name;
        };
        CRebootDlg reboot(look, Services(), nullptr);
        reboot.RefreshList();
        reboot.OnCellClicked(reboot.grid()->model()->index(0, 0));
        reboot.OnCellClicked(reboot.grid()->model()->index(3, 0));
        save(reboot, "reboot_page");
        // While the wait dialog runs: the ticked devices' live status.
        status.SetStatus(reboot.form().list().rows()[0].record.mac(), 4);
        answer = [&](QDialog& d) {
            reboot.OnTimer(MaintenancePageForm::kLiveStatusTimer);
            save(reboot, "reboot_page_restarting");
            dynamic_cast<CWaitDlg&>(d).OnClose();
            return d.result();
        };
        reboot.OnActionClicked();
        // The next language builds a new page; clearing the handler keeps later dialogs away from
        // this one.
        answer = nullptr;
        // Joined before the page is destroyed at the end of the loop body.
        reboot.form().worker().Join();
        CRestoreDlg restore(look, Services(), nullptr);
        restore.RefreshList();
        // Ticks every row for the shot.
        emit restore.grid()->horizontalHeader()->sectionClicked(0);
        save(restore, "restore_page");
        CSystemToolDlg tool(look, Services(), nullptr);
        save(tool, "system_tool_page");
        CInstallHelpDlg help(look, nullptr);
        save(help, "install_help_page");
        // The confirmation box is shot without running it.
        auto box = OperatorMessageBox::MakeConfirmBox(Tr("Are you sure you want to restart?"), nullptr);
        save(*box, "reboot_confirmation");
    }
}

} // namespace
} // namespace cpe
