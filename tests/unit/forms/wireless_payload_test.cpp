/*
 * Compares the wireless payload byte by byte against expected golden values. PatternRecord fills
 * the 328-byte wireless block at report offset 100 with high pattern bytes and restores only the
 * fields the tab reads, so an echoed byte cannot be mistaken for a written one. Expected starts
 * from the reported block, each test overlays the bytes it expects written, and ExpectPayload
 * compares every offset. Further tests cover security codes a list lacks, the extension-channel
 * byte and the changed flag. A parameterised table drives Check through each refusal message,
 * focus and caption.
 */
#include "forms/config/CWirelessSetForm.h"
#include "unit/forms/wireless_records.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

using C = WirelessControl;
using test::WirelessRecord;

// Where the wireless block starts in the report block.
constexpr std::size_t kBlock = 100;

// Every byte of the wireless block gets a value no field would carry by chance, so an echoed
// byte is told apart from a written one; the fields the tab reads are set after.
ap_info_stu PatternRecord(int type, int band, int countryCode, int networkMode, int bandwidth, int channel) {
    ap_info_stu r = WirelessRecord(type, band, countryCode, networkMode, bandwidth, channel);
    ap_info_stu pattern;
    pattern.set_mac(r.mac());
    pattern.set_ap_type(r.ap_type());
    // Pattern values run from 0x80 to 0xFE and never repeat within any 127 consecutive bytes. For
    // example, i = 0 gives 0x80, i = 1 gives 0x87, and i = 19 gives 0x80 + 133 % 127 = 0x86.
    for (std::size_t i = 0; i < 328; ++i) {
        pattern.report()[kBlock + i] = static_cast<std::uint8_t>(0x80 + (i * 7) % 0x7F);
    }
    // Report offsets 100-110, 122, 164 and 426 are payload offsets 0-10, 22, 64 and 326. These
    // take the values WirelessRecord set, so the radio, band and security fields stay meaningful.
    for (std::size_t off : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 122, 164, 426}) {
        pattern.report()[off] = r.report()[off];
    }
    pattern.set_work_mode(1);
    // The setters run after the pattern so these fields hold readable values.
    pattern.set_ssid("Field-Net");
    pattern.set_ssid_hide(0);
    pattern.set_wep_key_index(1);
    for (std::size_t off : {237, 265, 293, 321}) { // WEP key types: ASCII
        pattern.report()[off] = 0;
    }
    pattern.set_wpa_auth_type(0);
    // Both cipher selectors are reset to 0, the AES and first-row choices seen in the tests.
    pattern.set_wpapsk_auth_type(0);
    return pattern;
}

std::vector<std::uint8_t> Bytes(std::string_view text, std::size_t width) {
    // Pads with zeros up to width, or cuts the text to width if it is longer.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.resize(width, 0);
    return bytes;
}

// The reported block with the written fields (payload offsets as in the message table).
struct Expected {
    WirelessPayload bytes{};
    // Copies the reported block for the payload's full length, so any offset a test does not Put
    // must be echoed.
    explicit Expected(const ap_info_stu& record) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = record.report()[kBlock + i];
        }
    }
    // Overwrites bytes starting at the payload offset with the given values.
    void Put(std::size_t offset, std::vector<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
};

void ExpectPayload(const WirelessPayload& actual, const Expected& expected) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected.bytes[i]) << "payload offset " << i;
    }
}

// EXPECT rather than ASSERT, so a refusal is reported and the request is still returned for the
// checks that follow.
WirelessRequest Save(const CWirelessSetForm& form) {
    WirelessRequest request;
    WirelessRefusal refusal;
    EXPECT_TRUE(form.Collect(request, refusal)) << (refusal.message ? refusal.message : "");
    return request;
}

