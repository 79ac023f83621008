/*
 * Tests MaintenancePageForm, one form that a MaintenanceOperation sets up as either the reboot
 * page or the restore page, and runs each test once for each page. The flow is: rows are ticked,
 * OnActionClicked asks for confirmation and starts a worker that sends one empty request per
 * device with a bridged access point first, a one-second live-status timer rewrites the status
 * cells, and OnWaitEnded stops that timer, sends a discovery and arms one single refresh.
 * SystemToolForm's adapter grid is tested over a real AcTransmitManage with a scripted adapter
 * list, and over a fake adapter source. Tests Join the worker before reading the sent packets.
 */
#include "engine/PageLinkAdapter.h"
#include "forms/maintenance/MaintenancePageForm.h"
#include "forms/maintenance/SystemToolForm.h"
#include "forms/requests/maintenance_requests.h"
#include "link/AcTransmitManage.h"
#include "status_fakes.h"

#include <gtest/gtest.h>

// The reboot and restore pages' form (one design, two configurations) and the system tool's
// adapter grid.
namespace cpe {
namespace {

using namespace cpe::test;
using namespace std::chrono_literals;

// The operation is held by reference, so what RebootOperation and RestoreOperation return must
// outlive this static table.
struct PageCase {
    const char* name;
    const MaintenanceOperation& operation;
    int requestType;
    int searches;
    std::vector<std::pair<const char*, int>> headersAndWidths;
    std::vector<int> sortKeys; // per column; -1: the header click does not sort
};

// The two pages' tables, written out as the operator sees them.
const std::vector<PageCase>& Pages() {
    // Built once and shared by both test runs. Column 0 is the tick box and the last column is the
    // status. The restore page adds a Power column and narrows some others.
    static const std::vector<PageCase> cases = {
        {"reboot",
         RebootOperation(),
         9,
         3,
         {{"", 30},
          {"Serial", 60},
          {"Location", 110},
          {"Type", 80},
          {"IP", 132},
          {"MAC", 132},
          {"OperationMode", 106},
          {"SSID", 130},
          {"Channel", 80},
          {"SecureMode", 100},
          {"Status", 80}},
         {-1, -1, 2, 3, 1, 0, 4, 5, 6, 7, -1}},
        {"restore",
         RestoreOperation(),
         10,
         5,
         {{"", 30},
          {"Serial", 60},
          {"Location", 110},
          {"Type", 80},
          {"IP", 132},
          {"MAC", 132},
          {"OperationMode", 96},
          {"SSID", 120},
          {"Channel", 80},
          {"SecureMode", 70},
          {"Power", 70},
          {"Status", 60}},
         {-1, -1, 2, 3, 1, 0, 4, 5, 6, 7, 8, -1}},
    };
    return cases;
}

class MaintenanceFormTest : public ::testing::TestWithParam<PageCase> {
protected:
    FakeStore store;
    FakeLink link;
    FakeStatus status;
    FakeMessages messages;
    FakeTimers timers;
    std::unique_ptr<MaintenancePageForm> form;

