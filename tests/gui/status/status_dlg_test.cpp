/*
 * Drives CStatusDlg from end to end on fakes. Open builds the page services: runDialog hands each
 * modal dialog to the test's answer callback, or rejects it when none is set, and openUrl records
 * URLs instead of opening them. Tests therefore set answer before the call that opens a dialog,
 * and they join the form's rename, IP or switch worker before reading link.sent(). Button 1003
 * toggles between Search and Stop, button 1001 between ScanMac and Stop, timer 1000 runs discovery
 * at one-second intervals, and timer 2000 starts after a send that changes a device.
 */
#include "pages/common/DeviceListModel.h"
#include "pages/console_pages.h"
#include "pages/status/CIpsetMutilDlg.h"
#include "pages/status/CStatusDlg.h"
#include "pages/status/CSwitchSetMultiDlg.h"
#include "pages/status/ScanMacDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/window/CChildDlg.h"
#include "unit/forms/status_fakes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using namespace cpe::test;

class StatusDlgTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    std::vector<QUrl> opened;
    std::function<int(QDialog&)> answer;
    std::unique_ptr<CStatusDlg> page;

    void Open() {
        PageServices services;
        services.link = &link;
        services.store = &store;
        services.messages = &messages;
        // answer is read when a dialog runs, not when Open runs, so a test may set it after Open.
        services.runDialog = [this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); };
        services.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        page = std::make_unique<CStatusDlg>(ShellLook{}, services, nullptr);
        page->RefreshList();
    }
    QModelIndex Cell(int row, int column) { return page->model()->index(row, column); }
};

