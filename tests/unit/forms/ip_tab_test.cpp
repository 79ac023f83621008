#include "forms/config/CIPSetForm.h"
#include "forms/rules/address_rules.h"
#include "forms/rules/rule_messages.h"
#include "unit/forms/status_fakes.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A base record with full addressing, an empty secondary DNS and a plain ASCII name; each test
// changes only what it needs.
ap_info_stu IpRecord() {
    ap_info_stu r = Device(1, 5);
    r.set_ip_mode(0);
    r.set_ip("192.168.1.20");
    r.set_ip_mask("255.255.255.0");
    r.set_ip_gateway("192.168.1.1");
    r.set_ip_dns1("8.8.8.8");
    r.set_ip_dns2("");
    r.set_ap_name("Roof-East");
    return r;
}

class IpTabTest : public ::testing::Test {
protected:
    FakeStore store;
    void SetUp() override {
        ap_info_stu other = Device(2);
        other.set_ip("192.168.1.30");
        // The second row gives the duplicate-address check an address that is in use.
        store.rows = {IpRecord(), other};
    }
    // Writes a control's text into the address slot at that control's index, as typing would.
    static void SetAddress(CIPSetForm& form, IpControl c, const char* text) {
        form.state().addresses[static_cast<std::size_t>(c)] = ToU32(text);
    }
};

TEST_F(IpTabTest, OpensFromTheRecordAndAnUntouchedTabChangesNothing) {
    CIPSetForm form(IpRecord(), store);
    EXPECT_EQ(form.state().addresses[0], U"192.168.1.20");
    EXPECT_EQ(form.state().addresses[4], U"0.0.0.0");
    EXPECT_EQ(form.state().name, U"Roof-East");
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_FALSE(result.ipChanged);
    EXPECT_FALSE(result.nameChanged);
}

// A reported name the character rule would refuse is the device's own: an address change still
// saves with it, and only a typed name is judged.
TEST_F(IpTabTest, AReportedNameTheRuleRefusesPassesUnchanged) {
    // The record's name ends in a UTF-8 é. With only the address changed, Collect accepts the tab
    // and keeps the name unchanged; the address block starts with the leading 1 and then the new
    // address.
    ap_info_stu record = IpRecord();
    record.set_ap_name("Net\xc3\xa9");
    CIPSetForm form(record, store);
    SetAddress(form, IpControl::kIp, "192.168.1.21");
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.ipChanged);
    EXPECT_FALSE(result.nameChanged);
    const Bytes address = {1, 192, 168, 1, 21};
    EXPECT_EQ(Bytes(result.ip.begin(), result.ip.begin() + 5), address);

    // Once a name is typed, the same character is judged and refused, with focus on the name
    // control.
    form.state().name = U"Net\u00e9-2";
    const auto refusal = form.Collect(result);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->focus, static_cast<int>(IpControl::kName));
}

// The name block holds the UTF-8 bytes, then a NUL, and byte 32 holds the byte length: 9 for
// "Roof-West".
TEST_F(IpTabTest, OnlyTheNameChangedSetsOnlyTheNameFlag) {
    CIPSetForm form(IpRecord(), store);
    form.state().name = U"Roof-West";
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_FALSE(result.ipChanged);
    EXPECT_TRUE(result.nameChanged);
    const Bytes expected = {'R', 'o', 'o', 'f', '-', 'W', 'e', 's', 't'};
    EXPECT_EQ(Bytes(result.name.begin(), result.name.begin() + 9), expected);
    EXPECT_EQ(result.name[9], 0);
    EXPECT_EQ(result.name[32], 9);
}

// An empty secondary DNS is written as four zero bytes. The block uses the same 22-byte layout as
// the payload of the range tests, with 1 at each end.
TEST_F(IpTabTest, ANewAddressGivesTheWholeBlockWithTheLastByteOne) {
    CIPSetForm form(IpRecord(), store);
    SetAddress(form, IpControl::kIp, "192.168.1.21");
    SetAddress(form, IpControl::kDns2, "");
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    ASSERT_TRUE(result.ipChanged);
    EXPECT_FALSE(result.nameChanged);
    const Bytes expected = {1, 192, 168, 1, 21, 255, 255, 255, 0, 192, 168, 1, 1, 8, 8, 8, 8, 0, 0, 0, 0, 1};
    EXPECT_EQ(Bytes(result.ip.begin(), result.ip.end()), expected);
}

