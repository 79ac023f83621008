// The bridge request's bytes, written by hand from the message table: offsets and values are
// literals here on purpose.
#include "bridge_fakes.h"
#include "core/CodePage.h"
#include "forms/bridge/CBridgeIPSetForm.h"
#include "forms/bridge/CBridgeSecureForm.h"
#include "forms/requests/config_bridge.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

// Drives the security page as a type-14 station against the access point surveyed with apCode,
// then overwrites the name and key. Collect returns an empty optional when it accepts the page, so
// any refusal fails the calling test here rather than later as a byte mismatch.
BridgeSecurityBlock SecurityBlock(const std::u32string& ssid, int apCode, const std::u32string& key) {
    CBridgeSecureForm form;
    form.Initialise(BridgeRadioOf(Station(14)), SurveyedAp(apCode));
    form.state().ssid = ssid;
    form.state().key = key;
    BridgeSecurityBlock block;
    EXPECT_FALSE(form.Collect(block));
    return block;
}

// The five fields are taken in order as address, mask, gateway, primary DNS and secondary DNS. The
// payload test expects them in that order at offset 304.
IpPayload IpBlock() {
    FakeStore store;
    CBridgeIPSetForm form(store);
    form.Initialise(IpPayload{});
    form.addresses() = {U"192.168.10.20", U"255.255.255.0", U"192.168.10.1", U"192.168.10.2", U"8.8.4.4"};
    IpPayload block;
    EXPECT_FALSE(form.Collect(block));
    return block;
}

TEST(BridgePayload, Wpa2PskWithAesAndAnEightCharacterKey) {
    // Surveyed code 4 selects WPA2-PSK with AES and channel 36. Those values appear below at
    // offsets 42, 43 and 7.
    const BridgePayload payload = BuildBridgePayload(SecurityBlock(U"Yard", 4, U"abcd1234"), IpBlock());

    // The array is value-initialised, so every offset not set below must be zero in the payload.
    std::array<std::uint8_t, 328> expected{};
    expected[0] = 2;                                                  // station
    const std::uint8_t mac[6] = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee}; // bridge_mac
    std::copy(std::begin(mac), std::end(mac), expected.begin() + 1);
    expected[7] = 36; // channel
    const char ssid[] = "Yard";
    std::copy(ssid, ssid + 4, expected.begin() + 8);
    // Byte 41, after the length, stays zero.
    expected[40] = 4; // ssid_len
    expected[42] = 3; // WPA2-PSK
    expected[43] = 0; // AES
    const char key[] = "abcd1234";
    std::copy(key, key + 8, expected.begin() + 44);
    expected[108] = 8; // key length
    // A leading 1 comes before the twenty address bytes, four for each field. The IP part ends at
    // 304 + 21 = 325, and the bytes after it stay zero.
    const std::uint8_t ip[] = {1,  192, 168, 10,  20, 255, 255, 255, 0, 192, 168,
                               10, 1,   192, 168, 10, 2,   8,   8,   4, 4};
    std::copy(std::begin(ip), std::end(ip), expected.begin() + 304);

    EXPECT_EQ(payload.size(), 328u);
    // Comparing byte by byte makes a failure name the first wrong offset.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(payload[i], expected[i]) << "byte " << i;
    }
}

// On a type-14 station, surveyed code 1 selects WEP (mode 1). The PSK cipher and length stay zero,
// and the keys go to the WEP area.
TEST(BridgePayload, WepKeysGoToTheirSlots) {
    CBridgeSecureForm form;
    form.Initialise(BridgeRadioOf(Station(14)), SurveyedAp(1));
    form.state().wep.auth.selected = 1;       // "Share"
    form.state().wep.defaultKey.selected = 2; // "Key 3"
    form.state().wep.keys[2] = U"0123456789";
    form.state().wep.types[2].selected = 1; // "Hex"
    form.state().wep.keys[0] = U"abcde";
    BridgeSecurityBlock block;
    ASSERT_FALSE(form.Collect(block));
    EXPECT_EQ(block[42], 1);
    EXPECT_EQ(block[43], 0);
    EXPECT_EQ(block[108], 0);
    EXPECT_EQ(block[113], 1); // shared
    EXPECT_EQ(block[114], 2); // default key 3
    // Each key slot is 28 bytes: a type byte, 26 key bytes and a length byte. Slot 1 starts at
    // 115, and slot 3 starts at 115 + 2 * 28 = 171.
    EXPECT_EQ(block[115], 0); // key 1 ASCII
    EXPECT_EQ(std::string(block.begin() + 116, block.begin() + 121), "abcde");
    EXPECT_EQ(block[142], 5);
    EXPECT_EQ(block[171], 1); // key 3 hex
    EXPECT_EQ(std::string(block.begin() + 172, block.begin() + 182), "0123456789");
    EXPECT_EQ(block[198], 10);
    // With WEP chosen, the 76 bytes from 228 up to the IP block stay zero.
    for (std::size_t i = 228; i < 304; ++i) {
        EXPECT_EQ(block[i], 0) << "RADIUS byte " << i;
    }
}

// Thirty-two single-byte characters fill offsets 8 to 39 with no terminator. This is the largest
// length the field holds.
TEST(BridgePayload, A32ByteAsciiNameLeavesUnchanged) {
    const std::u32string name(32, U'n');
    const BridgePayload payload = BuildBridgePayload(SecurityBlock(name, 4, U"abcd1234"), IpBlock());
    EXPECT_EQ(std::string(payload.begin() + 8, payload.begin() + 40), std::string(32, 'n'));
    EXPECT_EQ(payload[40], 32);
    EXPECT_EQ(payload[41], 0);
}

// The security block keeps the name in the console code page, two bytes per character under GBK
// and three under UTF-8. BuildBridgePayload always writes UTF-8, so the payload carries 30 bytes
// either way, and offset 38 after them stays zero.
TEST(BridgePayload, TenChineseCharactersLeaveAsThirtyUtf8Bytes) {
    const std::u32string name = U"\u4e2d\u6587\u7f51\u7edc\u540d\u79f0\u6d4b\u8bd5\u4e00\u4e8c";
    const std::string utf8 = "\xe4\xb8\xad\xe6\x96\x87\xe7\xbd\x91\xe7\xbb\x9c\xe5\x90\x8d\xe7\xa7\xb0"
                             "\xe6\xb5\x8b\xe8\xaf\x95\xe4\xb8\x80\xe4\xba\x8c";
    for (const char* codePage : {"UTF-8", "GBK"}) {
        SCOPED_TRACE(codePage);
        SetConsoleCodePage(codePage);
        const BridgeSecurityBlock block = SecurityBlock(name, 4, U"abcd1234");
        EXPECT_EQ(block[40], std::string(codePage) == "GBK" ? 20 : 30); // as typed, in the code page
        const BridgePayload payload = BuildBridgePayload(block, IpBlock());
        EXPECT_EQ(payload[40], 30);
        EXPECT_EQ(std::string(payload.begin() + 8, payload.begin() + 38), utf8);
        EXPECT_EQ(payload[38], 0);
    }
    // This restores UTF-8 so that tests run after this one see the default code page.
    SetConsoleCodePage("UTF-8");
}

} // namespace
} // namespace cpe::test
