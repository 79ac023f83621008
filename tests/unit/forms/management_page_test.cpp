/*
 * Tests the device management page form against fake store, link, host and timer objects. The
 * checks cover the fixed column set, which header clicks re-query the store and with what sort,
 * and how the operate cell hands back a device record while pausing auto refresh. They also cover
 * how a send worker issues pending save requests. The fixture builds one page over fakes it owns,
 * so each test seeds store rows and then drives the page through refreshes, cell clicks, dialog
 * close and timer ticks.
 */
#include "forms/config/ManagementPageForm.h"
#include "unit/forms/status_fakes.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

namespace cpe::test {
namespace {

class ManagementPageTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeHost host;
    FakeTimers timers;
    // Declared last because members are built in declaration order, and the four fakes must exist
    // before they are handed to the page.
    ManagementPageForm page{store, link, host, timers};
};

TEST_F(ManagementPageTest, ElevenColumnsWithOperateLast) {
    const auto& columns = ManagementColumns();
    ASSERT_EQ(columns.size(), 11u);
    EXPECT_STREQ(columns[0].header, "Serial");
    EXPECT_STREQ(columns[9].header, "Power");
    EXPECT_EQ(columns[10].kind, CellKind::Picture);
    // The operate column is the last of the eleven, index 10, which is the picture cell the later
    // tests click.
    EXPECT_EQ(page.operateColumn(), 10);
}

TEST_F(ManagementPageTest, FirstLoadIsByAddressDescendingAndSearchedDevicesAreNotListed) {
    store.rows = {Device(1), Device(2)};
    link.searched = {Device(9)};
    page.list().RefreshCurrentPage();
    ASSERT_FALSE(store.queries.empty());
    // The first refresh queries the store on sort key 1, descending. It lists only the two store
    // rows, not the device the link reports as searched.
    EXPECT_EQ(store.queries.back().sortKey, 1);
    EXPECT_FALSE(store.queries.back().ascending);
    EXPECT_EQ(page.list().rows().size(), 2u);
    page.list().OnHeaderClicked(3);
    EXPECT_TRUE(store.queries.back().ascending);
    // Column 9 sorts on key 8, so sort keys are not simply column indexes.
    page.list().OnHeaderClicked(9);
    EXPECT_EQ(store.queries.back().sortKey, 8); // tx_power
    const std::size_t queries = store.queries.size();
    page.list().OnHeaderClicked(0);  // "Serial"
    page.list().OnHeaderClicked(10); // "Operate"
    // Clicks on the Serial and Operate headers issue no query, so the query count stays where it
    // was.
    EXPECT_EQ(store.queries.size(), queries);
}

TEST_F(ManagementPageTest, OperateTakesTheRowPausesTheRefreshAndReadsTheRecord) {
    ap_info_stu device = Device(3, 14, 1, 0); // offline
    device.set_ssid("Yard");
    store.rows = {device};
    page.list().RefreshCurrentPage();
    // A click on the Power column returns nothing and leaves auto refresh running; only the
    // operate column reacts.
    EXPECT_FALSE(page.OnCellClicked(0, 9));
    EXPECT_TRUE(host.autoRefresh);
    const auto record = page.OnCellClicked(0, 10);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ssid(), "Yard");
    EXPECT_EQ(page.target().ip, device.ip());
    EXPECT_EQ(page.target().mac, device.mac());
    EXPECT_EQ(page.target().type, 14);
    // Opening a record stores the row's ip, mac and type as the target and pauses auto refresh
    // until the dialog closes.
    EXPECT_FALSE(host.autoRefresh);

    page.OnDialogClosed();
    EXPECT_TRUE(host.autoRefresh);
    // Closing the dialog resumes auto refresh and arms a one-shot 2000 ms refresh timer. Firing
    // that timer stops it and runs exactly one more store query.
    ASSERT_TRUE(timers.running(ManagementPageForm::kRefreshTimer));
    EXPECT_EQ(timers.timer(ManagementPageForm::kRefreshTimer).periodMs, 2000);
    EXPECT_TRUE(timers.timer(ManagementPageForm::kRefreshTimer).singleShot);
    const std::size_t before = store.queries.size();
    page.OnTimer(ManagementPageForm::kRefreshTimer);
    EXPECT_FALSE(timers.running(ManagementPageForm::kRefreshTimer));
    EXPECT_EQ(store.queries.size(), before + 1);
}

TEST_F(ManagementPageTest, AVanishedDeviceOpensWithAnEmptyRecord) {
    store.rows = {Device(4)};
    page.list().RefreshCurrentPage();
    store.rows.clear();
    const auto record = page.OnCellClicked(0, 10);
    ASSERT_TRUE(record);
    // The row was listed but is gone from the store when clicked, yet the page still returns a
    // record, byte for byte equal to a default-built one.
    EXPECT_EQ(record->bytes, ap_info_stu{}.bytes);
}

TEST_F(ManagementPageTest, TheSendWorkerStopsBetweenRequestsWhenASaveReplacesIt) {
    // A stop that arrives while the name request goes out ends the worker before the next one.
    class StoppingLink final : public IPageLink {
    public:
        std::stop_source stop;
        std::vector<int> types;
        void RefreshCaptureDevices() override {}
        void SendUnmanage() override {}
        void RemoveSearchedAps() override {}
        void PurgeStore() override {}
        void SendDiscover() override {}
        void SetFilter(bool, const MacBytes&) override {}
        std::vector<ap_info_stu> GetSearchedApList(int, const std::string&) override { return {}; }
        bool SendPacketMutilcast(const std::string&, int type, std::span<const std::uint8_t>,
                                 const std::string&, bool) override {
            types.push_back(type);
            stop.request_stop();
            return true;
        }
        void UpdateManageApIp(const std::string&, const std::string&, const std::string&) override {
            types.push_back(-1);
        }
    } stopping;
    PendingSave save;
    save.nameChanged = save.wirelessChanged = save.vlanChanged = save.ipChanged = true;
    SendPendingSave(stopping, {"10.0.0.2", "00:11:22:33:44:55", 5}, save, stopping.stop.get_token());
    // With all four changes pending, only type 8 is recorded and the -1 marker of UpdateManageApIp
    // never appears, so the worker checks the token after each request.
    EXPECT_EQ(stopping.types, (std::vector<int>{8}));

    // The worker sends its own copy of the area: clearing it for the next save changes nothing sent.
    store.rows = {Device(5)};
    page.list().RefreshCurrentPage();
    ASSERT_TRUE(page.OnCellClicked(0, 10));
    page.pending().nameChanged = true;
    page.StartSend();
    page.pending().Clear();
    // Joining before reading link.sent() makes sure the worker has finished sending.
    page.sendWorker().Join();
    ASSERT_EQ(link.sent().size(), 1u);
    EXPECT_EQ(link.sent()[0].type, 8);
}

} // namespace
} // namespace cpe::test
