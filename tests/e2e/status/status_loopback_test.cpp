// The status page against a simulated fleet on loopback: discovery lists the fleet (grey until
// the reports arrive), paging, sorting, live search, rename and the transparent-bridge switch.
#include "forms/requests/report_request.h"
#include "pages/common/DeviceListModel.h"
#include "pages/status/CSwitchSetMultiDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "status_page_fixture.h"
#include "store/vocabulary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <set>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// Drives the status page against a loopback simulator and reads the results back from the page's
// device list.
class StatusLoopbackTest : public StatusPageFixture {
protected:
    DeviceListForm& list() { return page->form().list(); }
    // Converts column 4's address text to numbers, so the sort checks compare addresses
    // numerically rather than as text.
    std::vector<std::uint32_t> ShownIps() {
        std::vector<std::uint32_t> ips;
        for (const DeviceRow& row : list().rows()) {
            ips.push_back(IpTextToNumber(row.cells[4]));
        }
        return ips;
    }
    // The first click starts a search with a discovery tick every 300 ms, until every device is
    // online and each row holds its stored report; the second click stops it.
    void SearchUntilOnline(int devices) {
        page->OnSearchClicked();
        ASSERT_TRUE(
            TickUntil([&] { return list().onlineCount() == devices && SearchedRows() == 0; }, 30s, 300ms))
            << "online " << list().onlineCount() << ", searched " << SearchedRows();
        page->OnSearchClicked(); // Stop
    }
};

TEST_F(StatusLoopbackTest, SearchListsTheFleetGreyUntilReportedThenPagesSortsAndSearches) {
    // Answers come late, so the devices are listed from the link before their reports are stored.
    StartSim({"--loopback", "--devices", "31", "--seed", "7", "--delay-ms", "1500-2500"});
    OpenPage(true);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand for the page to
    // apply the choice; index 0 is expected to mean 15 rows.
    page->pageSizeList()->setCurrentIndex(0);
    emit page->pageSizeList()->activated(0);
    ASSERT_EQ(list().pageSize(), 15);

    page->OnSearchClicked();
    // While searching, button 1003 reads "Stop" and the grid takes no input.
    EXPECT_EQ(page->button(1003)->text(), "Stop");
    EXPECT_FALSE(page->grid()->isEnabled());
    // Set if any shown row was ever in the searched state, listed from discovery before its report
    // was stored.
    bool sawGrey = false;
    ASSERT_TRUE(TickUntil(
        [&] {
            for (int r = 0; r < page->model()->rowCount(); ++r) {
                if (page->model()->index(r, 1).data(DeviceListModel::kItemDataRole).toInt() == kApSearched) {
                    sawGrey = true;
                }
            }
            return list().onlineCount() == 31 && SearchedRows() == 0;
        },
        40s, 300ms))
        << "online " << list().onlineCount();
    EXPECT_TRUE(sawGrey);
    page->OnSearchClicked();
    EXPECT_EQ(page->button(1003)->text(), "Search");
    EXPECT_EQ(page->onlineLabel()->text(), "Online device count:31");
    // 31 rows at 15 per page give 15, 15 and 1, so three pages.
    EXPECT_EQ(page->pager()->pageCount(), 3);

    page->ShowPage(3);
    // The last page holds only the 31st row, whose column 1 reads "31".
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->index(0, 1).data().toString(), "31");

    // A first click on the address header sorts ascending and a second click sorts descending.
    page->OnHeaderClicked(4);
    std::vector<std::uint32_t> ips = ShownIps();
    EXPECT_TRUE(std::is_sorted(ips.begin(), ips.end()));
    page->OnHeaderClicked(4);
    ips = ShownIps();
    EXPECT_TRUE(std::is_sorted(ips.rbegin(), ips.rend()));
    const std::uint32_t lastOfPageOne = ips.back();
    page->ShowPage(2); // the page-number bar's choice keeps the direction
    ips = ShownIps();
    EXPECT_TRUE(std::is_sorted(ips.rbegin(), ips.rend()));
    // In descending order, the first address on page two must lie below the last address of the
    // rows shown just before.
    EXPECT_LT(ips.front(), lastOfPageOne);

    // Typing into the search box filters live and returns both the list and the pager to page 1.
    QTest::keyClicks(page->searchEdit(), "1");
    EXPECT_EQ(list().currentPage(), 1);
    EXPECT_EQ(page->pager()->currentPage(), 1);
}

