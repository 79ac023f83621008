/*
 * Tests the fleet engine's file reader and planner. ParseFleetFile either refuses a file with one
 * message naming the file, and the line and key when known, or returns entries chosen by MAC or by
 * match. ValuesFor merges the entries that apply to a device in file order. SettingsOf reads a
 * record's current values, and PlanDevice compares wanted values with them to return no change,
 * changes with their requests, or a refusal.
 */
#include "forms/fleet/fleet_engine.h"
#include "forms/rules/radio_lists.h"
#include "link/message_types.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/wireless_records.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace cpe {
namespace {

TEST(FleetFileTest, RefusesAFileWithOneMessageNamingTheFileLineAndKey) {
    struct Case {
        const char* text;
        const char* message; // the whole message
    };
    const Case cases[] = {
        {"", "f.json:1: not JSON"},
        {"{\"devices\": [\n  {\"mac\": \"02:00:00:00:00:01\",\n   \"ssid\": \"a\",,\n}]}",
         "f.json:3: not JSON"},
        {"{\"devices\": [1e999999]}", "f.json: not JSON"},
        {"[]", "f.json: expected {\"devices\": [ ... ]}"},
        {"{\"devices\": {}}", "f.json: expected {\"devices\": [ ... ]}"},
        {"{\"devices\": [], \"extra\": 1}", "f.json: unknown key \"extra\" (only \"devices\")"},
        {"{\"devices\": [1]}", "f.json: device 1 is not an object"},
        {"{\"devices\": [\n{\"ssid\": \"a\"}]}",
         "f.json:2: a device object names its device by \"mac\" or by \"match\", one of the two"},
        {"{\"devices\": [\n{\"mac\": \"02:00:00:00:00:01\", \"match\": {\"model\": \"x\"}}]}",
         "f.json:2: a device object names its device by \"mac\" or by \"match\", one of the two"},
        {"{\"devices\": [\n{\"mac\": \"02:00:00:00:00:0\"}]}",
         "f.json:2: key \"mac\": not a MAC (aa:bb:cc:dd:ee:ff)"},
        {"{\"devices\": [\n{\"mac\": \"02:00:00:00:00:01\",\n \"sid\": \"a\"}]}",
         "f.json:3: unknown key \"sid\""},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\",\n\n \"ssid\": 1.5}]}",
         "f.json:3: key \"ssid\": must be a string, a whole number or true/false"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\",\n \"ssid\": [\"a\"]}]}",
         "f.json:2: key \"ssid\": must be a string, a whole number or true/false"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\",\n \"vlan\": \"yes\"}]}",
         "f.json:2: key \"vlan\": --vlan must be on or off"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\",\n \"airslot\": 1}]}",
         "f.json:2: key \"airslot\": --airslot must be on or off"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"trunk\": \"lan3\"}]}",
         "f.json:1: key \"trunk\": --trunk must be lan1 or lan2"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"cipher\": \"des\"}]}",
         "f.json:1: key \"cipher\": --cipher must be aes, tkip or aes-tkip"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"security\": \"wpa3\"}]}",
         "f.json:1: key \"security\": --security \"wpa3\" is not offered for this device"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"reboot-days\": \"mon,xyz\"}]}",
         "f.json:1: key \"reboot-days\": --reboot-days \"mon,xyz\": days are mon,tue,wed,thu,fri,sat,sun"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"reboot-at\": \"0330\"}]}",
         "f.json:1: key \"reboot-at\": --reboot-at needs HH:MM"},
        {"{\"devices\": [{\"mac\": \"02:00:00:00:00:01\", \"wep-default\": 5}]}",
         "f.json:1: key \"wep-default\": --wep-default must be 1, 2, 3 or 4"},
        {"{\"devices\": [{\"match\": \"AP\"}]}",
         "f.json:1: key \"match\": must be an object with \"model\" and/or \"work_mode\""},
        {"{\"devices\": [{\"match\": {\n\"mode\": \"AP\"}}]}",
         "f.json:2: key \"match.mode\": unknown (only \"model\" and \"work_mode\")"},
        {"{\"devices\": [{\"match\": {\"model\": \"\"}}]}",
         "f.json:1: key \"match.model\": must be a model or work mode as export writes it"},
        {"{\"devices\": [[[[[[[[[[1]]]]]]]]]]}", "f.json: nested deeper than a fleet file is"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseFleetFile(c.text, "f.json", error).has_value()) << c.text;
        // JSON syntax errors are only checked as a prefix, so whatever the parser adds after "not
        // JSON" does not matter. The number too large to hold has no line in its message.
        if (std::string(c.message).ends_with("not JSON")) {
            EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        } else {
            EXPECT_EQ(error, c.message) << c.text;
        }
    }
}