// Trace for type 5, band 0. Offset 0 becomes 1 though rf_count was 3, and offset 1 becomes 1
// though rf_en was 0. Offsets 3-8 hold the US code 1, mode 4, bandwidth 1, channel 7, extension 1
// and power 21, and 22-24 hold band 0, 0 and hidden 1. The SSID is padded to 32 with length 9 at
// 63, mode 0 goes to 64, and 326 becomes 1. Type 5 gets an all-zero extension.
TEST(WirelessGoldenTest, ModeNoneOn24GHz) {
    ap_info_stu r = PatternRecord(5, 0, test::kCodeAustralia, 4, 1, 6);
    r.set_rf_count(3);
    r.set_rf_en(0);
    r.set_expand_channel(1);
    r.set_ssid_count(0);
    CWirelessSetForm form(r);
    form.OnCountrySelected(31); // United States
    form.state().ssid = U"Orchard 9";
    form.state().ssidHide = true;
    form.state().power = U"21";
    // OnChannelSelected takes an index, so channel 7 is looked up by its data.
    form.OnChannelSelected(form.state().channel.FindData(7));
    form.state().extension.selected = 1; // channel 11 above

    Expected e(r);
    e.Put(0, {1, 1});
    e.Put(3, {1, 4, 1, 7, 1, 21});
    e.Put(22, {0, 0, 1});
    e.Put(31, Bytes("Orchard 9", 32));
    e.Put(63, {9, 0});
    e.Put(326, {1});
    const WirelessRequest request = Save(form);
    ExpectPayload(request.payload, e);
    EXPECT_EQ(request.extension, WirelessExtension{});
    EXPECT_TRUE(request.changed);
}

// On 5 GHz offset 7 is not Put and so stays the reported extension byte. Each WEP key has a type
// byte, a 26-byte area and a length. Key 0 is "abcde" with length 5 and type 0. Key 1 is hex type
// 1 with length 26. Key 2 is empty, and its unknown reported type 7 goes out as 0. Key 3 has
// length 13. Default key index 1 is sent as 2, after auth 1 at 135.
TEST(WirelessGoldenTest, ModeWepWithDfsExtension) {
    ap_info_stu r = PatternRecord(14, 1, test::kCodeUs, 2, 0, 36);
    r.report()[293] = 7; // a key type the list does not have: "ASCII" is shown and sent
    CWirelessSetForm form(r);
    form.OnSecuritySelected(1);
    form.OnDfsClicked(true);
    WepPageState& wep = form.state().wep;
    wep.auth.selected = 1;
    wep.defaultKey.selected = 1;
    wep.keys = {U"abcde", U"0123456789abcdef0123456789", U"", U"ABCDEFGHIJKLM"};
    wep.types[1].selected = 1;

    Expected e(r);
    e.Put(0, {1, 1});
    e.Put(3, {1, 2, 0, 36});
    e.Put(8, {20});
    e.Put(22, {1, 0, 0});
    e.Put(31, Bytes("Field-Net", 32));
    e.Put(63, {9, 1});
    e.Put(135, {1, 2, 0});
    e.Put(138, Bytes("abcde", 26));
    e.Put(164, {5, 1});
    e.Put(166, Bytes("0123456789abcdef0123456789", 26));
    e.Put(192, {26, 0});
    e.Put(194, Bytes("", 26));
    e.Put(220, {0, 0});
    e.Put(222, Bytes("ABCDEFGHIJKLM", 26));
    e.Put(248, {13});
    e.Put(326, {1});
    const WirelessRequest request = Save(form);
    ExpectPayload(request.payload, e);
    WirelessExtension extension{};
    // Type 14 is in the extension set and DFS was clicked on, so only extension byte 12 is 1.
    extension[12] = 1;
    EXPECT_EQ(request.extension, extension);
    EXPECT_TRUE(request.changed);
}

// Offset 65 carries cipher 1 for TKIP, the key is padded to 64 bytes, and 130 holds its length 21.
// The key time 86400 is 0x00015180, sent little-endian as 0x80, 0x51, 0x01, 0x00. Type 10 sends an
// all-zero extension.
TEST(WirelessGoldenTest, ModePreSharedKey) {
    ap_info_stu r = PatternRecord(10, 1, test::kCodeUs, 2, 3, 149);
    r.set_secure_mode(3);
    r.set_wpapsk_key_value("original-key");
    r.set_wpapsk_key_time(60);
    CWirelessSetForm form(r);
    form.state().key = U"correct horse battery";
    form.OnCipherChecked(PskCipher::kTkip);
    form.state().keyTime = U"86400";

    Expected e(r);
    e.Put(0, {1, 1});
    e.Put(3, {1, 2, 3, 149});
    e.Put(8, {20});
    e.Put(22, {1, 0, 0});
    e.Put(31, Bytes("Field-Net", 32));
    e.Put(63, {9, 3, 1});
    e.Put(66, Bytes("correct horse battery", 64));
    e.Put(130, {21, 0x80, 0x51, 0x01, 0x00});
    e.Put(326, {1});
    const WirelessRequest request = Save(form);
    ExpectPayload(request.payload, e);
    EXPECT_EQ(request.extension, WirelessExtension{});
}

