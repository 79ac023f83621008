// cpe-cli's own pieces: the MAC spellings it takes, the answers it waits on, the request
// decoding of a dry run, and the configuration tabs driven without a window.
#include "cli/AnswerBook.h"
#include "cli/request_fields.h"
#include "core/mac_text.h"
#include "forms/fleet/ConfigureTabs.h"

#include <gtest/gtest.h>
#include <thread>

namespace cpe::cli {
namespace {

// Colon, dash, dotted-group and bare-hex spellings are accepted, in any letter case. Wrong group
// counts or sizes, mixed separators, non-hex digits and the empty string are all refused.
TEST(MacArgumentTest, TakesTheUsualSpellingsAndNothingElse) {
    const struct {
        const char* text;
        const char* canonical; // nullptr: refused
    } cases[] = {
        {"AA:BB:CC:DD:EE:0F", "aa:bb:cc:dd:ee:0f"},
        {"aa-bb-cc-dd-ee-0f", "aa:bb:cc:dd:ee:0f"},
        {"aabb.ccdd.ee0f", "aa:bb:cc:dd:ee:0f"},
        {"AABBCCDDEE0F", "aa:bb:cc:dd:ee:0f"},
        {"aa:bb:cc:dd:ee", nullptr},
        {"aa:bb:cc:dd:ee:0f:11", nullptr},
        {"aa:bb-cc:dd:ee:0f", nullptr},
        {"aab:bcc:dde:e0f", nullptr},
        {"aabb.ccdd.ee0", nullptr},
        {"aa:bb:cc:dd:ee:0g", nullptr},
        {"", nullptr},
        {"a:bb:cc:dd:ee:0f0", nullptr},
    };
    for (const auto& c : cases) {
        const auto mac = CanonicalMac(c.text);
        if (c.canonical) {
            ASSERT_TRUE(mac.has_value()) << c.text;
            EXPECT_EQ(*mac, c.canonical);
        } else {
            // value_or("") prints what was accepted by mistake, if anything.
            EXPECT_FALSE(mac.has_value()) << c.text << " gave " << mac.value_or("");
        }
    }
}

// Writes only the bytes this test relies on: message type at offset 4, the MAC's last byte at 13,
// a data length of 1 at 14, and the result at 16. With last byte 1 the answer's MAC reads
// "00:00:00:00:00:01".
ap_packet_info AnswerPacket(int type, std::uint8_t result, std::uint8_t lastMacByte) {
    ap_packet_info p;
    p.packet[0] = 0x88;
    p.packet[1] = 0x19;
    p.packet[4] = static_cast<std::uint8_t>(type);
    p.packet[13] = lastMacByte;
    p.packet[14] = 1; // data_len
    p.packet[16] = result;
    return p;
}

TEST(AnswerBookTest, WaitsForTheFirstMatchingAnswerAfterTheMark) {
    AnswerBook book;
    book.Record(AnswerPacket(8, 0, 1));
    // The mark is taken after the first type-8 answer, so that answer lies before the mark and
    // must be ignored.
    const std::uint64_t mark = book.Mark();
    auto is8 = [](const Answer& a) { return a.type == 8 && a.mac == "00:00:00:00:00:01"; };
    // The answer before the mark does not count; nothing else comes.
    EXPECT_FALSE(book.WaitFor(mark, is8, AnswerBook::Clock::now() + std::chrono::milliseconds(20)));
    // Declared after book, the thread is joined before book is destroyed, so its Record calls
    // never reach a dead book.
    std::jthread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The type-4 answer does not match the predicate, so WaitFor must skip it and return the
        // following type-8 answer with result 3.
        book.Record(AnswerPacket(4, 0, 1));
        book.Record(AnswerPacket(8, 3, 1));
    });
    // The 5 s deadline is only an upper bound; the wait ends as soon as the matching answer is
    // recorded.
    const auto answer = book.WaitFor(mark, is8, AnswerBook::Clock::now() + std::chrono::seconds(5));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, 3);
}