TEST(FleetFileTest, ReadsMacsMatchesAndValuesWithLaterObjectsWinning) {
    const char* text = R"({"devices": [
      {"mac": "02-00-00-00-00-01", "model": "M1", "version": "v", "work_mode": "AP", "ip": "10.0.0.2",
       "secrets_omitted": ["key"], "ssid": "A", "hide-ssid": true, "vlan-id": 12, "airslot": "ON"},
      {"match": {"work_mode": "AP"}, "ssid": "B", "power": "20"},
      {"match": {"model": "M2", "work_mode": "Station"}, "ssid": "C"},
      {"mac": "0200.0000.0001", "power": "22"}
    ]})";
    std::string error;
    const auto file = ParseFleetFile(text, "f.json", error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->entries.size(), 4u);
    // MACs written with dashes or dots are stored in colon form. Each entry keeps the line where
    // its object opens: 2 and 4 here.
    EXPECT_EQ(file->entries[0].mac, "02:00:00:00:00:01");
    EXPECT_EQ(file->entries[0].line, 2);
    EXPECT_EQ(file->entries[1].line, 4);
    // Identity keys are read and left out; "ip" is the address setting too.
    const ConfigureValues first = {
        {"ssid", "A"}, {"hide-ssid", "on"}, {"vlan-id", "12"}, {"airslot", "ON"}, {"ip", "10.0.0.2"}};
    // true becomes "on", numbers become decimal text, and "ON" stays as written. Model, version,
    // work mode and secrets_omitted are dropped.
    EXPECT_EQ(file->entries[0].values, first);
    // Entries 0 and 3 name the same MAC, which is listed once. Match entries add no MACs.
    EXPECT_EQ(file->NamedMacs(), std::vector<std::string>{"02:00:00:00:00:01"});
    EXPECT_TRUE(file->HasMatchEntries());

    DeviceSettings ap;
    ap.mac = "02:00:00:00:00:01";
    ap.model = "M1";
    ap.workMode = "AP";
    // Entries apply in file order with later ones winning. Entry 1 (work mode AP) replaces ssid A
    // with B, entry 2 does not match, and entry 3 (same MAC) replaces power 20 with 22. vlan-id 12
    // from entry 0 survives.
    const auto values = file->ValuesFor(ap);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("ssid"), "B");
    EXPECT_EQ(values->at("power"), "22");
    EXPECT_EQ(values->at("vlan-id"), "12");

    DeviceSettings station;
    station.mac = "02:00:00:00:00:09";
    station.model = "M2";
    station.workMode = "Station";
    EXPECT_EQ(file->ValuesFor(station)->at("ssid"), "C");
    station.model = "M3";
    // Once no entry matches the device, ValuesFor returns no value at all rather than an empty
    // set.
    EXPECT_FALSE(file->ValuesFor(station).has_value());
}

// A 2.4 GHz access point of the catalogue's basic type, open, on channel 6 at 20 MHz.
constexpr int kTypeBasic = 5;
ap_info_stu Device() {
    return test::WirelessRecord(kTypeBasic, 0, test::kCodeUs, 0, radio_code::kBw20, 6);
}

// Planning a device with the values it already has is kUnchanged and plans no request. Changing
// just the SSID plans one change and one wireless set request.
TEST(FleetPlanTest, ADevicesOwnSettingsPlanNoChangeAndAnEditPlansItsKeyAndRequest) {
    test::FakeStore store;
    const ap_info_stu record = Device();
    const DeviceSettings settings = SettingsOf(record, store);
    EXPECT_EQ(settings.values.at("ssid"), "Field-Net");
    EXPECT_EQ(settings.values.at("security"), "none");
    EXPECT_EQ(settings.values.at("channel"), "6");
    EXPECT_EQ(settings.values.at("power"), "20");

    const DevicePlan same = PlanDevice(record, store, settings.values);
    EXPECT_EQ(same.status, PlanStatus::kUnchanged) << same.refusal;
    EXPECT_TRUE(same.requests.empty());
    EXPECT_TRUE(same.changes.empty());

    ConfigureValues edited = settings.values;
    edited["ssid"] = "Harbour";
    const DevicePlan plan = PlanDevice(record, store, edited);
    ASSERT_EQ(plan.status, PlanStatus::kChanges) << plan.refusal;
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].key, "ssid");
    EXPECT_EQ(plan.changes[0].before, "Field-Net");
    EXPECT_EQ(plan.changes[0].after, "Harbour");
    ASSERT_EQ(plan.requests.size(), 1u);
    EXPECT_EQ(plan.requests[0].type, KORVA_APWirelessSetRequest);
}

TEST(FleetPlanTest, SecretsShowAsChangedOnlyAndARefusalSendsNothing) {
    test::FakeStore store;
    const ap_info_stu record = Device();
    const DevicePlan secured =
        PlanDevice(record, store, {{"security", "wpa2-psk"}, {"cipher", "aes"}, {"key", "harbour-secret-1"}});
    ASSERT_EQ(secured.status, PlanStatus::kChanges) << secured.refusal;
    const auto key = std::find_if(secured.changes.begin(), secured.changes.end(),
                                  [](const KeyChange& c) { return c.key == "key"; });
    // A key change is marked secret, and its before and after stay empty, so a preview never shows
    // the key.
    ASSERT_NE(key, secured.changes.end());
    EXPECT_TRUE(key->secret);
    EXPECT_TRUE(key->before.empty());
    EXPECT_TRUE(key->after.empty());

    // An out-of-range power, an unknown channel and a key too short for WPA2-PSK are each refused
    // with a reason, and a refused plan holds no requests.
    for (const ConfigureValues& refused :
         {ConfigureValues{{"power", "99"}}, ConfigureValues{{"channel", "999"}},
          ConfigureValues{{"security", "wpa2-psk"}, {"key", "short"}}}) {
        const DevicePlan plan = PlanDevice(record, store, refused);
        EXPECT_EQ(plan.status, PlanStatus::kRefused) << refused.begin()->first;
        EXPECT_FALSE(plan.refusal.empty());
        EXPECT_TRUE(plan.requests.empty());
    }
}

} // namespace
} // namespace cpe