// Bytes 250-253 hold the server and 254-255 port 1812 (0x0714) little-endian. 256 holds cipher 1
// and 257 the 64-byte key, 321 its length 10, and 322-325 key time 0.
TEST(WirelessGoldenTest, ModeRadius) {
    ap_info_stu r = PatternRecord(10, 1, test::kCodeUs, 1, 0, 44);
    r.set_secure_mode(6);
    CWirelessSetForm form(r);
    RadiusPageState& radius = form.state().radius;
    radius.server = {10, 20, 0, 9};
    radius.port = U"1812";
    radius.cipher.selected = 1;
    radius.key = U"radius-key";
    radius.keyTime = U"0";

    Expected e(r);
    e.Put(0, {1, 1});
    e.Put(3, {1, 1, 0, 44});
    e.Put(8, {20});
    e.Put(22, {1, 0, 0});
    e.Put(31, Bytes("Field-Net", 32));
    e.Put(63, {9, 6});
    e.Put(250, {10, 20, 0, 9, 0x14, 0x07, 1});
    e.Put(257, Bytes("radius-key", 64));
    e.Put(321, {10, 0, 0, 0, 0});
    e.Put(326, {1});
    ExpectPayload(Save(form).payload, e);
}

// A restricted model that reports a mode its list does not offer keeps that mode: the list shows
// it as the device's own, and a save of only the SSID sends the reported security group back
// byte for byte.
TEST(WirelessReportedSecurityTest, OnlyTheSsidChangesTheReportedGroupIsEchoed) {
    // key is the label of the row added for the reported mode.
    struct Case {
        int mode;
        const char* key;
    };
    const Case cases[] = {{1, "WEP (reported by the device)"},
                          {5, "WPA (reported by the device)"},
                          {6, "WPA2 (reported by the device)"}};
    for (const Case& c : cases) {
        ap_info_stu r = PatternRecord(12, 0, test::kCodeUs, 4, 0, 6);
        r.set_secure_mode(static_cast<std::uint8_t>(c.mode));
        r.set_wep_auth_type(1);
        r.set_wep_key_index(3);
        r.set_wep_key_value0("abcde");
        CWirelessSetForm form(r);
        const ComboList& security = form.state().security;
        ASSERT_TRUE(security.HasSelection()) << c.mode;
        EXPECT_EQ(security.items[static_cast<std::size_t>(security.selected)].key, c.key);
        EXPECT_EQ(security.FindData(c.mode), -1) << "the restricted list itself stays without it";
        EXPECT_FALSE(form.flags(C::kWepPage).visible);
        EXPECT_FALSE(form.flags(C::kRadiusPage).visible);
        form.state().ssid = U"Ridge 4";

        // Offsets 3-7 and 64-325 are not Put, so the reported radio settings and security group
        // must come back unchanged. Only the SSID, its length 7 and the fixed count, power and
        // band bytes are written.
        Expected e(r);
        e.Put(0, {1, 1});
        e.Put(8, {20});
        e.Put(22, {0, 0, 0});
        e.Put(31, Bytes("Ridge 4", 32));
        e.Put(63, {7});
        e.Put(326, {1});
        const WirelessRequest request = Save(form);
        ExpectPayload(request.payload, e);
        EXPECT_EQ(request.payload[64], c.mode);
        // The WEP bytes echo auth 1, index 3, type 0 and "abcde" with its terminating zero, even
        // for modes 5 and 6.
        const std::vector<std::uint8_t> wep = {1, 3, 0, 'a', 'b', 'c', 'd', 'e', 0};
        EXPECT_EQ(std::vector<std::uint8_t>(request.payload.begin() + 135, request.payload.begin() + 144),
                  wep);
        EXPECT_EQ(request.payload[164], 5);
        EXPECT_TRUE(request.changed);
    }
}

