/*
 * Checks CVlanForm, the VLAN tab built from one ap_info_stu record: which controls each device
 * type shows or enables, how the reported trunk port picks a radio and fills the port edit, and
 * which bytes Collect writes into the ten-byte payload and the sixteen-byte extension. Each test
 * builds a form, edits its state() strings or calls its click handlers, then calls Collect.
 * Collect returns nothing on success and fills the result, or returns a refusal with text, icon
 * and focus control. Several tests pin down when result.changed stays clear, including a trunk
 * report that differs from what the trunk rule would write.
 */
#include "forms/config/CVlanForm.h"
#include "unit/forms/status_fakes.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using C = VlanControl;

// Every identifier gets a distinct value so each payload byte can be traced to its field: manage
// 10, WLAN 20, LAN 30, PVID 40, LAN3 50, LAN4 60, LAN2 70. The trunk port is reported as the
// number 1, not the character. workMode 2 is the station case used below.
ap_info_stu VlanRecord(int type, int workMode = 1, bool enabled = true) {
    ap_info_stu r = Device(1, type, workMode);
    r.set_vlan_en(enabled ? 1 : 0);
    r.set_vlan_id(10);
    r.set_vlan_id_wlan(20);
    r.set_vlan_id_lan(30);
    r.set_vlan_pvid(40);
    r.set_vlan_id_lan3(50);
    r.set_vlan_id_lan4(60);
    r.set_vlan_id_lan2(70);
    r.set_trunk_port(1);
    r.set_bridge_transparent(1);
    r.set_wl_dfs(1);
    return r;
}

// Each row gives, for one device type, the expected visibility of the PVID, port, LAN3/LAN4 and
// trunk groups, and the label of the port edit; type 5 shows none of these groups.
TEST(VlanTabTest, GroupsShowTheirFields) {
    struct Case {
        int type;
        bool pvid, port, lan34, trunk;
        const char* portLabel;
    };
    const Case cases[] = {
        {10, true, true, true, false, "LAN2"},   {11, true, true, false, false, "LAN"},
        {14, true, false, false, false, "LAN2"}, {20, true, true, false, true, "LAN2"},
        {21, true, true, false, false, "LAN"},   {5, false, false, false, false, "LAN2"},
    };
    for (const Case& c : cases) {
        CVlanForm form(VlanRecord(c.type));
        EXPECT_EQ(form.flags(C::kPvid).visible, c.pvid) << c.type;
        EXPECT_EQ(form.flags(C::kPort).visible, c.port) << c.type;
        // LAN3 and LAN4 share one expectation because they show and hide together.
        EXPECT_EQ(form.flags(C::kLan3).visible, c.lan34) << c.type;
        EXPECT_EQ(form.flags(C::kLan4).visible, c.lan34) << c.type;
        EXPECT_EQ(form.flags(C::kTrunkLan1).visible, c.trunk) << c.type;
        EXPECT_EQ(form.flags(C::kTrunkLabel).visible, c.trunk) << c.type;
        // portLabel is a C string, so it is compared by content rather than by pointer.
        EXPECT_STREQ(form.state().portLabel, c.portLabel) << c.type;
    }
}

// The port edit shows the identifier of the port that is not the trunk. Trunk 1 opens the LAN1
// radio with LAN2's 70, and trunk 2 opens LAN2 with the label "LAN1" and LAN's 30.
TEST(VlanTabTest, TheReportedTrunkPortChoosesTheRadioAndThePortEdit) {
    ap_info_stu record = VlanRecord(20);
    CVlanForm lan1(record);
    EXPECT_EQ(lan1.state().trunk, TrunkPort::kLan1);
    EXPECT_EQ(lan1.state().port, "70");
    record.set_trunk_port(2);
    CVlanForm lan2(record);
    EXPECT_EQ(lan2.state().trunk, TrunkPort::kLan2);
    EXPECT_STREQ(lan2.state().portLabel, "LAN1");
    EXPECT_EQ(lan2.state().port, "30");
    // Clicking "LAN1" shows the stored LAN2 identifier, whatever was typed.
    lan2.state().port = "999";
    // The typed "999" is dropped, not carried over to the other port.
    lan2.OnTrunkLan1Clicked();
    EXPECT_STREQ(lan2.state().portLabel, "LAN2");
    EXPECT_EQ(lan2.state().port, "70");
}