TEST_F(IpTabTest, TheSameAddressTypedAgainIsUnchangedAndNotChecked) {
    ap_info_stu odd = IpRecord();
    odd.set_ip_mask("0.0.0.0"); // the rules would refuse this mask
    CIPSetForm form(odd, store);
    SetAddress(form, IpControl::kIp, "192.168.1.99");
    SetAddress(form, IpControl::kIp, "192.168.1.20");
    form.state().name = U"New";
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_FALSE(result.ipChanged);
    EXPECT_TRUE(result.nameChanged);
}

// The cases are: an address used by another device, the /24 broadcast address, a mask with a gap,
// and a gateway outside the subnet. An address refusal has no icon, uses the application caption,
// moves focus nowhere and leaves ipChanged false.
TEST_F(IpTabTest, RefusalsOfTheAddressingShowNoIconAndTheApplicationTitle) {
    struct Case {
        IpControl control;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {IpControl::kIp, "192.168.1.30", "The ip address is already in use, please respecify!"},
        {IpControl::kIp, "192.168.1.255", "The ip address is invalid!"},
        {IpControl::kMask, "255.255.0.255", "The subnet mask is invalid!"},
        {IpControl::kGateway, "10.0.0.1", rule_message::kNotSameSubnet},
    };
    for (const Case& c : cases) {
        CIPSetForm form(IpRecord(), store);
        SetAddress(form, c.control, c.text);
        IpTabResult result;
        const auto refusal = form.Collect(result);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, c.message);
        EXPECT_EQ(refusal->icon, MessageIcon::None);
        EXPECT_TRUE(refusal->applicationCaption);
        EXPECT_EQ(refusal->focus, TabRefusal::kNoFocus);
        EXPECT_FALSE(result.ipChanged);
    }
}

TEST_F(IpTabTest, TheDevicesOwnAddressIsNoDuplicate) {
    CIPSetForm form(IpRecord(), store);
    SetAddress(form, IpControl::kMask, "255.255.0.0");
    IpTabResult result;
    EXPECT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.ipChanged);
}

// The name rules depend on the device type. Type 5 accepts up to 10 CJK characters and spaces, and
// an 11th character brings the general message. Type 4 refuses a space but accepts letters,
// digits, _, - and !. An empty name is refused. Name refusals, unlike address refusals, carry a
// warning icon, no application caption and focus on the name control.
TEST_F(IpTabTest, NameRules) {
    const std::u32string ten(10, U'\u4E2D');
    struct Case {
        int type;
        std::u32string name;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {5, U"", "The device name can not be empty!"},
        {5, ten + U'\u4E2D', rule_message::kNameGeneral},
        {5, ten, nullptr},
        {5, U"Roof East", nullptr},
        {4, U"Roof East", rule_message::kNameRestricted},
        {4, U"roof_east-1!", nullptr},
    };
    for (const Case& c : cases) {
        ap_info_stu record = IpRecord();
        record.set_ap_type(static_cast<std::uint16_t>(c.type));
        CIPSetForm form(record, store);
        form.state().name = c.name;
        IpTabResult result;
        const auto refusal = form.Collect(result);
        if (!c.message) {
            EXPECT_FALSE(refusal);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, c.message);
        EXPECT_EQ(refusal->icon, MessageIcon::Warning);
        EXPECT_FALSE(refusal->applicationCaption);
        EXPECT_EQ(refusal->focus, static_cast<int>(IpControl::kName));
    }
}

// The limit counts characters, not bytes: U+4E2D is E4 B8 AD in UTF-8, so ten of them fill bytes
// 0-29, the NUL is at 30 and the length byte at 32 reads 30.
TEST_F(IpTabTest, TenChineseCharactersFillThirtyBytesOfTheNameBlock) {
    CIPSetForm form(IpRecord(), store);
    form.state().name = std::u32string(10, U'\u4E2D');
    IpTabResult result;
    ASSERT_FALSE(form.Collect(result));
    EXPECT_TRUE(result.nameChanged);
    EXPECT_EQ(result.name[32], 30);
    EXPECT_EQ(result.name[0], 0xE4);
    EXPECT_EQ(result.name[1], 0xB8);
    EXPECT_EQ(result.name[2], 0xAD);
    EXPECT_EQ(result.name[30], 0);
}

} // namespace
} // namespace cpe::test
