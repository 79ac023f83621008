// The bridge wizard's security and IP pages: pre-fill from the surveyed access point, the lists a
// device is offered, and the checks with the messages the operator sees.
#include "bridge_fakes.h"
#include "core/CodePage.h"
#include "forms/bridge/CBridgeIPSetForm.h"
#include "forms/bridge/CBridgeSecureForm.h"
#include "forms/bridge/bridge_messages.h"
#include "forms/rules/wireless_controls.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

using C = BridgeSecureControl;

constexpr int kCountryUs = 1;    // code index of "US"
constexpr int kCountryTest = 61; // code index of "Test"

// The default country is US and the network mode is 2. The type is the device type given to
// Station.
CBridgeSecureForm Opened(int type, int apCode, int countryCode = kCountryUs, int networkMode = 2) {
    CBridgeSecureForm form;
    form.Initialise(BridgeRadioOf(Station(type, countryCode, networkMode)), SurveyedAp(apCode));
    return form;
}

// An empty string stands for an accepted page, matching the "" entries of the case tables.
std::string RefusalText(CBridgeSecureForm& form) {
    BridgeSecurityBlock block;
    const auto refusal = form.Collect(block);
    return refusal ? refusal->text : "";
}

// FindData returns a negative index when no item carries the data.
bool Lists(const ComboList& list, int data) {
    return list.FindData(data) >= 0;
}

// The mode is the data of the selected security item. The cipher is the PSK cipher the form
// pre-selects.
struct PrefillCase {
    int type;
    int apCode;
    int mode;
    PskCipher cipher;
};

TEST(BridgeSecureForm, PreFillsSecurityAndCipherFromTheSurveyedCode) {
    // The same code can map differently by type. Code 1 gives WEP on type 14 but "None" on type 6,
    // which is not offered WEP.
    const PrefillCase cases[] = {
        {14, 6, 3, PskCipher::kTkipAes}, {14, 10, 2, PskCipher::kAes}, {14, 3, 2, PskCipher::kTkip},
        {14, 7, 4, PskCipher::kAes},     {14, 1, 1, PskCipher::kAes},  {14, 0, 0, PskCipher::kAes},
        {6, 9, 4, PskCipher::kTkipAes},  {6, 1, 0, PskCipher::kAes},
    };
    for (const PrefillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << c.apCode);
        CBridgeSecureForm form = Opened(c.type, c.apCode);
        EXPECT_EQ(form.SecurityMode(), c.mode);
        EXPECT_EQ(form.state().cipher, c.cipher);
        // Only WEP shows the WEP page, and only the PSK modes (data 2 and up) show the key field.
        // None of these modes shows the RADIUS or key-time pages.
        EXPECT_EQ(form.flags(C::kWepPage).visible, c.mode == 1);
        EXPECT_EQ(form.flags(C::kKey).visible, c.mode >= 2);
        EXPECT_FALSE(form.flags(C::kRadiusPage).visible);
        EXPECT_FALSE(form.flags(C::kKeyTime).visible);
    }
    // Surveyed code 4 also carries the access point's name and channel, which pre-fill the page.
    CBridgeSecureForm form = Opened(14, 4);
    EXPECT_EQ(EncodeUtf8(form.state().ssid), "Yard-AP");
    EXPECT_EQ(form.state().channel.SelectedData(), 36);
}