    // The form does not exist until Open is called, so every test calls Open before using form or
    // list(). Open fills the store first, because the form reads it when page 1 is loaded.
    void Open(int devices) {
        for (int i = 1; i <= devices; ++i) {
            store.rows.push_back(Device(i));
        }
        form = std::make_unique<MaintenancePageForm>(GetParam().operation, store, link, status, messages,
                                                     timers);
        form->list().RefreshPage(1);
    }
    DeviceListForm& list() { return form->list(); }
    // The status column is always the last one, so its index is the column count minus one.
    int StatusColumn() const { return static_cast<int>(GetParam().headersAndWidths.size()) - 1; }
    // Join waits for the request thread, so every packet it sends is in link.sent() before it is
    // read.
    std::vector<SentPacket> SentAfterWorker() {
        form->worker().Join();
        return link.sent();
    }
};

// Column 1 and the status column have sort key -1, so clicking them makes no store query. The IP
// header, column 4, has sort key 1 and makes exactly one query.
TEST_P(MaintenanceFormTest, ColumnsSortKeysAndRequestFollowThePageTable) {
    const PageCase& c = GetParam();
    const auto& columns = c.operation.columns;
    ASSERT_EQ(columns.size(), c.headersAndWidths.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_STREQ(columns[i].header, c.headersAndWidths[i].first) << i;
        EXPECT_EQ(columns[i].width, c.headersAndWidths[i].second) << i;
        EXPECT_EQ(columns[i].sortKey, c.sortKeys[i]) << i;
    }
    EXPECT_EQ(columns[0].kind, CellKind::Check);
    EXPECT_EQ(columns.back().field, DeviceField::Status);
    EXPECT_EQ(c.operation.requestType, c.requestType);
    EXPECT_EQ(c.operation.searches, c.searches);

    Open(3);
    // Tick, serial and status headers leave the list as it is; the IP header sorts by address.
    const std::size_t queries = store.queries.size();
    for (int column : {1, StatusColumn()}) {
        list().OnHeaderClicked(column);
    }
    EXPECT_EQ(store.queries.size(), queries);
    list().OnHeaderClicked(4);
    ASSERT_EQ(store.queries.size(), queries + 1);
    EXPECT_EQ(store.queries.back().sortKey, 1);
}

// With 40 devices, page 1 holds 30 rows. After one row is unticked, the next header click clears
// every tick instead of ticking them all again.
TEST_P(MaintenanceFormTest, HeaderTickBoxTicksEveryRowOfThePageAndUnticksThem) {
    Open(40); // 30 on page 1
    ASSERT_EQ(list().rows().size(), 30u);
    list().OnHeaderClicked(0);
    EXPECT_TRUE(list().allSelected());
    EXPECT_EQ(list().TickedRows().size(), 30u);
    list().OnCheckClicked(3);
    EXPECT_EQ(list().TickedRows().size(), 29u);
    list().OnHeaderClicked(0);
    EXPECT_FALSE(list().allSelected());
    EXPECT_TRUE(list().TickedRows().empty());
}

// With no row ticked, the form shows a warning without the application caption, starts no worker
// and no timer, and sends nothing.
TEST_P(MaintenanceFormTest, NothingTickedIsRefusedAndNothingIsSent) {
    Open(3);
    EXPECT_FALSE(form->OnActionClicked());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please select the devices!");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(messages.shown[0].applicationCaption);
    EXPECT_FALSE(form->worker().recorded());
    EXPECT_FALSE(timers.running(MaintenancePageForm::kLiveStatusTimer));
    EXPECT_TRUE(link.sent().empty());
}

// confirmAnswer = false answers the confirmation with Cancel. The question is shown, and then
// nothing starts.
TEST_P(MaintenanceFormTest, CancelInTheConfirmationSendsNothing) {
    Open(3);
    list().OnCheckClicked(1);
    messages.confirmAnswer = false;
    EXPECT_FALSE(form->OnActionClicked());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, GetParam().operation.confirmation);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_FALSE(form->worker().recorded());
    EXPECT_FALSE(form->liveUpdates());
    EXPECT_TRUE(link.sent().empty());
}

// The access point is the last row, yet it is sent first; the others follow in list order. Each
// request has the page's type and an empty payload, is retransmitted, and goes to the device's
// listed IP.
TEST_P(MaintenanceFormTest, BridgedAccessPointGoesFirstWhateverTheListOrder) {
    Open(3);
    // Row 0 is the station, row 2 its access point.
    const std::string station = list().rows()[0].record.mac();
    const std::string other = list().rows()[1].record.mac();
    const std::string ap = list().rows()[2].record.mac();
    status.SetBridged(ap);
    list().OnHeaderClicked(0);
    ASSERT_TRUE(form->OnActionClicked());
    EXPECT_EQ(messages.shown.back().text, GetParam().operation.confirmation);

    const std::vector<SentPacket> sent = SentAfterWorker();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].mac, ap);
    EXPECT_EQ(sent[1].mac, station);
    EXPECT_EQ(sent[2].mac, other);
    for (const SentPacket& p : sent) {
        EXPECT_EQ(p.type, GetParam().requestType);
        EXPECT_TRUE(p.payload.empty());
        EXPECT_TRUE(p.retransmit);
    }
    EXPECT_EQ(sent[0].ip, list().rows()[2].record.ip());
    // The pause after the access point is checked with 20 ms of slack for timer jitter.
    EXPECT_GE(sent[1].at - sent[0].at, kBridgedFirstPause - 20ms);
    ASSERT_EQ(form->selected().size(), 3u);
}

// The first operation sends its access point and then waits. The second click stops it and sends
// all three devices, so 3 or 4 packets appear, and the last one is row 1, the final device of the
// second operation.
TEST_P(MaintenanceFormTest, ANewOperationStopsTheEarlierRequestThread) {
    Open(3);
    status.SetBridged(list().rows()[2].record.mac());
    list().OnHeaderClicked(0);
    ASSERT_TRUE(form->OnActionClicked());
    // The first thread waits between its passes; the second operation stops it there.
    ASSERT_TRUE(form->OnActionClicked());
    const std::vector<SentPacket> sent = SentAfterWorker();
    // The first thread's access point, then the whole second operation; never the first's others.
    ASSERT_LE(sent.size(), 4u);
    EXPECT_EQ(sent.back().mac, list().rows()[1].record.mac());
    EXPECT_GE(sent.size(), 3u);
}

