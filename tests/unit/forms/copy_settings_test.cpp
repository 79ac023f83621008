/*
 * Checks CopySettingsForm against a store of five managed devices: Mast-1 is the source, Mast-2,
 * Mast-3 and Mast-5 share its model 14, and Mast-4 is model 12. The form lists the other devices
 * as targets and copies the chosen setting groups from the source. BuildPreview plans each ticked
 * target and must run before CanSend and Send. Send reports one result per target.
 */
#include "forms/config/ManagementPageForm.h"
#include "forms/fleet/CopySettingsForm.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/wireless_records.h"

#include <gtest/gtest.h>
#include <set>

// "Copy settings": the source's chosen groups, never addressing or the name, planned for each
// ticked device through the fleet engine, sent only where something changes.
namespace cpe {
namespace {

using namespace cpe::test;

ap_info_stu Managed(int n, int type, const std::string& ssid) {
    ap_info_stu r = WirelessRecord(type, 1, kCodeUs, 2, 0, 36);
    r.set_mac(Device(n).mac());
    r.set_ap_status(1);
    r.set_ip_mode(1);
    r.set_ip("192.168.1." + std::to_string(20 + n));
    r.set_ip_mask("255.255.255.0");
    r.set_ip_gateway("192.168.1.1");
    r.set_ap_name("Mast-" + std::to_string(n));
    r.set_ssid(ssid);
    r.set_vlan_en(1);
    r.set_vlan_id(10 + n);
    r.set_vlan_id_wlan(20);
    r.set_vlan_pvid(40);
    return r;
}

class CopySettingsTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeHost host;
    FakeTimers timers;
    ManagementPageForm page{store, link, host, timers};