TEST_F(StatusDlgTest, ListPagesCountsAndSortIndicator) {
    // With 31 devices, the default page size of 30 gives 2 pages. Size index 0 gives 3 pages with
    // one row on page 3, which fits a page size of 15: 15 + 15 + 1.
    for (int i = 0; i < 31; ++i) {
        store.rows.push_back(Device(i + 1));
    }
    Open();
    EXPECT_EQ(page->pageSizeList()->currentText(), "30");
    EXPECT_EQ(page->onlineLabel()->text(), "Online device count:31");
    EXPECT_EQ(page->pager()->pageCount(), 2);
    page->pageSizeList()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which is the signal for the user's choice, so the
    // test emits it itself.
    emit page->pageSizeList()->activated(0);
    EXPECT_EQ(page->pager()->pageCount(), 3);
    page->ShowPage(3);
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1).data().toString(), "31");

    // Clicking the same header twice flips the sort order, and ShowPage keeps both the section and
    // the order of the indicator.
    page->OnHeaderClicked(4);
    EXPECT_EQ(page->grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    page->OnHeaderClicked(4);
    EXPECT_EQ(page->grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    page->ShowPage(2);
    EXPECT_EQ(page->grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(page->grid()->horizontalHeader()->sortIndicatorSection(), 4);
    EXPECT_EQ(page->grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    page->ShowPage(2);
    // Each keystroke queries the store, first "d" and then "de", and a new search goes back to
    // page 1.
    QTest::keyClicks(page->searchEdit(), "de");
    EXPECT_EQ(store.queries.back().page, 1);
    EXPECT_EQ(store.queries.back().search, "de");
    EXPECT_EQ(store.queries[store.queries.size() - 2].search, "d");
    EXPECT_EQ(page->pager()->currentPage(), 1);
}

TEST_F(StatusDlgTest, DiscoveryDisablesTheControlsUntilTheFiftiethTick) {
    Open();
    page->button(1003)->click();
    EXPECT_EQ(page->button(1003)->text(), "Stop");
    EXPECT_FALSE(page->grid()->isEnabled());
    EXPECT_FALSE(page->searchEdit()->isEnabled());
    EXPECT_FALSE(page->pageSizeList()->isEnabled());
    EXPECT_TRUE(page->timers().isActive(1000));
    EXPECT_EQ(page->timers().interval(1000), 1000);
    // Fifty ticks of timer 1000 end discovery: the timer stops, the buttons get their idle
    // captions back and the controls are enabled again.
    for (int i = 0; i < 50; ++i) {
        page->OnTimer(1000);
    }
    EXPECT_FALSE(page->timers().isActive(1000));
    EXPECT_EQ(page->button(1003)->text(), "Search");
    EXPECT_EQ(page->button(1001)->text(), "ScanMac");
    EXPECT_TRUE(page->grid()->isEnabled());
}

TEST_F(StatusDlgTest, SearchThatFindsNothingShowsTheFirstProblem) {
    PageServices services;
    services.link = &link;
    services.store = &store;
    services.messages = &messages;
    services.diagnoseNoDevice = [] {
        return std::string("UDP port 9787 is held by another program\nfind it and stop it: ss -ulpn");
    };
    page = std::make_unique<CStatusDlg>(ShellLook{}, services, nullptr);
    // isVisible is false for every widget of a hidden window, so the page is shown before any
    // visibility check.
    page->show();
    EXPECT_FALSE(page->noDeviceReasonLabel()->isVisible());

    page->button(1003)->click();
    for (int i = 0; i < 50; ++i) {
        page->OnTimer(1000);
    }
    // The label shows "No device found: " and only the first line of the diagnosis; the online
    // label's tooltip keeps the whole text.
    EXPECT_TRUE(page->noDeviceReasonLabel()->isVisible());
    EXPECT_EQ(page->noDeviceReasonLabel()->text(),
              "No device found: UDP port 9787 is held by another program");
    EXPECT_EQ(page->onlineLabel()->toolTip(),
              "UDP port 9787 is held by another program\nfind it and stop it: ss -ulpn");
    EXPECT_FALSE(page->pager()->isVisible()) << "the reason takes the pager's place";

    page->button(1003)->click();
    EXPECT_FALSE(page->noDeviceReasonLabel()->isVisible()) << "a new search hides the old reason";
    EXPECT_TRUE(page->pager()->isVisible());
}

TEST_F(StatusDlgTest, WebLinkRenameAndTicks) {
    store.rows = {Device(1)};
    link.searched = {Device(2)};
    Open();
    // Clicking column 13 opens a URL for the stored row only; the searched row's click opens
    // nothing.
    page->OnCellClicked(Cell(0, 13));
    page->OnCellClicked(Cell(1, 13));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://10.0.0.2");

    page->OnCellClicked(Cell(1, 0));
    EXPECT_EQ(Cell(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Renaming in the name column sends two messages through the rename worker, the first of type
    // 8. The cell then shows the new name and timer 2000 starts.
    EXPECT_TRUE(page->model()->setData(Cell(0, 2), "roof"));
    page->form().renameWorker().Join();
    ASSERT_EQ(link.sent().size(), 2u);
    EXPECT_EQ(link.sent()[0].type, 8);
    EXPECT_EQ(Cell(0, 2).data().toString(), "roof");
    EXPECT_TRUE(page->timers().isActive(2000));
}

TEST_F(StatusDlgTest, SetIpDialogRunsTheRangeAndClosesItself) {
    store.rows = {Device(1), Device(2), Device(3)};
    Open();
    // With nothing selected, the page shows a message and opens no dialog.
    page->OnSetIpClicked();
    EXPECT_EQ(messages.last(), "Please select the devices!");
    page->grid()->model(); // keep the grid alive
    // After the header click on the check-box column, the dialog shows the end field, as it does
    // when more than one device is selected.
    page->OnHeaderClicked(0);
    bool closed = false;
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CIpsetMutilDlg&>(d);
        EXPECT_FALSE(dialog.field(CIpsetMutilDlg::kEnd)->isHidden());
        EXPECT_EQ(dialog.field(CIpsetMutilDlg::kBegin)->text(), "10.0.0.2");
        dialog.field(CIpsetMutilDlg::kBegin)->setText("192.168.1.254");
        dialog.field(CIpsetMutilDlg::kEnd)->setText("192.168.2.10");
        dialog.field(CIpsetMutilDlg::kMask)->setText("255.255.0.0");
        // Save starts the progress timer and disables the fields; the ticks are then driven by
        // hand, and 29 of them close the dialog as Accepted.
        dialog.saveButton()->click();
        EXPECT_TRUE(dialog.progressTimer().isActive());
        EXPECT_FALSE(dialog.field(CIpsetMutilDlg::kBegin)->isEnabled());
        for (int i = 0; i < 29; ++i) {
            dialog.OnProgressTick();
        }
        closed = dialog.result() == QDialog::Accepted;
        return dialog.result();
    };
    page->OnSetIpClicked();
    page->form().ipWorker().Join();
    EXPECT_TRUE(closed);
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].payload[3], 2); // 192.168.2.2
    EXPECT_EQ(sent[2].payload[4], 2);
}

TEST_F(StatusDlgTest, OneDeviceHidesTheEndFieldAndRefusedSaveKeepsTheDialog) {
    store.rows = {Device(1)};
    Open();
    page->OnCellClicked(Cell(0, 0));
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CIpsetMutilDlg&>(d);
        // With one device the end field is hidden and the begin field is labelled "IP_Address".
        EXPECT_TRUE(dialog.field(CIpsetMutilDlg::kEnd)->isHidden());
        EXPECT_EQ(dialog.beginLabel()->text(), "IP_Address");
        dialog.field(CIpsetMutilDlg::kBegin)->setText("127.0.0.5");
        dialog.saveButton()->click();
        EXPECT_FALSE(dialog.progressTimer().isActive());
        EXPECT_TRUE(dialog.field(CIpsetMutilDlg::kBegin)->isEnabled());
        return int(QDialog::Rejected);
    };
    page->OnSetIpClicked();
    EXPECT_EQ(messages.last(), "The ip address is invalid!");
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(StatusDlgTest, SetBridgeSendsOnlyToEligibleDevices) {
    // Of the two devices, only Device(2, 5, 1) receives the bridge message.
    store.rows = {Device(1, 261), Device(2, 5, 1)};
    Open();
    page->OnHeaderClicked(0);
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CSwitchSetMultiDlg&>(d);
        // Disable is the radio button chosen by default; payload byte 0 of 1 follows from choosing
        // enable.
        EXPECT_TRUE(dialog.disableRadio()->isChecked());
        dialog.enableRadio()->click();
        dialog.saveButton()->click();
        return dialog.result();
    };
    page->OnSwitchClicked(SwitchKind::TransparentBridge);
    page->form().switchWorker(SwitchKind::TransparentBridge).Join();
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 2u); // type 18, then the report request
    EXPECT_EQ(sent[0].type, 18);
    EXPECT_EQ(sent[0].mac, "00:11:22:33:00:02");
    EXPECT_EQ(sent[0].payload[0], 1);
    // The worker asks for a refresh from its own thread, so the event loop has to run before timer
    // 2000 is active.
    QTest::qWait(20); // the worker's refresh request arrives queued
    EXPECT_TRUE(page->timers().isActive(2000));
}