// Trace for type 20 after choosing LAN2 and typing 100. The payload holds enable 1, manage 10,
// WLAN 20 and the typed 100 in the LAN slot at bytes 6-7. The extension keeps PVID 40, LAN3 50 and
// LAN4 60, sends the character '2' (0x32) at byte 13, and copies manage 10 into LAN2 at bytes
// 14-15. All identifiers are 16-bit little-endian.
TEST(VlanTabTest, ChoosingTrunkLan2SendsTheCharacterAndSwapsTheIdentifiers) {
    CVlanForm form(VlanRecord(20));
    form.OnTrunkLan2Clicked();
    form.state().port = "100";
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.changed);
    const Bytes payload = {1, 0, 10, 0, 20, 0, 100, 0, 0, 0};
    EXPECT_EQ(Bytes(result.payload.begin(), result.payload.end()), payload);
    const Bytes extension = {1, 0, 40, 0, 50, 0, 60, 0, 0, 0, 0, 0, 1, 0x32, 10, 0};
    EXPECT_EQ(Bytes(result.extension.begin(), result.extension.end()), extension);
}

// A reported 0 or an out-of-range 7 opens LAN1. Type 21 hides the trunk radios, yet its reported
// byte is still echoed.
TEST(VlanTabTest, TheReportedTrunkByteIsEchoedInEitherSpelling) {
    // Trunk models report the port as the character or as the number; an unchanged choice sends
    // the reported byte back, whichever it was, and a changed one the other port's character.
    struct Case {
        int type;
        std::uint8_t reported;
        TrunkPort opens;
        bool choosesOther;
        std::uint8_t sent;
    };
    const Case cases[] = {
        {20, 1, TrunkPort::kLan1, false, 1},    {20, '1', TrunkPort::kLan1, false, 0x31},
        {25, 2, TrunkPort::kLan2, false, 2},    {278, '2', TrunkPort::kLan2, false, 0x32},
        {279, 2, TrunkPort::kLan2, true, 0x31}, {285, '1', TrunkPort::kLan1, true, 0x32},
        {21, 2, TrunkPort::kLan2, false, 2},    {20, 0, TrunkPort::kLan1, false, 0},
        {20, 7, TrunkPort::kLan1, true, 0x32},
    };
    for (const Case& c : cases) {
        ap_info_stu record = VlanRecord(c.type);
        record.set_trunk_port(c.reported);
        CVlanForm form(record);
        EXPECT_EQ(form.state().trunk, c.opens) << c.type << " " << int{c.reported};
        if (c.choosesOther) {
            // Clicks the radio opposite to the one the form opened with.
            c.opens == TrunkPort::kLan1 ? form.OnTrunkLan2Clicked() : form.OnTrunkLan1Clicked();
        }
        VlanTabResult result;
        ASSERT_FALSE(form.Collect(result));
        // Byte 13 of the extension is the trunk port byte in every expected extension below.
        EXPECT_EQ(result.extension[13], c.sent) << c.type << " " << int{c.reported};
    }
}

// Type 10 writes all four edits. 4094 goes out little-endian as 0xFE, 0x0F (0x0FFE). Byte 13
// echoes the numeric trunk 1, and LAN2 keeps the reported 70 at bytes 14-15.
TEST(VlanTabTest, FourPortWritesEveryPortIdentifier) {
    CVlanForm form(VlanRecord(10));
    form.state().manage = "100";
    form.state().port = "102";
    form.state().lan3 = "103";
    form.state().lan4 = "4094";
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.changed);
    const Bytes payload = {1, 0, 100, 0, 20, 0, 102, 0, 0, 0};
    EXPECT_EQ(Bytes(result.payload.begin(), result.payload.end()), payload);
    const Bytes extension = {1, 0, 40, 0, 103, 0, 0xFE, 0x0F, 0, 0, 0, 0, 1, 1, 70, 0};
    EXPECT_EQ(Bytes(result.extension.begin(), result.extension.end()), extension);
}