// Picking WPA2-PSK writes mode 3, AES as cipher 0, the 15-byte key padded to 64, and 3600 (0x0E10)
// little-endian at 131-134.
TEST(WirelessReportedSecurityTest, PickingAnotherModeWritesIt) {
    ap_info_stu r = PatternRecord(12, 0, test::kCodeUs, 4, 0, 6);
    r.set_secure_mode(1);
    CWirelessSetForm form(r);
    form.OnSecuritySelected(form.state().security.FindData(3)); // "WPA2-PSK"
    form.state().key = U"orchard-gate-77";
    form.state().keyTime = U"3600";
    form.OnCipherChecked(PskCipher::kAes);
    const WirelessRequest request = Save(form);
    EXPECT_EQ(request.payload[64], 3);
    EXPECT_EQ(request.payload[65], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(request.payload.begin() + 66, request.payload.begin() + 130),
              Bytes("orchard-gate-77", 64));
    EXPECT_EQ(request.payload[130], 15);
    const std::vector<std::uint8_t> keyTime = {0x10, 0x0E, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(request.payload.begin() + 131, request.payload.begin() + 135),
              keyTime);

    // "None" is a choice the operator makes, never one the tab makes for him.
    CWirelessSetForm opened(r);
    // The operator chooses "None" explicitly here, and its code 0 is written.
    opened.OnSecuritySelected(opened.state().security.FindData(0));
    EXPECT_EQ(Save(opened).payload[64], 0);
}

// A code no list offers, on any model, is echoed the same way.
TEST(WirelessReportedSecurityTest, UnknownCodeIsKept) {
    // Code 9 is in no list, so a generic row is shown and offsets 64-325 all echo the report.
    ap_info_stu r = PatternRecord(10, 1, test::kCodeUs, 2, 0, 36);
    r.set_secure_mode(9);
    CWirelessSetForm form(r);
    const ComboList& security = form.state().security;
    ASSERT_TRUE(security.HasSelection());
    EXPECT_EQ(security.items[static_cast<std::size_t>(security.selected)].key,
              "Security reported by the device");
    const WirelessRequest request = Save(form);
    Expected e(r);
    for (std::size_t i = 64; i < 326; ++i) {
        EXPECT_EQ(request.payload[i], e.bytes[i]) << "payload offset " << i;
    }
    EXPECT_EQ(request.payload[64], 9);
}

// Auto channel disables the extension and sends 2. Channel 3 offers {1} and sends 1. On 5 GHz the
// reported 1 is echoed.
TEST(WirelessExtensionChannelTest, ValueFollowsTheSelection) {
    ap_info_stu r = WirelessRecord(5, 0, test::kCodeUs, 4, 1, 0);
    r.set_expand_channel(1);
    const CWirelessSetForm autoChannel(r);
    EXPECT_FALSE(autoChannel.flags(C::kExtension).enabled);
    EXPECT_EQ(Save(autoChannel).payload[7], 2);

    r.set_channel(3);
    const CWirelessSetForm channel3(r);
    EXPECT_EQ(channel3.state().extension.Data(), std::vector<int>{1});
    EXPECT_EQ(Save(channel3).payload[7], 1);

    r.set_bandwidth(2); // "Auto": the list is offered, but only 40 MHz sends it
    EXPECT_EQ(Save(CWirelessSetForm(r)).payload[7], 2);

    ap_info_stu five = WirelessRecord(14, 1, test::kCodeUs, 2, 1, 36);
    five.set_expand_channel(1);
    EXPECT_EQ(Save(CWirelessSetForm(five)).payload[7], 1); // 5 GHz: echoed
}

TEST(WirelessChangedTest, OnlyRealDifferencesCount) {
    // An untouched 5 GHz record reports no change.
    EXPECT_FALSE(Save(CWirelessSetForm(WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36))).changed);

    ap_info_stu off = WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36);
    off.set_rf_en(0);
    // A radio reported off is always written on, so it counts as a change.
    EXPECT_TRUE(Save(CWirelessSetForm(off)).changed);

    // The counts are set to 1 in the copy compared against, so they alone change nothing.
    ap_info_stu counts = WirelessRecord(5, 0, test::kCodeUs, 0, 0, 6);
    counts.set_rf_count(0);
    counts.set_ssid_count(4);
    const WirelessRequest request = Save(CWirelessSetForm(counts));
    EXPECT_FALSE(request.changed);
    EXPECT_EQ(request.payload[0], 1);
    EXPECT_EQ(request.payload[326], 1);

    CWirelessSetForm dfs(WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36));
    // Turning DFS on for an extension-set type counts as a change.
    dfs.OnDfsClicked(true);
    EXPECT_TRUE(Save(dfs).changed);

    // Types without the extension never send it, so a reported DFS flag is no change there.
    ap_info_stu plain = WirelessRecord(10, 1, test::kCodeUs, 2, 0, 36);
    plain.set_wl_dfs(1);
    EXPECT_FALSE(Save(CWirelessSetForm(plain)).changed);

    CWirelessSetForm ssid(WirelessRecord(5, 0, test::kCodeUs, 0, 0, 6));
    // Any SSID edit counts as a change.
    ssid.state().ssid = U"Field-Net2";
    EXPECT_TRUE(Save(ssid).changed);
}