// Golden bytes from the message tables: the request fields a dry run shows.
TEST(RequestFieldsTest, DecodesTheFieldsAtTheirOffsets) {
    std::vector<std::uint8_t> ip = {1, 10, 0, 0, 9, 255, 255, 0, 0, 10, 0, 0, 1, 8, 8, 8, 8, 0, 0, 0, 0, 1};
    const auto j = DecodeRequest(3, ip);
    EXPECT_EQ(j["ip"], "10.0.0.9");
    EXPECT_EQ(j["ip_mask"], "255.255.0.0");
    EXPECT_EQ(j["ip_gateway"], "10.0.0.1");
    EXPECT_EQ(j["ip_dns1"], "8.8.8.8");
    EXPECT_EQ(j["restart_alone"], 1);

    // Byte 1 gives restart_days 0x22; byte 2, 0xd2, gives restart_minute 210.
    const std::vector<std::uint8_t> reboot = {1, 0x22, 0xd2, 0x00};
    const auto r = DecodeRequest(5, reboot);
    EXPECT_EQ(r["restart_days"], 0x22);
    EXPECT_EQ(r["restart_minute"], 210);

    std::vector<std::uint8_t> name(33, 0);
    name[0] = 'A';
    name[1] = 'B';
    name[32] = 2;
    // The 33-byte name payload is decoded only up to its first zero byte, giving "AB".
    EXPECT_EQ(DecodeRequest(8, name)["ap_name"], "AB");
    EXPECT_EQ(HexText(std::vector<std::uint8_t>{0x00, 0xab, 0x19}), "00ab19");
    // A short payload is shown as bytes only.
    EXPECT_TRUE(DecodeRequest(4, reboot).empty());
}

// The bridge request: work mode, access point, channel, SSID and its length byte at 40, the
// security group from 42, the addressing block from 304.
TEST(RequestFieldsTest, DecodesTheBridgeRequest) {
    std::vector<std::uint8_t> bridge(328, 0);
    bridge[0] = 2;
    const std::uint8_t ap[] = {0x06, 0x1f, 0x00, 0x0a, 0x0b, 0x0c};
    std::copy(std::begin(ap), std::end(ap), bridge.begin() + 1);
    bridge[7] = 11;
    bridge[8] = 'P';
    bridge[9] = 'i';
    bridge[10] = 'e';
    bridge[11] = 'r';
    bridge[40] = 4;
    bridge[42] = 3;
    const std::uint8_t ip[] = {1, 10, 77, 1, 200, 255, 255, 255, 0, 10, 77, 1, 1};
    std::copy(std::begin(ip), std::end(ip), bridge.begin() + 304);
    const auto j = DecodeRequest(7, bridge);
    EXPECT_EQ(j["work_mode"], 2);
    EXPECT_EQ(j["bridge_mac"], "06:1f:00:0a:0b:0c");
    EXPECT_EQ(j["channel"], 11);
    EXPECT_EQ(j["ssid"], "Pier");
    EXPECT_EQ(j["secure_mode"], 3);
    EXPECT_EQ(j["ip_mode"], 1);
    EXPECT_EQ(j["ip"], "10.77.1.200");
    EXPECT_EQ(j["ip_mask"], "255.255.255.0");
    EXPECT_EQ(j["ip_gateway"], "10.77.1.1");
    // Removing one byte from the 328 makes the bridge payload too short to decode, so 328 is the
    // length accepted here.
    bridge.pop_back();
    EXPECT_TRUE(DecodeRequest(7, bridge).empty());
}

// Answers false to every lookup, so the tabs work only from the record they are given.
class NoStore final : public IDeviceListStore {
public:
    bool GetApInfoList(int, const std::string&, int, int, bool, std::vector<ap_info_stu>&, int&,
                       int&) override {
        return false;
    }
    bool GetApInfo(const std::string&, ap_info_stu&) override { return false; }
};

// Every refusal names the option and the allowed words, and the record's 5 to 20 transmit power
// range is set before any case runs.
TEST(ConfigureTabsTest, RefusesValuesTheTabsDoNotOffer) {
    ap_info_stu record;
    record.set_tx_power_min(5);
    record.set_tx_power_max(20);
    NoStore store;
    const struct {
        ConfigureValues values;
        const char* refusal;
    } cases[] = {
        {{{"security", "wpa3"}}, "--security \"wpa3\" is not offered for this device"},
        {{{"cipher", "des"}}, "--cipher must be aes, tkip or aes-tkip"},
        {{{"trunk", "lan9"}}, "--trunk must be lan1 or lan2"},
        {{{"reboot-days", "mon,xyz"}}, "--reboot-days \"mon,xyz\": days are mon,tue,wed,thu,fri,sat,sun"},
        {{{"vlan", ""}}, "--vlan needs a value"},
    };
    for (const auto& c : cases) {
        // A fresh ConfigureTabs for each case ensures that refusal() reports only that case's
        // failed Apply.
        ConfigureTabs tabs(record, store);
        EXPECT_FALSE(tabs.Apply(c.values)) << c.refusal;
        EXPECT_EQ(tabs.refusal(), c.refusal);
    }
}

} // namespace
} // namespace cpe::cli