// Rows 0 and 2 are ticked. The live-status timer repeats every 1000 ms.
TEST_P(MaintenanceFormTest, LiveStatusWritesTheStatusTextsWhileTheWaitRuns) {
    Open(4);
    list().OnCheckClicked(0);
    list().OnCheckClicked(2);
    ASSERT_TRUE(form->OnActionClicked());
    ASSERT_TRUE(timers.running(MaintenancePageForm::kLiveStatusTimer));
    EXPECT_EQ(timers.timer(MaintenancePageForm::kLiveStatusTimer).periodMs, 1000);
    EXPECT_FALSE(timers.timer(MaintenancePageForm::kLiveStatusTimer).singleShot);

    // Status 4 on the reboot page and 5 on the restore page are the codes that the expectations
    // below show as "Restarting" and "Reseting".
    status.SetStatus(list().rows()[0].record.mac(), GetParam().requestType == 9 ? 4 : 5);
    form->OnTimer(MaintenancePageForm::kLiveStatusTimer);
    const auto cell = [&](int row) { return list().rows()[static_cast<std::size_t>(row)].cells.back(); };
    EXPECT_EQ(cell(0), GetParam().requestType == 9 ? "Restarting" : "Reseting");
    EXPECT_EQ(cell(2), "Outline"); // no longer in the store
    EXPECT_EQ(cell(1), "Online");  // not selected: as read
    // Only a selected row whose status was rewritten is marked as live.
    EXPECT_TRUE(list().rows()[0].liveStatus);
    EXPECT_FALSE(list().rows()[1].liveStatus);
}

// After the worker has finished and the IP header has set an ascending sort, the wait end is
// tested.
TEST_P(MaintenanceFormTest, WaitEndStopsLiveStatusThenSearchesAndRefreshesOnce) {
    Open(3);
    list().OnCheckClicked(0);
    ASSERT_TRUE(form->OnActionClicked());
    form->worker().Join();
    link.ClearCalls();
    list().OnHeaderClicked(4); // ascending by address
    const std::size_t queries = store.queries.size();

    form->OnWaitEnded();
    EXPECT_FALSE(form->liveUpdates());
    EXPECT_FALSE(timers.running(MaintenancePageForm::kLiveStatusTimer));
    EXPECT_EQ(link.calls(), std::vector<std::string>{"SendDiscover"});
    ASSERT_TRUE(timers.running(MaintenancePageForm::kRefreshTimer));
    EXPECT_EQ(timers.timer(MaintenancePageForm::kRefreshTimer).periodMs, 1000);
    EXPECT_TRUE(timers.timer(MaintenancePageForm::kRefreshTimer).singleShot);

    // A live tick already queued changes nothing any more.
    status.SetStatus(list().rows()[0].record.mac(), 4);
    form->OnTimer(MaintenancePageForm::kLiveStatusTimer);
    EXPECT_EQ(list().rows()[0].cells.back(), "Online");
    EXPECT_EQ(store.queries.size(), queries);

    // The single refresh repeats the store query with the sort key and direction shown on screen,
    // and the timer does not run again.
    form->OnTimer(MaintenancePageForm::kRefreshTimer);
    EXPECT_FALSE(timers.running(MaintenancePageForm::kRefreshTimer));
    ASSERT_EQ(store.queries.size(), queries + 1);
    EXPECT_EQ(store.queries.back().sortKey, 1);
    EXPECT_TRUE(store.queries.back().ascending); // the direction shown, not the next click's
}

// Each run is named after its page, so a failure shows whether reboot or restore broke.
INSTANTIATE_TEST_SUITE_P(Pages, MaintenanceFormTest, ::testing::ValuesIn(Pages()),
                         [](const auto& info) { return std::string(info.param.name); });

// The last MAC byte is the code of the name's last character, so eth1 gives 0x31 and shows as
// "31". Every address gets a /24 mask, and kind defaults to 1.
LocalAdapter Adapter(const std::string& name, std::vector<std::string> addresses, int kind = 1) {
    LocalAdapter a;
    a.kind = kind;
    a.name = name;
    a.description = "e1000 (" + name + ")";
    a.mac = {0x02, 0x00, 0x5e, 0x10, 0x00, static_cast<std::uint8_t>(name.back())};
    for (const std::string& address : addresses) {
        a.addresses.push_back({address, "255.255.255.0"});
    }
    return a;
}

// Addresses are joined with "--". Of twelve addresses, only the first ten reach the text.
TEST(AdapterAddressTextTest, JoinsTheFirstTenAddressesWithDoubleDashes) {
    EXPECT_EQ(AdapterAddressText(Adapter("eth0", {"192.168.0.10", "10.0.0.5"})), "192.168.0.10--10.0.0.5");
    EXPECT_EQ(AdapterAddressText(Adapter("eth0", {"192.168.0.10"})), "192.168.0.10");
    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i) {
        many.push_back("10.0.0." + std::to_string(i));
    }
    EXPECT_EQ(AdapterAddressText(Adapter("eth0", many)), "10.0.0.1--10.0.0.2--10.0.0.3--10.0.0.4--10.0.0.5--"
                                                         "10.0.0.6--10.0.0.7--10.0.0.8--10.0.0.9--10.0.0.10");
}