// One Check scenario: device type, security mode, an edit to the state, and the expected message,
// focus and caption. Focus and caption are ignored when message is null.
struct CheckCase {
    const char* name;
    int type;
    int mode;
    std::function<void(WirelessTabState&)> edit;
    const char* message; // nullptr: accepted
    C focus;
    bool applicationCaption;
};

// Parameterised over the case table instantiated below.
class WirelessCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WirelessCheckTest, RefusesWithTheMessageAndFocus) {
    const CheckCase& c = GetParam();
    // The record starts valid for every mode: an 8-character PSK, a RADIUS server, port and key,
    // and WEP key 0 "abcde". Only the case's edit can cause a refusal.
    ap_info_stu r = WirelessRecord(c.type, 0, test::kCodeUs, 0, 0, 6);
    r.set_secure_mode(static_cast<std::uint8_t>(c.mode));
    r.set_wpapsk_key_value("12345678");
    r.set_wpa_radius_ip("10.0.0.5");
    r.set_wpa_radius_port(1812);
    r.set_wpa_key("secret");
    r.set_wep_key_value0("abcde");
    CWirelessSetForm form(r);
    c.edit(form.state());
    // Check runs the validation without building a request.
    const std::optional<WirelessRefusal> refusal = form.Check();
    if (!c.message) {
        EXPECT_FALSE(refusal) << refusal->message;
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_STREQ(refusal->message, c.message);
    EXPECT_EQ(refusal->focus, c.focus);
    EXPECT_EQ(refusal->applicationCaption, c.applicationCaption);
}

constexpr const char* kPsk = "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!";
// Differs from kPsk only in the hex bound: type 33 refuses a 64-character hex key that type 5
// accepts.
constexpr const char* kPskMinimal = "Please enter a key for 8~63 ASCII characters or 8~63 HEX characters!";
// Key intervals pass at 0 or from 60 to 99999, and fail at 59 or 100000.
constexpr const char* kInterval = "The key update interval range: 60~99999 or 0!";
// 64 hex digits, the longest hex key outside the minimal set. In the table below, SsidEmpty also
// clears power yet reports the SSID, so the SSID is checked first. Ten Chinese characters pass (30
// UTF-8 bytes) and eleven fail (33 bytes). Only the WEP refusals set applicationCaption.
const std::u32string kHex64(64, U'a');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WirelessCheckTest, ::testing::Values(
    CheckCase{"Unchanged", 5, 0, [](WirelessTabState&) {}, nullptr, C::kSsid, false},
    CheckCase{"SsidEmpty", 5, 0, [](WirelessTabState& s) { s.ssid.clear(); s.power.clear(); },
              "The ssid can not be empty!", C::kSsid, false},
    CheckCase{"SsidSpaces", 5, 0, [](WirelessTabState& s) { s.ssid = U"   "; },
              "Please enter 1 to 32 byte ASCII charaters or chinese characters!", C::kSsid, false},
    CheckCase{"Ssid10Chinese", 5, 0, [](WirelessTabState& s) { s.ssid = U"园区无线覆盖网络接入"; }, nullptr, C::kSsid, false},
    CheckCase{"Ssid11Chinese", 5, 0, [](WirelessTabState& s) { s.ssid = U"园区无线覆盖网络接入点"; },
              "SSID maximum allowed 32 bytes, only support combination of Chinese, ASCII characters", C::kSsid, false},
    CheckCase{"SsidRestrictedSpace", 4, 0, [](WirelessTabState& s) { s.ssid = U"field net"; },
              "SSID maximum allowed 32 bytes, only support combination of Chinese, lowercase letters, 0-9 numbers",
              C::kSsid, false},
    CheckCase{"PowerAbove", 5, 0, [](WirelessTabState& s) { s.power = U"27"; }, "Power value range:%d-%d", C::kPower, false},
    CheckCase{"PowerBelow", 5, 0, [](WirelessTabState& s) { s.power = U"7"; }, "Power value range:%d-%d", C::kPower, false},
    CheckCase{"PowerEmpty", 5, 0, [](WirelessTabState& s) { s.power.clear(); }, "Power value range:%d-%d", C::kPower, false},
    CheckCase{"PowerLimits", 5, 0, [](WirelessTabState& s) { s.power = U"26"; }, nullptr, C::kSsid, false},
    CheckCase{"Psk64Hex", 5, 3, [](WirelessTabState& s) { s.key = kHex64; }, nullptr, C::kSsid, false},
    CheckCase{"Psk64WithG", 5, 3, [](WirelessTabState& s) { s.key = kHex64; s.key[10] = U'g'; }, kPsk, C::kKey, false},
    CheckCase{"Psk7", 5, 2, [](WirelessTabState& s) { s.key = U"1234567"; }, kPsk, C::kKey, false},
    CheckCase{"PskMinimal64", 33, 3, [](WirelessTabState& s) { s.key = kHex64; }, kPskMinimal, C::kKey, false},
    CheckCase{"Interval59", 5, 4, [](WirelessTabState& s) { s.keyTime = U"59"; }, kInterval, C::kKeyTime, false},
    CheckCase{"Interval0", 5, 4, [](WirelessTabState& s) { s.keyTime = U"0"; }, nullptr, C::kSsid, false},
    CheckCase{"Interval60", 5, 4, [](WirelessTabState& s) { s.keyTime = U"60"; }, nullptr, C::kSsid, false},
    CheckCase{"Interval99999", 5, 4, [](WirelessTabState& s) { s.keyTime = U"99999"; }, nullptr, C::kSsid, false},
    CheckCase{"IntervalEmpty", 5, 4, [](WirelessTabState& s) { s.keyTime.clear(); },
              "The key update interval should not be empty!", C::kKeyTime, false},
    CheckCase{"WepAsciiSix", 5, 1, [](WirelessTabState& s) { s.wep.keys[0] = U"abcdef"; },
              "WEP key is invalid! Please enter 5 or 13 ASCII characters!", C::kWepKey0, true},
    CheckCase{"WepHexNine", 5, 1, [](WirelessTabState& s) { s.wep.keys[1] = U"012345678g"; s.wep.types[1].selected = 1; },
              "WEP key is invalid! Please enter 10 or 26 HEX characters!", C::kWepKey1, true},
    CheckCase{"WepHexTen", 5, 1, [](WirelessTabState& s) { s.wep.keys[1] = U"0123456789"; s.wep.types[1].selected = 1; },
              nullptr, C::kSsid, false},
    CheckCase{"WepDefaultEmpty", 5, 1, [](WirelessTabState& s) { s.wep.defaultKey.selected = 2; },
              "Please enter the WEP key3!", C::kWepKey2, true},
    CheckCase{"RadiusServer", 5, 5, [](WirelessTabState& s) { s.radius.server = {192, 168, 1, 0}; },
              "Please enter a valid RADIUS Server address!", C::kRadiusServer, false},
    CheckCase{"RadiusPort0", 5, 6, [](WirelessTabState& s) { s.radius.port = U"0"; },
              "Please specify a valid RADIUS Port!", C::kRadiusPort, false},
    CheckCase{"RadiusPort65536", 5, 6, [](WirelessTabState& s) { s.radius.port = U"65536"; },
              "Please specify a valid RADIUS Port!", C::kRadiusPort, false},
    CheckCase{"RadiusKeyEmpty", 5, 6, [](WirelessTabState& s) { s.radius.key.clear(); },
              "Please enter a key for 1~64 ASCII characters!", C::kRadiusKey, false},
    CheckCase{"RadiusInterval", 5, 6, [](WirelessTabState& s) { s.radius.keyTime = U"100000"; }, kInterval,
              C::kRadiusKeyTime, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(WirelessCheckTextTest, PowerMessageCarriesTheRange) {
    ap_info_stu r = WirelessRecord(5, 0, test::kCodeUs, 0, 0, 6);
    CWirelessSetForm form(r);
    form.state().power = U"27";
    const std::optional<WirelessRefusal> refusal = form.Check();
    ASSERT_TRUE(refusal);
    // Check returns the message template with its "%d-%d" placeholders; OperatorText fills in this
    // record's range, 8 and 26.
    EXPECT_EQ(refusal->OperatorText(), "Power value range:8-26");
}

} // namespace
} // namespace cpe
