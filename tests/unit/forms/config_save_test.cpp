/*
 * Drives SaveConfiguration end to end against fake storage, link, host and timers. Each test opens
 * one device through the management page's "Operate" cell and builds the four tab forms from the
 * record the page hands back. It then edits tab state and saves. It checks which collectors ran,
 * what SaveOutcome says, and which packets reached the fake link, by type and payload size and in
 * what order. The send worker is joined after every save, so all packets are in place before the
 * checks run.
 */
#include "forms/config/CWirelessSetForm.h"
#include "forms/config/config_save.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/wireless_records.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Model 5 is used below as the model with the smaller blocks: a 328-byte wireless block and a
// 10-byte VLAN block.
constexpr int kTypeBasic = 5;

ap_info_stu ConfigRecord(int type) {
    // Models 5, 12 and 33 get the record on channel 6. Every other model gets the record on
    // channel 36 with the other radio arguments.
    const bool fiveGhz = type != kTypeBasic && type != 12 && type != 33;
    ap_info_stu r =
        fiveGhz ? WirelessRecord(type, 1, kCodeUs, 2, 0, 36) : WirelessRecord(type, 0, kCodeUs, 0, 0, 6);
    r.set_mac("00:11:22:33:44:55");
    r.set_ip_mode(1);
    r.set_ip("192.168.1.20");
    r.set_ip_mask("255.255.255.0");
    r.set_ip_gateway("192.168.1.1");
    r.set_ap_name("Roof-East");
    r.set_vlan_en(1);
    r.set_vlan_id(10);
    r.set_vlan_id_wlan(20);
    r.set_vlan_pvid(40);
    r.set_vlan_id_lan(30);
    r.set_vlan_id_lan3(50);
    r.set_vlan_id_lan4(60);
    return r;
}

// The four tab forms behind the dialog's collectors; a refusal is recorded as the view would show it.
struct FormTabs final : IConfigTabs {
    // All tabs start from the same record. The reboot form reads its schedule from the raw report
    // bytes at report_offset::restart_en rather than from a field accessor.
    FormTabs(const ap_info_stu& record, IDeviceListStore& store)
        : wireless(record), ip(record, store), vlan(record),
          reboot(RebootScheduleOf(record.report().data() + report_offset::restart_en)) {}

    CWirelessSetForm wireless;
    CIPSetForm ip;
    CVlanForm vlan;
    CTimeRebootForm reboot;
    // Refusal texts in the order they were shown. A save that refuses nothing leaves this empty.
    std::vector<std::string> shown;
    // Which collectors ran, in order. A refusal stops the save, so the tests can see where
    // collection ended.
    std::vector<std::string> collected;

    bool CollectWireless(WirelessRequest& request) override {
        collected.push_back("wireless");
        WirelessRefusal refusal;
        // This tab reports its refusal through an out-parameter, unlike the three below, which
        // return an optional. Refuse runs only when Collect fails, and it always returns false, so
        // the failure still reaches the caller.
        return wireless.Collect(request, refusal) || Refuse(refusal.message);
    }
    bool CollectIp(IpTabResult& result) override {
        collected.push_back("ip");
        auto refusal = ip.Collect(result);
        return !refusal || Refuse(refusal->text);
    }
    bool CollectVlan(VlanTabResult& result) override {
        collected.push_back("vlan");
        auto refusal = vlan.Collect(result);
        return !refusal || Refuse(refusal->text);
    }
    bool CollectReboot(RebootTabResult& result) override {
        collected.push_back("reboot");
        auto refusal = reboot.Collect(result);
        return !refusal || Refuse(refusal->text);
    }
    // Records the text as the dialog would show it and returns false, so every collector can end
    // with "|| Refuse(...)".
    bool Refuse(const std::string& text) {
        shown.push_back(text);
        return false;
    }
};

class ConfigSaveTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeHost host;
    FakeTimers timers;
    // Declared after the fakes it holds references to, so those are constructed first.
    ManagementPageForm page{store, link, host, timers};

    // Opens the device from the list as "Operate" does; the tabs start from the stored record.
    std::unique_ptr<FormTabs> Open(int type) {
        ap_info_stu record = ConfigRecord(type);
        record.set_ap_type(static_cast<std::uint16_t>(type));
        return Open(record);
    }
    std::unique_ptr<FormTabs> Open(const ap_info_stu& record) {
        // The store holds only this record, so the refreshed list's row 0 is the device being
        // opened.
        store.rows = {record};
        page.list().RefreshCurrentPage();
        const auto opened = page.OnCellClicked(0, page.operateColumn());
        EXPECT_TRUE(opened);
        // The tabs come from the record the page returned, not from the local copy, just as the
        // dialog would get it.
        return std::make_unique<FormTabs>(*opened, store);
    }
    SaveOutcome Save(FormTabs& tabs) {
        const SaveOutcome outcome = SaveConfiguration(tabs, page);
        // Joining the page's send worker before returning lets the checks see every packet it
        // sent.
        page.sendWorker().Join();
        return outcome;
    }
    // Returns (type, payload size) for packets from index from onward. Every packet is also
    // checked to go to the address and MAC the device had when opened, with retransmit set, even
    // one that changes the address.
    std::vector<std::pair<int, std::size_t>> Sent(std::size_t from = 0) {
        std::vector<std::pair<int, std::size_t>> sent;
        const std::vector<SentPacket> all = link.sent();
        for (std::size_t i = from; i < all.size(); ++i) {
            const SentPacket& p = all[i];
            sent.emplace_back(p.type, p.payload.size());
            EXPECT_EQ(p.ip, "192.168.1.20");
            EXPECT_EQ(p.mac, "00:11:22:33:44:55");
            EXPECT_TRUE(p.retransmit);
        }
        return sent;
    }
};

// With nothing edited, all four collectors still run in order, yet nothing is sent and no wait is
// asked for.
TEST_F(ConfigSaveTest, NoChangeSendsNothingAndNeedsNoWait) {
    auto tabs = Open(kTypeBasic);
    const SaveOutcome outcome = Save(*tabs);
    EXPECT_TRUE(outcome.saved);
    EXPECT_FALSE(outcome.wait);
    EXPECT_TRUE(link.sent().empty());
    EXPECT_EQ(tabs->collected, (std::vector<std::string>{"wireless", "ip", "vlan", "reboot"}));
}

TEST_F(ConfigSaveTest, OnlyTheNameSendsOneNameRequest) {
    auto tabs = Open(kTypeBasic);
    tabs->ip.state().name = U"Roof-West";
    const SaveOutcome outcome = Save(*tabs);
    EXPECT_FALSE(outcome.wait);
    ASSERT_EQ(Sent(), (std::vector<std::pair<int, std::size_t>>{{8, 33}}));
    Bytes expected(33, 0);
    const std::string name = "Roof-West";
    std::copy(name.begin(), name.end(), expected.begin());
    // The name sits at the start of the zero-filled 33 bytes, and the last byte holds its length:
    // "Roof-West" is 9 characters.
    expected[32] = 9;
    EXPECT_EQ(link.sent()[0].payload, expected);
    EXPECT_TRUE(link.calls().empty()); // no address change announced
}

TEST_F(ConfigSaveTest, IpAndVlanTogetherSendVlanWithTheIpFlagBeforeIpWithout) {
    auto tabs = Open(10);
    tabs->ip.state().addresses[0] = U"192.168.1.21";
    tabs->vlan.state().manage = "11";
    const SaveOutcome outcome = Save(*tabs);
    ASSERT_TRUE(outcome.wait);
    EXPECT_EQ(*outcome.wait, (SaveWait{60, false, 3}));
    ASSERT_EQ(Sent(), (std::vector<std::pair<int, std::size_t>>{{13, 26}, {3, 22}}));
    EXPECT_EQ(link.sent()[0].payload[8], 1);
    EXPECT_EQ(link.sent()[1].payload[21], 0);
    EXPECT_EQ(link.calls(),
              (std::vector<std::string>{"UpdateManageApIp 00:11:22:33:44:55 192.168.1.20 192.168.1.21"}));
}