TEST(BridgeSecureForm, OffersWepOnceAndOnlyToWepTypes) {
    CBridgeSecureForm form;
    // A form that has not been initialised lists no WEP item. Initialising a WEP-capable type
    // three times must insert item 1 once, in order, and type 22 never gets it.
    EXPECT_EQ(form.state().security.Data(), (std::vector<int>{0, 2, 3, 4}));
    for (int pass = 0; pass < 3; ++pass) {
        form.Initialise(BridgeRadioOf(Station(14)), SurveyedAp(4));
    }
    EXPECT_EQ(form.state().security.Data(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Opened(22, 4).state().security.Data(), (std::vector<int>{0, 2, 3, 4}));
}

TEST(BridgeSecureForm, AWepAccessPointOnADeviceWithoutWepIsRefusedWithAClearMessage) {
    // WEP is missing from this type's list, so the selection falls back to "None". Collect then
    // refuses with a WEP message instead of sending an open join.
    CBridgeSecureForm form = Opened(6, 1);
    EXPECT_EQ(form.SecurityMode(), 0);
    EXPECT_FALSE(form.flags(C::kKey).visible); // the rules of "None", the selected item
    EXPECT_NE(RefusalText(form).find("does not support WEP"), std::string::npos);
}

// An access point whose code names no mode of the list is never joined as "None" unseen: its own
// mode is shown, selected, and the page goes on only once the operator has picked one.
TEST(BridgeSecureForm, AnUnknownSurveyedModeIsShownAsReportedAndNeverSentAsNone) {
    CBridgeSecureForm form = Opened(14, 42);
    const ComboList& security = form.state().security;
    EXPECT_EQ(form.SecurityMode(), radio_code::kSecureAsReported);
    ASSERT_EQ(security.items.size(), 6u);
    EXPECT_EQ(security.items.back().key, "Security reported by the device");
    EXPECT_FALSE(form.flags(C::kKey).visible);
    BridgeSecurityBlock block;
    // Filling the block with 0xee first shows that a refusal resets it rather than leaving it
    // untouched.
    block.fill(0xee);
    const auto refusal = form.Collect(block);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, bridge_message::kReportedSecurity);
    EXPECT_EQ(refusal->focus, static_cast<int>(C::kSecurity));
    EXPECT_EQ(block, BridgeSecurityBlock{}) << "nothing is built from a refused page";

    // Picking a listed mode and entering a valid key clears the refusal. The block then carries
    // WPA2-PSK as for an access point surveyed with code 4.
    form.OnSecuritySelected(security.FindData(3)); // WPA2-PSK
    form.state().key = U"abcd1234";
    ASSERT_FALSE(form.Collect(block));
    EXPECT_EQ(block[42], 3); // secure_mode WPA2-PSK
    EXPECT_EQ(block[43], 0); // AES
    EXPECT_EQ(std::string(block.begin() + 44, block.begin() + 52), "abcd1234");
    EXPECT_EQ(block[108], 8); // key length

    // Another access point: the item of the last one goes.
    form.Initialise(BridgeRadioOf(Station(14)), SurveyedAp(4));
    // Re-initialising drops the appended sixth item, and code 4 pre-selects mode 3.
    EXPECT_EQ(form.state().security.Data(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(form.SecurityMode(), 3);
}

TEST(BridgeSecureForm, CipherRulesFollowTheModeAndTheType) {
    // Switching to mode 2 forces AES and disables the TKIP+AES choice. A later check of that
    // choice is ignored.
    CBridgeSecureForm form = Opened(14, 6);
    form.OnSecuritySelected(form.state().security.FindData(2));
    EXPECT_EQ(form.state().cipher, PskCipher::kAes);
    EXPECT_FALSE(form.flags(C::kCipherBoth).enabled);
    form.OnCipherChecked(PskCipher::kTkipAes);
    EXPECT_EQ(form.state().cipher, PskCipher::kAes);
    // Type 33 offers only AES in any mode.
    CBridgeSecureForm minimal = Opened(33, 4);
    EXPECT_FALSE(minimal.flags(C::kCipherTkip).enabled);
    EXPECT_FALSE(minimal.flags(C::kCipherBoth).enabled);
    EXPECT_TRUE(minimal.flags(C::kCipherAes).enabled);
}

struct KeyCase {
    int type;
    std::u32string key;
    const char* message; // "" accepted
};

TEST(BridgeSecureForm, PreSharedKeyRules) {
    // Type 14 accepts 64 hex digits, while type 33 caps hex at 63 and says so in its message.
    // Sixty-four non-hex characters, seven characters and a non-ASCII character are all refused
    // with the type-14 message.
    const std::u32string hex64(64, U'a');
    const KeyCase cases[] = {
        {14, hex64, ""},
        {33, hex64, "Please enter a key for 8~63 ASCII characters or 8~63 HEX characters!"},
        {14, std::u32string(63, U'z'), ""},
        {14, std::u32string(64, U'z'),
         "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!"},
        {14, U"short12", "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!"},
        {14, U"caf\u00e9-secret", "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << EncodeUtf8(c.key));
        CBridgeSecureForm form = Opened(c.type, 4);
        form.state().key = c.key;
        // The key-time field is hidden in this mode, so leaving it empty must not cause a refusal.
        form.state().keyTime = U"";
        EXPECT_EQ(RefusalText(form), c.message);
    }
}

struct WepCase {
    std::u32string key;
    bool hex;
    const char* message;
};

TEST(BridgeSecureForm, WepKeyRulesWithTheWizardsMessages) {
    const char* ascii = "WEP key is invalid! Please enter 5 or 13 ASCII characters!";
    const char* hex = "WEP key is invalid! Please enter 10 or 26 HEX characters!";
    // ASCII keys must be 5 or 13 single-byte characters, and hex keys 10 or 26 hex digits. An
    // empty key 1 has its own message rather than the length message.
    const WepCase cases[] = {
        {U"abcde", false, ""},
        {U"abcdef", false, ascii},
        {U"abcd\u00e9", false, ascii},
        {U"0123456789", true, ""},
        {U"012345678g", true, hex},
        {U"", false, "Please enter the WEP key1!"},
        {std::u32string(13, U'k'), false, ""},
        {std::u32string(26, U'F'), true, ""},
    };
    for (const WepCase& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.key));
        CBridgeSecureForm form = Opened(14, 1);
        form.state().wep.keys[0] = c.key;
        form.state().wep.types[0].selected = c.hex ? 1 : 0;
        BridgeSecurityBlock block;
        const auto refusal = form.Collect(block);
        // An empty message means the case expects no refusal. Every refusal must use the
        // application caption.
        ASSERT_EQ(refusal.has_value(), *c.message != 0);
        if (refusal) {
            EXPECT_EQ(refusal->text, c.message);
            EXPECT_TRUE(refusal->applicationCaption);
        }
    }
}

TEST(BridgeSecureForm, NetworkNameRulesWithoutTheBlankCheck) {
    CBridgeSecureForm form = Opened(14, 4);
    form.state().key = U"12345678";
    form.state().ssid = U"";
    // Only the empty name is refused. A name of spaces passes, because no blank check exists.
    EXPECT_EQ(RefusalText(form), "The ssid can not be empty!");
    form.state().ssid = U"   ";
    EXPECT_EQ(RefusalText(form), "");
    // Thirty-three single-byte characters exceed the 32-byte limit.
    form.state().ssid = std::u32string(33, U'x');
    EXPECT_EQ(RefusalText(form),
              "SSID maximum allowed 32 bytes, only support combination of Chinese, ASCII characters");
    // Type 4 refuses the space with its stricter character-set message.
    CBridgeSecureForm restricted = Opened(4, 4);
    restricted.state().key = U"12345678";
    restricted.state().ssid = U"two words";
    EXPECT_EQ(
        RefusalText(restricted),
        "SSID maximum allowed 32 bytes, only support combination of Chinese, lowercase letters, 0-9 numbers");
}

TEST(BridgeSecureForm, TheTestCountryListsTheLowDfsChannelsAndCutsItsOwn) {
    // The low DFS channels 52 and 64 appear for the Test country but not for US, on both types.
    for (int type : {6, 14}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(Lists(Opened(type, 4, kCountryTest).state().channel, 52));
        EXPECT_TRUE(Lists(Opened(type, 4, kCountryTest).state().channel, 64));
        EXPECT_FALSE(Lists(Opened(type, 4, kCountryUs).state().channel, 52));
        EXPECT_FALSE(Lists(Opened(type, 4, kCountryUs).state().channel, 64));
    }
    // Differences from the wireless tab: DFS types lose 120, 124 and 128, types 22 and 281 keep 8.
    const ComboList dfsType = Opened(14, 4, kCountryTest).state().channel;
    EXPECT_FALSE(Lists(dfsType, 120));
    EXPECT_FALSE(Lists(dfsType, 128));
    EXPECT_TRUE(Lists(dfsType, 116));
    EXPECT_TRUE(Lists(Opened(22, 4, kCountryTest).state().channel, 8));
    EXPECT_FALSE(Lists(Opened(13, 4, kCountryTest).state().channel, 8));
    EXPECT_TRUE(Lists(Opened(13, 4, kCountryTest).state().channel, 124));
}

TEST(BridgeSecureForm, BandwidthListByTypeAndMode) {
    // Each type and network mode gives its own list and order of bandwidth data. Type 14 in mode 1
    // loses the data-3 entry it has in mode 2.
    EXPECT_EQ(Opened(6, 4).state().bandwidth.Data(), (std::vector<int>{4, 0, 5, 1}));
    EXPECT_EQ(Opened(14, 4, kCountryUs, 2).state().bandwidth.Data(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Opened(14, 4, kCountryUs, 1).state().bandwidth.Data(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Opened(10, 4, kCountryUs, 2).state().bandwidth.Data(),
              (std::vector<int>{2, 4, 0, 5, 1, 6, 7, 3}));
    EXPECT_EQ(Opened(13, 4, kCountryUs, 1).state().bandwidth.Data(), (std::vector<int>{2, 0, 1}));
    // The access point's bandwidth (40 MHz) is selected when offered.
    EXPECT_EQ(Opened(14, 4).state().bandwidth.SelectedData(), 1);
    // Type 14 keeps the bandwidth list hidden, while type 10 shows it.
    EXPECT_FALSE(Opened(14, 4).flags(C::kBandwidth).visible);
    EXPECT_TRUE(Opened(10, 4).flags(C::kBandwidth).visible);

    // The same form is re-initialised, so each call rebuilds the list for the new device rather
    // than appending to it. With rf_type 0, mode 4 offers three entries and mode 2 offers only
    // data 0.
    CBridgeSecureForm band24;
    ap_info_stu device = Station(14);
    device.set_rf_type(0);
    device.set_network_mode(4);
    band24.Initialise(BridgeRadioOf(device), SurveyedAp(4));
    EXPECT_EQ(band24.state().bandwidth.Data(), (std::vector<int>{2, 0, 1}));
    device.set_network_mode(2);
    band24.Initialise(BridgeRadioOf(device), SurveyedAp(4));
    EXPECT_EQ(band24.state().bandwidth.Data(), (std::vector<int>{0}));
}

// A new bandwidth replaces the channel list. The access point's channel 36 stays selected because
// the new list still offers it.
TEST(BridgeSecureForm, ABandwidthChangeRebuildsTheChannelsKeepingTheAccessPointsChannel) {
    CBridgeSecureForm form = Opened(10, 4);
    const std::size_t before = form.state().channel.items.size();
    form.OnBandwidthSelected(form.state().bandwidth.FindData(1)); // 40 MHz
    EXPECT_NE(form.state().channel.items.size(), before);
    EXPECT_EQ(form.state().channel.SelectedData(), 36);
}

class BridgeIpForm : public testing::Test {
protected:
    FakeStore store;
    CBridgeIPSetForm form{store};

    void SetUp() override {
        store.rows = {Station(14), Device(7)};
        store.rows[1].set_ip("10.0.0.30");
        IpPayload current{};
        current[0] = 0;
        const std::uint8_t addresses[20] = {10, 0, 0, 20, 255, 255, 255, 0, 10, 0,
                                            0,  1, 0, 0,  0,   0,   0,   0, 0,  0};
        std::copy(std::begin(addresses), std::end(addresses), current.begin() + 1);
        form.Initialise(current);
    }
    // The fields are written in order: address, mask, gateway, primary DNS and secondary DNS.
    void Set(std::array<const char32_t*, 5> texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            form.addresses()[i] = texts[i];
        }
    }
    std::string Refusal() {
        IpPayload block;
        const auto refusal = form.Collect(block);
        return refusal ? refusal->text : "";
    }
};

TEST_F(BridgeIpForm, ShowsTheCurrentAddressing) {
    EXPECT_EQ(form.addresses()[0], U"10.0.0.20");
    EXPECT_EQ(form.addresses()[1], U"255.255.255.0");
    EXPECT_EQ(form.addresses()[3], U"0.0.0.0");
}

TEST_F(BridgeIpForm, RefusesAnotherDevicesAddressAndKeepsItsOwn) {
    Set({U"10.0.0.30", U"255.255.255.0", U"10.0.0.1", U"", U""});
    EXPECT_EQ(Refusal(), "The ip address is already in use, please respecify!");
    Set({U"10.0.0.20", U"255.255.255.0", U"10.0.0.1", U"", U""});
    EXPECT_EQ(Refusal(), "");
}

TEST_F(BridgeIpForm, AddressStepsWithTheWizardsDifferences) {
    struct Case {
        std::array<const char32_t*, 5> fields;
        const char* message;
    };
    const Case cases[] = {
        {{U"", U"255.255.255.0", U"", U"", U""}, "The ip address is invalid!"},
        {{U"10.0.0.21", U"255.0.255.0", U"", U"", U""}, "The subnet mask is invalid!"},
        {{U"10.0.0.21", U"255.255.255.0", U"10.0.0.255", U"", U""}, "The gateway address is invalid!"},
        {{U"10.0.0.21", U"255.255.255.0", U"10.0.0.21", U"", U""},
         "The ip address and gateway address cannot be the same!"},
        {{U"10.0.0.21", U"255.255.255.0", U"10.0.1.1", U"", U""},
         "Ip address and gateway address is not in the same subnet!"},
        {{U"10.0.0.21", U"255.255.255.0", U"0.0.0.0", U"", U""}, ""},
        {{U"172.16.5.9", U"255.255.255.0", U"0.0.0.0", U"", U""}, ""},
        {{U"10.0.0.21", U"255.255.255.0", U"", U"127.0.0.1", U""}, "The primary DNS Server is invalid!"},
        {{U"10.0.0.21", U"255.255.255.0", U"", U"8.8.8.8", U"8.8.8.8"},
         "The primary DNS server cannot be the same as the secondary DNS server!"},
        // No network-segment step and no secondary DNS step on this page.
        {{U"10.0.1.128", U"255.255.255.128", U"", U"", U""}, ""},
        {{U"10.0.0.21", U"255.255.255.0", U"", U"8.8.8.8", U"127.0.0.1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.fields[0]) + " / " + EncodeUtf8(c.fields[2]));
        Set(c.fields);
        EXPECT_EQ(Refusal(), c.message);
    }
}

TEST_F(BridgeIpForm, BuildsTheFixedAddressBlock) {
    Set({U"10.0.0.21", U"255.255.255.0", U"10.0.0.1", U"8.8.8.8", U""});
    IpPayload block;
    ASSERT_FALSE(form.Collect(block));
    // Collect writes 1 as the first byte even though the current block held 0. The empty secondary
    // DNS becomes four zero bytes.
    const IpPayload expected = {1, 10, 0, 0, 21, 255, 255, 255, 0, 10, 0, 0, 1, 8, 8, 8, 8, 0, 0, 0, 0, 0};
    EXPECT_EQ(block, expected);
    // After an accepted Collect, collected() returns the same block.
    EXPECT_EQ(form.collected(), expected);
}

} // namespace
} // namespace cpe::test