// A device store that accepts every call and stores nothing; it exists only so AcTransmitManage
// can be built.
class NullDeviceStore final : public IDeviceStore {
public:
    bool SaveApInfo(const ap_info_stu&) override { return true; }
    bool UpdateApUpTime(std::string_view, std::string_view, std::uint32_t) override { return true; }
    bool SetApStatus(std::string_view, int) override { return true; }
    bool MarkApUpgrading(std::string_view) override { return true; }
    bool DeleteApInfo(std::string_view) override { return true; }
    void SaveOtherApInfo(std::span<const std::uint8_t>) override {}
    bool GetAllApMac(std::vector<std::string>&) override { return true; }
};

// The grid over the real link's adapter rules: an adapter without an address yet and one of
// another kind are neither listed nor counted, and every tick reads the adapters again.
TEST(SystemToolFormTest, ListsTheAdaptersTheLinkUsesAndFollowsThemOnEachTick) {
    std::vector<LocalAdapter> system = {Adapter("eth0", {"0.0.0.0"}),
                                        Adapter("eth1", {"192.168.0.10", "10.0.0.5"}),
                                        Adapter("wlan2", {"172.16.0.2"}, 2), Adapter("eth3", {"10.1.0.7"})};
    NullDeviceStore devices;
    LinkOptions options;
    options.timerThreads = false;
    // The lambda captures system by reference, so edits made later in the test are seen on the
    // next read.
    options.adapterSource = [&system] { return system; };
    AcTransmitManage manager(devices, options);
    PageLinkAdapter link(manager);
    SystemToolForm form(link);
    EXPECT_EQ(form.CountText(), "Adapter count:0");

    form.Fill();
    ASSERT_EQ(form.rows().size(), 2u);
    EXPECT_EQ(form.adapterCount(), 2);
    EXPECT_EQ(form.CountText(), "Adapter count:2");
    const AdapterRow& first = form.rows()[0];
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.description, "e1000 (eth1)");
    EXPECT_EQ(first.mac, "02:00:5e:10:00:31");
    EXPECT_EQ(first.addresses, "192.168.0.10--10.0.0.5");
    EXPECT_EQ(first.name, "eth1");
    EXPECT_EQ(form.rows()[1].id, "2");
    EXPECT_EQ(form.rows()[1].addresses, "10.1.0.7");
    EXPECT_TRUE(link.LeftOutAdapters().empty()); // normal mode leaves nothing out

    // eth3 is edited through index 3 before the erase, because removing eth1 shifts every later
    // adapter down by one.
    system[3].addresses[0].address = "10.1.0.8";
    system.erase(system.begin() + 1);
    form.OnTimer(SystemToolForm::kRefreshTimer + 1); // not this page's timer
    EXPECT_EQ(form.rows().size(), 2u);
    form.OnTimer(SystemToolForm::kRefreshTimer);
    ASSERT_EQ(form.rows().size(), 1u);
    EXPECT_EQ(form.rows()[0].addresses, "10.1.0.8");
    EXPECT_EQ(form.CountText(), "Adapter count:1");
}

// Returns the two fixed lists, so the form's marking of left-out adapters can be tested without a
// link.
class FakeAdapters final : public ILocalAdapterSource {
public:
    std::vector<LocalAdapter> used, leftOut;
    std::vector<LocalAdapter> GetLocalAdapters() override { return used; }
    std::vector<LocalAdapter> LeftOutAdapters() override { return leftOut; }
};

// Left-out adapters come after the used ones. Their numbering continues, their description gets
// the loopback note and they are not counted.
TEST(SystemToolFormTest, AdaptersLoopbackModeLeavesOutFollowMarkedAndUncounted) {
    FakeAdapters adapters;
    adapters.used = {Adapter("lo", {"127.0.0.1"})};
    adapters.leftOut = {Adapter("eth0", {"192.168.1.5"})};
    SystemToolForm form(adapters);
    form.Fill();
    ASSERT_EQ(form.rows().size(), 2u);
    EXPECT_FALSE(form.rows()[0].leftOut);
    EXPECT_TRUE(form.rows()[1].leftOut);
    EXPECT_EQ(form.rows()[1].id, "2");
    EXPECT_EQ(form.rows()[1].description, "e1000 (eth0) - not used in loopback mode");
    EXPECT_EQ(form.CountText(), "Adapter count:1");
}

} // namespace
} // namespace cpe