// When only the address changes, the same 22-byte packet ends in 1 instead of 0, and the wait
// returned is {15, true, 3} instead of the {60, false, 3} of the combined case.
TEST_F(ConfigSaveTest, IpAloneGoesToTheOldAddressAndWaitsWithRediscovery) {
    auto tabs = Open(kTypeBasic);
    tabs->ip.state().addresses[0] = U"192.168.1.21";
    const SaveOutcome outcome = Save(*tabs);
    ASSERT_TRUE(outcome.wait);
    EXPECT_EQ(*outcome.wait, (SaveWait{15, true, 3}));
    ASSERT_EQ(Sent(), (std::vector<std::pair<int, std::size_t>>{{3, 22}}));
    const Bytes expected = {1, 192, 168, 1, 21, 255, 255, 255, 0, 192, 168, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(link.sent()[0].payload, expected);
}

// Every tab is edited on four models. The order is always name, wireless, reboot, VLAN, address.
// Models 14 and 22 send a 344-byte wireless block and 10 and 5 a 328-byte one. Models 14 and 10
// send a 26-byte VLAN block and 22 and 5 a 10-byte one.
TEST_F(ConfigSaveTest, EveryBlockInTheFixedOrderWithTheModelsSizes) {
    struct Case {
        int type;
        std::size_t wireless, vlan;
    };
    for (const Case& c :
         {Case{14, 344, 26}, Case{22, 344, 10}, Case{10, 328, 26}, Case{kTypeBasic, 328, 10}}) {
        SCOPED_TRACE(c.type);
        // The link is shared by all iterations, so each case counts only the packets sent after
        // this point.
        const std::size_t before = link.sent().size();
        auto tabs = Open(c.type);
        tabs->wireless.state().ssid = U"Yard";
        tabs->ip.state().name = U"Yard-1";
        tabs->ip.state().addresses[0] = U"192.168.1.21";
        tabs->vlan.state().manage = "11";
        tabs->reboot.OnEnableClicked(true);
        tabs->reboot.OnEverydayClicked(true);
        // On a refusal, the first shown text is printed to explain the failure.
        ASSERT_TRUE(Save(*tabs).saved) << (tabs->shown.empty() ? "" : tabs->shown[0]);
        const std::vector<std::pair<int, std::size_t>> expected = {
            {8, 33}, {4, c.wireless}, {5, 4}, {13, c.vlan}, {3, 22}};
        EXPECT_EQ(Sent(before), expected);
    }
}

TEST_F(ConfigSaveTest, TheSsidGoesOutAsUtf8WithItsByteCount) {
    auto tabs = Open(kTypeBasic);
    // Two three-byte UTF-8 characters plus "-1" make 8 bytes. The payload carries them at
    // wireless_offset::ssid, then a zero byte, and the count 8 at ssid + 32.
    tabs->wireless.state().ssid = U"\u5317\u4EAC-1"; // 8 bytes of UTF-8
    ASSERT_TRUE(Save(*tabs).saved);
    ASSERT_EQ(Sent(), (std::vector<std::pair<int, std::size_t>>{{4, 328}}));
    const Bytes payload = link.sent()[0].payload;
    const Bytes ssid = {0xE5, 0x8C, 0x97, 0xE4, 0xBA, 0xAC, '-', '1', 0};
    EXPECT_EQ(Bytes(payload.begin() + wireless_offset::ssid, payload.begin() + wireless_offset::ssid + 9),
              ssid);
    EXPECT_EQ(payload[wireless_offset::ssid + 32], 8);
}

TEST_F(ConfigSaveTest, AnSsidOnlySaveOfATrunkModelSendsNoVlanRequest) {
    // Trunk on LAN2 with LAN2's identifier (500) not the management one (10): the VLAN request
    // would restart the device and rewrite LAN2, so an SSID change alone must not send it.
    constexpr int kTrunkModel = 20;
    ap_info_stu record = ConfigRecord(kTrunkModel);
    record.set_ap_type(kTrunkModel);
    const Bytes extension = {0, 1, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0xF4, 0x01};
    // The extension bytes overwrite the record's report at kVlanExtensionOffset before the device
    // is opened, so both iterations start from the same trunk layout.
    std::copy(extension.begin(), extension.end(), record.report().begin() + kVlanExtensionOffset);
    // Runs once untouched and once with only the SSID edited. Neither run may flag a VLAN change
    // or ask for a wait, and the edited run sends just the 344-byte wireless block.
    for (const bool ssid : {false, true}) {
        SCOPED_TRACE(ssid ? "SSID changed" : "untouched");
        const std::size_t before = link.sent().size();
        auto tabs = Open(record);
        if (ssid) {
            tabs->wireless.state().ssid = U"Yard";
        }
        const SaveOutcome outcome = Save(*tabs);
        ASSERT_TRUE(outcome.saved) << (tabs->shown.empty() ? "" : tabs->shown[0]);
        EXPECT_FALSE(outcome.wait);
        EXPECT_FALSE(page.pending().vlanChanged);
        using Sends = std::vector<std::pair<int, std::size_t>>;
        const Sends expected = ssid ? Sends{{4, 344}} : Sends{};
        EXPECT_EQ(Sent(before), expected);
    }
}

// The address ending in .255 is refused by the address tab. Collection stops there, so VLAN and
// reboot are never collected. The valid wireless edit is not kept as pending, and the worker is
// never given anything to send.
TEST_F(ConfigSaveTest, ARefusalAfterAValidTabSendsNothing) {
    auto tabs = Open(kTypeBasic);
    tabs->wireless.state().ssid = U"Yard";
    tabs->ip.state().addresses[0] = U"192.168.1.255";
    const SaveOutcome outcome = Save(*tabs);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(tabs->shown, (std::vector<std::string>{"The ip address is invalid!"}));
    EXPECT_EQ(tabs->collected, (std::vector<std::string>{"wireless", "ip"}));
    EXPECT_FALSE(page.sendWorker().recorded());
    EXPECT_TRUE(link.sent().empty());
    EXPECT_FALSE(page.pending().wirelessChanged);
}

TEST_F(ConfigSaveTest, DisabledTabsByModel) {
    struct Case {
        int type;
        bool vlan, reboot;
    };
    // Model 12 lacks only the VLAN tab, model 33 lacks both, and model 10 has both.
    for (const Case& c : {Case{12, false, true}, Case{33, false, false}, Case{10, true, true}}) {
        EXPECT_EQ(VlanTabEnabled(c.type), c.vlan) << c.type;
        EXPECT_EQ(RebootTabEnabled(c.type), c.reboot) << c.type;
    }
}

// Model 33 has both tabs disabled, yet all four collectors run, and the unchanged disabled tabs
// add no packets to the name request.
TEST_F(ConfigSaveTest, ADisabledTabIsStillCollectedAndSendsNothingUnchanged) {
    auto tabs = Open(33);
    tabs->ip.state().name = U"Mast";
    ASSERT_TRUE(Save(*tabs).saved);
    EXPECT_EQ(tabs->collected, (std::vector<std::string>{"wireless", "ip", "vlan", "reboot"}));
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, std::size_t>>{{8, 33}}));
}

TEST(SendPendingSaveTest, AStoppedWorkerSendsNothingMore) {
    FakeLink link;
    PendingSave save;
    save.nameChanged = save.ipChanged = true;
    std::stop_source stop;
    // The token is already stopped before the call, so even with the name and address flagged,
    // neither a packet nor a page call may happen.
    stop.request_stop();
    SendPendingSave(link, {"10.0.0.2", "00:11:22:33:44:55", 5}, save, stop.get_token());
    EXPECT_TRUE(link.sent().empty());
    EXPECT_TRUE(link.calls().empty());
}

} // namespace
} // namespace cpe::test