// Each case moves one field out of 1-4094 (empty, 0 or 4095). The message is named after the
// field's label, so type 20's port edit reports as "LAN2". Focus is the control's enum value as an
// int, and a refusal leaves changed clear.
TEST(VlanTabTest, RefusedIdentifiersNameTheFieldAndTakeTheFocus) {
    struct Case {
        int type;
        // A pointer to member lets one table aim at a different string field of the state in each
        // case.
        std::string VlanTabState::*field;
        const char* value;
        const char* message;
        C focus;
    };
    const Case cases[] = {
        {14, &VlanTabState::pvid, "0", "PVID range:1-4094", C::kPvid},
        {10, &VlanTabState::lan3, "", "LAN3 range:1-4094", C::kLan3},
        {10, &VlanTabState::manage, "4095", "VLAN range:1-4094", C::kManage},
        {5, &VlanTabState::wlan, "", "WLAN range:1-4094", C::kWlan},
        {20, &VlanTabState::port, "0", "LAN2 range:1-4094", C::kPort},
    };
    for (const Case& c : cases) {
        CVlanForm form(VlanRecord(c.type));
        // Assigns through the member pointer chosen by the case.
        form.state().*c.field = c.value;
        VlanTabResult result;
        const auto refusal = form.Collect(result);
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->text, c.message);
        EXPECT_EQ(refusal->icon, MessageIcon::Warning);
        EXPECT_EQ(refusal->focus, static_cast<int>(c.focus));
        EXPECT_FALSE(result.changed);
    }
}

// On type 11 an empty port edit is not range-checked; it goes out as 0 at payload bytes 6-7.
TEST(VlanTabTest, OnePortSendsThePortEditUnchecked) {
    CVlanForm form(VlanRecord(11));
    form.state().port = "";
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.payload[6], 0);
    EXPECT_EQ(result.payload[7], 0);
}

// In work mode 2 type 10 disables the enable box, the manage edit and the trunk radios, and
// Collect reports no change.
TEST(VlanTabTest, StationOfAFourPortModelIsReadOnlyAndUnchanged) {
    CVlanForm form(VlanRecord(10, 2));
    EXPECT_FALSE(form.flags(C::kEnable).enabled);
    EXPECT_FALSE(form.flags(C::kManage).enabled);
    EXPECT_FALSE(form.flags(C::kTrunkLan1).enabled);
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_FALSE(result.changed);
    // A PVID-only model stays editable in station mode.
    EXPECT_TRUE(CVlanForm(VlanRecord(14, 2)).flags(C::kEnable).enabled);
}

// Turning VLAN off disables the edits and sends enable 0 together with the reported 10, 20 and 30,
// not the emptied manage edit.
TEST(VlanTabTest, UncheckingSendsOffWithTheReportedIdentifiers) {
    CVlanForm form(VlanRecord(10));
    form.state().manage = ""; // not checked once the box is off
    form.OnEnableClicked(false);
    EXPECT_FALSE(form.flags(C::kManage).enabled);
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.changed);
    const Bytes payload = {0, 0, 10, 0, 20, 0, 30, 0, 0, 0};
    EXPECT_EQ(Bytes(result.payload.begin(), result.payload.end()), payload);
}

TEST(VlanTabTest, NoChangeLeavesTheFlagClear) {
    // Type 12 appears only here; for every listed type an untouched form collects with changed
    // clear.
    for (int type : {10, 11, 14, 5, 12}) {
        CVlanForm form(VlanRecord(type));
        VlanTabResult result;
        ASSERT_FALSE(form.Collect(result)) << type;
        EXPECT_FALSE(result.changed) << type;
    }
}

// A trunk model whose report has the trunk port's identifier differ from the management one
// (a device set up from its own web page): "Manage VLAN" 100, WLAN 200, LAN 300, PVID 400,
// LAN2 500, the trunk port byte as given.
Bytes ReportedBlock() {
    // LAN 300 is stored little-endian as 0x2C, 0x01 at bytes 6-7.
    return {1, 0, 100, 0, 200, 0, 0x2C, 0x01, 0, 0};
}
Bytes ReportedExtension(std::uint8_t trunk) {
    // PVID 400 is 0x90, 0x01 at bytes 2-3, and LAN2 500 is 0xF4, 0x01 at bytes 14-15. Neither port
    // matches manage 100, which is what the trunk rule would write.
    return {0, 1, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, trunk, 0xF4, 0x01};
}