    void SetUp() override {
        // The source, two of its model, one of a model without VLAN, and one that leaves.
        store.rows = {Managed(1, 14, "Backbone"), Managed(2, 14, "Field-Net"), Managed(3, 14, "Backbone"),
                      Managed(4, 12, "Field-Net"), Managed(5, 14, "Field-Net")};
        // The list must be filled before a form is built, because the form reads its targets from
        // it.
        page.list().RefreshPage(1);
    }
    // The source is always the first stored row, Mast-1.
    CopySettingsForm Form() { return CopySettingsForm(store.rows[0], page.list(), store, link); }
    // Joins device, setting, before and after with "|". Rows without a setting, such as refusals
    // and "No change", start with empty fields, as in "|||Not found".
    static std::vector<std::string> Rows(const CopySettingsForm& form) {
        std::vector<std::string> rows;
        for (const auto& r : form.preview()) {
            rows.push_back(r.device + "|" + r.setting + "|" + r.before + "|" + r.after);
        }
        return rows;
    }
};

TEST_F(CopySettingsTest, OffersEveryOtherDeviceAndCopiesOnlyTheChosenGroups) {
    CopySettingsForm form = Form();
    // Four targets: every device except the source, in store order, so index 0 is Mast-2.
    ASSERT_EQ(form.targets().size(), 4u);
    EXPECT_EQ(form.targets()[0].mac, Device(2).mac());
    EXPECT_EQ(form.sourceText(), "Mast-1 (192.168.1.21)");
    for (const auto& t : form.targets()) {
        EXPECT_FALSE(t.ticked) << "nothing is ticked for the operator";
    }
    // Wireless is chosen by default and VLAN is not.
    EXPECT_TRUE(form.group(SettingGroup::kWireless));
    EXPECT_FALSE(form.group(SettingGroup::kVlan));
    form.SetGroup(SettingGroup::kAddressing, true); // not offered: ignored
    const ConfigureValues wireless = form.CopiedValues();
    EXPECT_EQ(wireless.at("ssid"), "Backbone");
    for (const char* never :
         {"name", "ip", "mask", "gateway", "vlan-id", "reboot-at", "transparent-bridge"}) {
        EXPECT_FALSE(wireless.contains(never)) << never;
    }
    form.SetGroup(SettingGroup::kWireless, false);
    form.SetGroup(SettingGroup::kVlan, true);
    const ConfigureValues vlan = form.CopiedValues();
    EXPECT_EQ(vlan.at("vlan-id"), "11");
    EXPECT_FALSE(vlan.contains("ssid"));
}

// Ticks are checked before groups: with nothing ticked the message is about devices, and once one
// is ticked, clearing the only group gives the settings message. Neither case leaves a preview or
// allows sending.
TEST_F(CopySettingsTest, NothingChosenIsToldAndPlansNothing) {
    CopySettingsForm form = Form();
    std::string message;
    EXPECT_FALSE(form.BuildPreview(message));
    EXPECT_EQ(message, "Please tick the devices that receive the settings");
    form.SetTicked(0, true);
    form.SetGroup(SettingGroup::kWireless, false);
    EXPECT_FALSE(form.BuildPreview(message));
    EXPECT_EQ(message, "Please choose the settings to copy");
    EXPECT_TRUE(form.preview().empty());
    EXPECT_FALSE(form.CanSend());
}

// Mast-2 differs in SSID and VLAN id, so it gets two rows. Mast-3 already has the SSID "Backbone",
// so it gets only the VLAN row. Mast-4 is refused as a whole, and Mast-5 is gone from the store. A
// refused and a missing device do not block sending the others.
TEST_F(CopySettingsTest, PreviewShowsChangesUnchangedMissingSettingsAndDevicesGone) {
    CopySettingsForm form = Form();
    form.TickAll(true);
    form.SetGroup(SettingGroup::kVlan, true);
    store.rows.pop_back(); // Mast-5 left the store after the list was read
    std::string message;
    ASSERT_TRUE(form.BuildPreview(message)) << message;
    using Kind = CopySettingsForm::PreviewRow::Kind;
    std::vector<Kind> kinds;
    for (const auto& r : form.preview()) {
        kinds.push_back(r.kind);
    }
    // Mast-4's radio offers no 11ac: the wireless tab's refusal, word for word, and nothing else of it.
    EXPECT_EQ(Rows(form),
              (std::vector<std::string>{
                  "Mast-2 (192.168.1.22)|ssid|Field-Net|Backbone",
                  "Mast-2 (192.168.1.22)|vlan-id|12|11",
                  "Mast-3 (192.168.1.23)|vlan-id|13|11",
                  "Mast-4 (192.168.1.24)|||--net-mode \"11ac\" is not offered for this device (offered: "
                  "11a, 11n, 11a/n)",
                  "Mast-5 (192.168.1.25)|||Not found",
              }));
    EXPECT_EQ(kinds[3], Kind::kRefused);
    EXPECT_EQ(kinds.back(), Kind::kNotFound);
    EXPECT_TRUE(form.CanSend());

    // VLAN alone: Mast-4's model has no VLAN settings, which the preview says instead of refusing.
    form.SetGroup(SettingGroup::kWireless, false);
    ASSERT_TRUE(form.BuildPreview(message)) << message;
    // With only VLAN chosen, the rows are Mast-2, Mast-3, Mast-4 (unsupported) and Mast-5 (not
    // found).
    ASSERT_EQ(form.preview().size(), 4u);
    EXPECT_EQ(form.preview()[2].kind, Kind::kUnsupported);
    EXPECT_EQ(form.preview()[2].after, "This type of device has no such setting");
    EXPECT_FALSE(form.preview()[2].setting.empty()) << "the settings it lacks are named";
    EXPECT_TRUE(link.sent().empty()) << "a preview sends nothing";
}

// Only Mast-2 needs a change, so every packet carries its MAC. Mast-3 still gets a result, "No
// change". The fake link never answers, so the changed device is not verified and the notice is
// not confirmed.
TEST_F(CopySettingsTest, SendReachesOnlyDevicesThatChangeAndTellsTheOutcome) {
    CopySettingsForm form = Form();
    form.SetTicked(0, true); // Mast-2: SSID differs
    form.SetTicked(1, true); // Mast-3: already the same
    std::string message;
    ASSERT_TRUE(form.BuildPreview(message));
    EXPECT_EQ(Rows(form), (std::vector<std::string>{"Mast-2 (192.168.1.22)|ssid|Field-Net|Backbone",
                                                    "Mast-3 (192.168.1.23)|||No change"}));
    form.Send({});
    ASSERT_TRUE(form.sent());
    std::set<std::string> macs;
    for (const SentPacket& p : link.sent()) {
        macs.insert(p.mac);
    }
    EXPECT_EQ(macs, std::set<std::string>{Device(2).mac()});
    const auto results = form.results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].detail, "No change");
    EXPECT_EQ(results[0].verified, "No") << "a link without answers cannot verify";
    EXPECT_FALSE(form.Notice().confirmed);
}

} // namespace
} // namespace cpe