TEST_F(StatusDlgTest, ScanMacDialogTypingAndTheScan) {
    Open();
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<ScanMacDlg&>(d);
        dialog.show();
        dialog.field(0)->setFocus();
        // Hex letters are upper-cased, and two characters move the focus on to the next field.
        QTest::keyClicks(dialog.field(0), "ab");
        EXPECT_EQ(dialog.field(0)->text(), "AB");
        EXPECT_EQ(dialog.focusWidget(), dialog.field(1));
        // A character that is not hex is dropped, and the allowed characters are reported through
        // messages.
        QTest::keyClicks(dialog.field(1), "g");
        EXPECT_EQ(dialog.field(1)->text(), "");
        EXPECT_EQ(messages.last(), "please enter : 0-9&a--f&A--F");
        for (int i = 1; i < 6; ++i) {
            dialog.field(i)->setText("0" + QString::number(i));
        }
        dialog.okButton()->click();
        return dialog.result();
    };
    page->OnScanMacClicked();
    EXPECT_EQ(link.calls().front(), "SetFilter(on)");
    // Fields 1 to 5 hold "01" to "05", so the filter's bytes are 0xAB followed by 1 to 5; turning
    // the filter on is the first call the link receives.
    EXPECT_EQ(link.filterMac, (MacBytes{0xAB, 1, 2, 3, 4, 5}));
    EXPECT_EQ(page->button(1001)->text(), "Stop");
    page->OnScanMacClicked(); // stops the scan
    EXPECT_EQ(page->button(1001)->text(), "ScanMac");
}

TEST(StatusPageFactoryTest, ContainerHoldsTheStatusPageAndPassesPageChoices) {
    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    for (int i = 0; i < 40; ++i) {
        store.rows.push_back(Device(i + 1));
    }
    PageServices services{&link, &store, &messages, {}, {}, {}};
    CChildDlg container(ShellLook{}, ConsolePages(ShellLook{}, services), nullptr);
    // The status page is fetched by its raw id 133; with 40 devices, page 2 holds 10 rows.
    auto* status = qobject_cast<CStatusDlg*>(container.page(133));
    ASSERT_NE(status, nullptr);
    container.OnPageChosen(133, 2);
    EXPECT_EQ(status->form().list().currentPage(), 2);
    EXPECT_EQ(status->model()->rowCount(), 10);
    // Each search click toggles the container's auto-refresh: off while searching, back on after
    // the second click.
    status->OnSearchClicked();
    EXPECT_FALSE(container.autoRefresh());
    status->OnSearchClicked();
    EXPECT_TRUE(container.autoRefresh());
}

} // namespace
} // namespace cpe