// Raw bytes are copied into the report at the block and extension offsets, so the form reads
// exactly these bytes rather than values set field by field.
ap_info_stu TrunkReport(int type, std::uint8_t trunk) {
    ap_info_stu r = Device(1, type);
    const Bytes block = ReportedBlock();
    const Bytes extension = ReportedExtension(trunk);
    std::copy(block.begin(), block.end(), r.report().begin() + kVlanBlockOffset);
    std::copy(extension.begin(), extension.end(), r.report().begin() + kVlanExtensionOffset);
    return r;
}

TEST(VlanTabTest, AnUntouchedTabEchoesATrunkReportTheTrunkRuleWouldRewrite) {
    // The trunk rule puts "Manage VLAN" into the trunk port's identifier (LAN2 500 or LAN 300
    // here); left as opened, the tab must send nothing and hold the reported bytes.
    struct Case {
        int type;
        std::uint8_t trunk;
        TrunkPort opens;
    };
    // Both spellings of the trunk byte are covered. Trunk 0 on type 279 opens LAN1.
    const Case cases[] = {
        {20, 2, TrunkPort::kLan2},    {25, '2', TrunkPort::kLan2}, {285, 1, TrunkPort::kLan1},
        {278, '1', TrunkPort::kLan1}, {21, 2, TrunkPort::kLan2},   {279, 0, TrunkPort::kLan1},
    };
    const Bytes block = ReportedBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " trunk " + std::to_string(c.trunk));
        CVlanForm form(TrunkReport(c.type, c.trunk));
        EXPECT_EQ(form.state().trunk, c.opens);
        VlanTabResult untouched;
        ASSERT_FALSE(form.Collect(untouched));
        EXPECT_FALSE(untouched.changed);
        // The untouched payload still carries LAN 300, although the form would have computed
        // values from its edits.
        EXPECT_EQ(Bytes(untouched.payload.begin(), untouched.payload.end()), block);
        EXPECT_EQ(Bytes(untouched.extension.begin(), untouched.extension.end()), ReportedExtension(c.trunk));
        // Choosing the other port and back, or typing and restoring, is no change either.
        c.opens == TrunkPort::kLan1 ? form.OnTrunkLan2Clicked() : form.OnTrunkLan1Clicked();
        c.opens == TrunkPort::kLan1 ? form.OnTrunkLan1Clicked() : form.OnTrunkLan2Clicked();
        // Typing "7" and then restoring the saved text must also count as no change.
        const std::string wlan = form.state().wlan;
        form.state().wlan = "7";
        form.state().wlan = wlan;
        VlanTabResult restored;
        ASSERT_FALSE(form.Collect(restored));
        EXPECT_FALSE(restored.changed);
        EXPECT_EQ(Bytes(restored.extension.begin(), restored.extension.end()), ReportedExtension(c.trunk));
    }
}

TEST(VlanTabTest, AChangedValueOnATrunkModelSendsTheTrunkRule) {
    // Once the operator changes a VLAN value the request follows the trunk rule: the trunk port
    // (LAN2) carries "Manage VLAN", the port edit goes to LAN, the reported trunk byte stays.
    CVlanForm form(TrunkReport(20, 2));
    // One changed value, WLAN 201, is enough to set changed and apply the trunk rule.
    form.state().wlan = "201";
    VlanTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.changed);
    // LAN keeps 300 because the port edit showed LAN's identifier with LAN2 as trunk.
    const Bytes payload = {1, 0, 100, 0, 201, 0, 0x2C, 0x01, 0, 0};
    EXPECT_EQ(Bytes(result.payload.begin(), result.payload.end()), payload);
    // Trunk LAN2 at bytes 14-15 now holds manage 100 instead of 500. PVID 400, the leading bytes 0
    // and 1 and the trunk byte 2 are kept.
    const Bytes extension = {0, 1, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 100, 0};
    EXPECT_EQ(Bytes(result.extension.begin(), result.extension.end()), extension);
}

} // namespace
} // namespace cpe::test