TEST_F(StatusLoopbackTest, RenameAndTransparentBridgeReachTheDevices) {
    StartSim({"--loopback", "--devices", "6", "--seed", "11"});
    OpenPage(true);
    SearchUntilOnline(6);

    const std::string mac = list().rows()[0].cells[5];
    // Editing column 2 through the model sends the rename; the simulator logs the change, and
    // exactly one type-8 message reaches that MAC.
    ASSERT_TRUE(page->model()->setData(page->model()->index(0, 2), "roof-1"));
    ASSERT_TRUE(Events().WaitFor(
        [&](const auto&) {
            return Events().Count({{"what", "changed"}, {"mac", mac}}) >= 1;
        },
        10s))
        << "no name change at the device";
    EXPECT_EQ(Events().Count({{"dir", "rx"}, {"msg_type", 8}, {"mac", mac}}), 1u);
    // The page refreshes itself 2 s after the rename; the row keeps the new name.
    EXPECT_TRUE(TickUntil([&] { return !page->timers().isActive(2000); }, 5s, 10s));
    EXPECT_EQ(page->model()->index(0, 2).data().toString(), "roof-1");

    // Devices whose column 10 is not "N/A" are the ones the switch should reach; probe keeps the
    // last of them for the closing report request.
    std::set<std::string> eligible;
    SelectionRecord probe;
    for (const DeviceRow& row : list().rows()) {
        if (row.cells[10] != "N/A") {
            eligible.insert(row.cells[5]);
            probe = {row.cells[4], row.cells[5], 0};
        }
    }
    page->OnHeaderClicked(0); // tick every row
    answer = [](QDialog& d) {
        auto& dialog = dynamic_cast<CSwitchSetMultiDlg&>(d);
        dialog.enableRadio()->click();
        dialog.saveButton()->click();
        return dialog.result();
    };
    page->OnSwitchClicked(SwitchKind::TransparentBridge);
    // With no eligible device, the page refuses and only shows its message.
    if (eligible.empty()) {
        EXPECT_EQ(messages.shown.back(), "Please select configurable devices!");
        return;
    }
    ASSERT_TRUE(Events().WaitFor(
        [&](const auto&) {
            return Events().Count({{"dir", "rx"}, {"msg_type", 18}}) >= eligible.size();
        },
        10s));
    // Every switch request has left once the worker ends; a report request sent after them, once
    // the simulator has logged it, shows that it has read everything sent before.
    page->form().switchWorker(SwitchKind::TransparentBridge).Join();
    // Only a report logged after this baseline proves that the new request arrived.
    const std::size_t reportsBefore = Events().Count({{"dir", "rx"}, {"msg_type", 2}, {"mac", probe.mac}});
    RequestReport(*pageLink, probe.ip, probe.mac);
    ASSERT_TRUE(Events().WaitFor(
        [&](const auto&) {
            return Events().Count({{"dir", "rx"}, {"msg_type", 2}, {"mac", probe.mac}}) > reportsBefore;
        },
        10s));
    std::set<std::string> reached;
    for (const auto& line : Events().Matching({{"dir", "rx"}, {"msg_type", 18}})) {
        reached.insert(line["mac"].get<std::string>());
    }
    // The MACs that received type 18 must match the eligible set exactly: none missed and none
    // extra.
    EXPECT_EQ(reached, eligible);
}

} // namespace
} // namespace cpe::e2e
