/*
 * Tests AcTransmitManage's handlers without sockets. It is given a FakeStore and an adapter list
 * that is always empty, so sends reach nothing and results are read from the managed table, the
 * store and counters(). DevicePacket and Payload from test_packets.h build a datagram from a type,
 * MAC, IP and payload length. The tests follow discovery, reports, status answers, heartbeats,
 * surveys, filtering and the port-checked receive path. UpTimeWriter's merging of up-time writes
 * and ap_info_stu's text setters are covered separately.
 */
#include "core/CodePage.h"
#include "fake_store.h"
#include "link/AcTransmitManage.h"
#include "test_packets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace cpe {
namespace {

using test::DevicePacket;
using test::Payload;

const std::string kMac = "00:1a:2b:3c:4d:5e";

// The handlers without sockets: no adapter reaches anything, so sends fail quietly and only the
// table and the store show what happened.
class Handlers : public ::testing::Test {
protected:
    test::FakeStore store;
    // The adapter callback returns an empty list, which is what keeps every send from reaching a
    // network.
    AcTransmitManage link{store,
                          LinkOptions{false, false, 16, [] { return std::vector<LocalAdapter>{}; }, {}}};

    // A type 1 answer enters the device in the managed table, then a type 2 report makes the link
    // save its row. A report alone, for an unknown device, stores nothing (see
    // ReportOfADiscoveredDeviceIsStoredOnce).
    void Report(const std::string& mac, const std::string& ip) {
        link.ManageDiscoverPacket(DevicePacket(1, mac, ip, Payload(109)));
        link.ManageConfigPacket(DevicePacket(2, mac, ip, Payload(760)));
    }
};

TEST_F(Handlers, StatusChangingAnswersSetTheirCode) {
    // Per case: packet type, result carried in the payload, status before and status expected
    // after. For example, type 12 maps results 0, 1 and 2 to 6, 9 and 8. Type 16 moves 6 to 7
    // through MarkApUpgrading but leaves 1 alone. Types 4 and 8 change nothing.
    struct Case {
        int type;
        std::uint8_t result;
        int before;
        int after;
    } cases[] = {
        {7, 0, 1, 2},  {7, 5, 1, 3},  {9, 0, 1, 4},  {9, 1, 1, 1},  {13, 0, 1, 4},
        {10, 0, 1, 5}, {10, 2, 1, 1}, {12, 0, 1, 6}, {12, 1, 1, 9}, {12, 2, 1, 8},
        {16, 0, 6, 7}, {16, 0, 1, 1}, {4, 0, 1, 1},  {8, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " result " << int(c.result));
        // Cases share one store, so each presets the status it starts from.
        store.status[kMac] = c.before;
        link.ManageConfigPacket(DevicePacket(c.type, kMac, "10.0.0.2", Payload(4, 0, {c.result})));
        EXPECT_EQ(store.status[kMac], c.after);
    }
}

TEST_F(Handlers, ReportOfADiscoveredDeviceIsStoredOnce) {
    Report(kMac, "10.0.0.2");
    ASSERT_EQ(store.rows.count(kMac), 1u);
    // Status 1 comes from FakeStore::SaveApInfo, showing that the report reached the store.
    EXPECT_EQ(store.status[kMac], 1);
    EXPECT_EQ(link.managed().Snapshot()[0].state, kApStateReported);
    store.rows.clear();
    link.ManageConfigPacket(DevicePacket(2, "02:00:00:00:00:09", "10.0.0.9", Payload(760))); // unknown
    EXPECT_TRUE(store.rows.empty());
}

// An all-zero MAC in a discovery answer never enters the table.
TEST_F(Handlers, ZeroMacAnswerAddsNothing) {
    link.ManageDiscoverPacket(DevicePacket(1, "00:00:00:00:00:00", "10.0.0.2", Payload(109)));
    EXPECT_EQ(link.managed().size(), 0u);
}

// Up time is written only for a device already in the table.
TEST_F(Handlers, HeartbeatOfAnUnknownDeviceIsIgnored) {
    link.ManageHeartbeatPacket(DevicePacket(15, kMac, "10.0.0.2", Payload(40)));
    EXPECT_EQ(store.upTimeWrites, 0);
    Report(kMac, "10.0.0.2");
    link.ManageHeartbeatPacket(DevicePacket(15, kMac, "10.0.0.2", Payload(40)));
    EXPECT_EQ(store.upTimeWrites, 1);
}

// 4000 posts for two MACs arrive while the writer runs. After Stop, each MAC's last value (2000
// and 4000) is in the store, and at most 4000 writes happened, so older pending values may be
// merged away. Once stopped, Post writes directly.
TEST(UpTimeWriter, KeepsTheNewestValuePerDeviceAndWritesItBeforeStopping) {
    test::FakeStore store;
    UpTimeWriter writer(store);
    writer.Start();
    for (std::uint32_t up = 1; up <= 2000; ++up) {
        writer.Post(kMac, "10.0.0.2", up);
        writer.Post("02:00:00:00:00:01", "10.0.0.3", up * 2);
    }
    writer.Stop();
    EXPECT_EQ(store.upTime[kMac], 2000u);
    EXPECT_EQ(store.upTime["02:00:00:00:00:01"], 4000u);
    EXPECT_LE(store.upTimeWrites, 4000);
    writer.Post(kMac, "10.0.0.2", 7); // stopped: written at once
    EXPECT_EQ(store.upTime[kMac], 7u);
}

TEST_F(Handlers, SurveyIsCompleteOnlyWithItsLastDatagram) {
    for (std::uint8_t index = 0; index < 3; ++index) {
        // Head bytes 3, index, 1: three datagrams, this one's index, one entry announced, then one
        // 44-byte entry. Only index 2, the last, completes the survey.
        link.ManageConfigPacket(DevicePacket(6, kMac, "10.0.0.2", Payload(3 + 44, 0, {3, index, 1})));
        EXPECT_EQ(link.survey_complete(), index == 2) << int(index);
    }
    EXPECT_EQ(store.surveyWrites, 3);
}

// A survey datagram: head, then one entry per SSID with MACs 0a:..:00, 0a:..:01, ...
std::vector<std::uint8_t> SurveyPayload(int packets, int id, int announced,
                                        const std::vector<std::string>& ssids) {
    // Head: packet count, this packet's id, announced entry count. Each 44-byte entry sets MAC
    // bytes 0 to 5 (0x0a first, the entry's index last), byte 6, the SSID from byte 9, and its
    // length at byte 41.
    std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(packets), static_cast<std::uint8_t>(id),
                                   static_cast<std::uint8_t>(announced)};
    for (std::size_t i = 0; i < ssids.size(); ++i) {
        std::uint8_t entry[44] = {0x0a, 0, 0, 0, 0, static_cast<std::uint8_t>(i)};
        entry[6] = 0xB5; // -75 dBm
        std::copy(ssids[i].begin(), ssids[i].end(), entry + 9);
        entry[41] = static_cast<std::uint8_t>(ssids[i].size());
        p.insert(p.end(), entry, entry + 44);
    }
    return p;
}

// Reads entry i's SSID by the length stored at byte 41, skipping the 3-byte head.
std::string EntrySsid(const std::vector<std::uint8_t>& answer, std::size_t i) {
    const std::uint8_t* entry = answer.data() + 3 + 44 * i;
    return std::string(reinterpret_cast<const char*>(entry + 9), entry[41]);
}

// 1414 = 3 + 32 × 44 + 3. The stored answer keeps 32 whole entries plus the first three bytes of
// the 33rd, and its count byte says 32 instead of the announced 40.
TEST_F(Handlers, SurveyAnswerKeepsItsFirst1414BytesAndAtMost32Entries) {
    // 33 whole entries fill a datagram (3 + 33 x 44 = 1455 bytes); 40 are announced.
    link.ManageConfigPacket(
        DevicePacket(6, kMac, "10.0.0.2", SurveyPayload(1, 0, 40, std::vector<std::string>(33, "ap"))));
    ASSERT_EQ(store.surveyAnswers.size(), 1u);
    const std::vector<std::uint8_t>& answer = store.surveyAnswers[0];
    ASSERT_EQ(answer.size(), 1414u);
    EXPECT_EQ(answer[2], 32);
    EXPECT_EQ(answer[3 + 44 * 31 + 5], 31) << "the 32nd entry is whole";
    EXPECT_EQ(answer[1411], 0x0a) << "the cut keeps only the first three bytes of the 33rd entry";
}

// The count byte is rewritten to the 2 entries carried, not the 5 announced, and a single datagram
// with id 0 completes the survey.
TEST_F(Handlers, SurveyAnswerCountsOnlyTheEntriesItCarries) {
    link.ManageConfigPacket(DevicePacket(6, kMac, "10.0.0.2", SurveyPayload(1, 0, 5, {"a", "b"})));
    ASSERT_EQ(store.surveyAnswers.size(), 1u);
    EXPECT_EQ(store.surveyAnswers[0][2], 2);
    EXPECT_TRUE(link.survey_complete());
}

// With the console code page set to GBK, an SSID containing a byte of 0x80 or above is converted
// from UTF-8 to GBK, 9 bytes down to 6, and its length byte becomes 6. The ASCII SSID is copied
// unchanged. The page is reset to UTF-8 for later tests.
TEST_F(Handlers, SurveySsidIsConvertedOnlyWhenItHasAHighByte) {
    SetConsoleCodePage("GBK");
    const std::string chinese = "\xe6\x9d\x91\xe5\xa7\x94\xe4\xbc\x9a"; // 村委会 in UTF-8, 9 bytes
    const std::string ascii = "Village-Net-07";
    link.ManageConfigPacket(DevicePacket(6, kMac, "10.0.0.2", SurveyPayload(1, 0, 2, {chinese, ascii})));
    SetConsoleCodePage("UTF-8");
    ASSERT_EQ(store.surveyAnswers.size(), 1u);
    EXPECT_EQ(EntrySsid(store.surveyAnswers[0], 0), "\xb4\xe5\xce\xaf\xbb\xe1"); // GBK, 6 bytes
    EXPECT_EQ(EntrySsid(store.surveyAnswers[0], 1), ascii);
}

// With a packet count of 0 no id, whether 0 or 255, is the last one.
TEST_F(Handlers, SurveyWithPacketCountZeroNeverCompletes) {
    link.ManageConfigPacket(DevicePacket(6, kMac, "10.0.0.2", SurveyPayload(0, 0, 1, {"a"})));
    link.ManageConfigPacket(DevicePacket(6, kMac, "10.0.0.2", SurveyPayload(0, 255, 1, {"a"})));
    EXPECT_FALSE(link.survey_complete());
    EXPECT_EQ(store.surveyWrites, 2) << "the entries are stored all the same";
}

// Three checks without a heartbeat keep the device. The fourth deletes it from both the store and
// the table.
TEST_F(Handlers, SilentDeviceLeavesTableAndStoreAtTheFourthCheck) {
    Report(kMac, "10.0.0.2");
    for (int check = 1; check <= 3; ++check) {
        link.CheckManageApHeartbeat();
    }
    EXPECT_TRUE(store.deleted.empty());
    link.CheckManageApHeartbeat();
    EXPECT_EQ(store.deleted, std::vector<std::string>{kMac});
    EXPECT_EQ(link.managed().size(), 0u);
}

// PurgeStore asks the store for all MACs and deletes those missing from the table, here only the
// stale row, not kMac.
TEST_F(Handlers, PurgeDeletesRowsOfDevicesNoLongerManaged) {
    Report(kMac, "10.0.0.2");
    ap_info_stu stale;
    stale.set_mac("02:00:00:00:00:07");
    store.SaveApInfo(stale);
    link.PurgeStore();
    EXPECT_EQ(store.deleted, std::vector<std::string>{"02:00:00:00:00:07"});
}

// With the filter off, RemoveSearchedAps leaves one of the two entries. With the filter set, it
// removes every entry.
TEST_F(Handlers, FilterMakesASearchReplaceEveryEntry) {
    Report(kMac, "10.0.0.2");
    link.ManageDiscoverPacket(DevicePacket(1, "02:00:00:00:00:01", "10.0.0.3", Payload(109)));
    link.RemoveSearchedAps();
    EXPECT_EQ(link.managed().size(), 1u);
    link.SetFilter(true, {0, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e});
    link.RemoveSearchedAps();
    EXPECT_EQ(link.managed().size(), 0u);
}

// The receive path a datagram takes from a port's socket, driven without sockets: the port's
// receive test and the MAC filter decide, then the port's handler acts.
TEST_F(Handlers, ReceivedDatagramTakesItsPortsWholePath) {
    // sender holds the raw sockaddr_in bytes. The length is header plus payload minus cut, so cut
    // 1 on a packet without payload falls one byte short of a header.
    auto receive = [this](std::uint16_t port, const ap_packet_info& p, std::size_t cut = 0) {
        sockaddr_in from{};
        std::memcpy(&from, p.sender.data(), sizeof from);
        const std::size_t length = kHeaderSize + p.data_len() - cut;
        return link.ReceiveDatagram(port, from, std::span<const std::uint8_t>(p.packet.data(), length));
    };
    const auto answer = DevicePacket(1, kMac, "10.0.0.2", Payload(109));
    const auto report = DevicePacket(2, kMac, "10.0.0.2", Payload(760));
    const auto heartbeat = DevicePacket(15, kMac, "10.0.0.2", Payload(40));

    EXPECT_FALSE(receive(kPortHeartbeat, answer)) << "type 1 only on 9785";
    EXPECT_FALSE(receive(kPortDiscoverSend, answer)) << "not a receive port";
    EXPECT_FALSE(receive(kPortDiscoverRecv, DevicePacket(1, kMac, "10.0.0.2"), 1)) << "shorter than a header";
    EXPECT_EQ(link.managed().size(), 0u);

    // The filter applies on the discovery port: a different MAC is dropped, and turning the filter
    // off lets the answer in.
    link.SetFilter(true, {2, 0, 0, 0, 0, 9});
    EXPECT_FALSE(receive(kPortDiscoverRecv, answer)) << "another MAC is searched for";
    link.SetFilter(false);
    EXPECT_TRUE(receive(kPortDiscoverRecv, answer));
    EXPECT_EQ(link.managed().size(), 1u);

    link.SetFilter(true, {2, 0, 0, 0, 0, 9});
    // The config port ignores the filter, but the heartbeat port drops a non-matching MAC.
    EXPECT_TRUE(receive(kPortConfig, report)) << "the filter leaves answers alone";
    EXPECT_EQ(store.rows.count(kMac), 1u);
    EXPECT_FALSE(receive(kPortHeartbeat, heartbeat));
    link.SetFilter(false);
    EXPECT_TRUE(receive(kPortHeartbeat, heartbeat));
    EXPECT_EQ(store.upTimeWrites, 1);
}

// What the agent exports: malformed datagrams per port (length and magic, not a type meant for
// another port) and heartbeats received against those acknowledged.
TEST_F(Handlers, CountersTellMalformedDatagramsAndHeartbeats) {
    // Copies the packet into a zero-filled buffer of exactly length bytes, cutting or padding it.
    auto bytes = [](const ap_packet_info& p, std::size_t length) {
        std::vector<std::uint8_t> datagram(length, 0);
        std::memcpy(datagram.data(), p.packet.data(), std::min(length, p.packet.size()));
        return datagram;
    };
    auto receive = [this](std::uint16_t port, const std::vector<std::uint8_t>& datagram) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x0a000002); // 10.0.0.2
        return link.ReceiveDatagram(port, from, datagram);
    };
    const auto heartbeat = DevicePacket(15, kMac, "10.0.0.2", Payload(40));
    auto badMagic = heartbeat;
    // Swapping the first two bytes reverses the magic's byte order.
    std::swap(badMagic.packet[0], badMagic.packet[1]); // big-endian magic
    const std::size_t full = kHeaderSize + 40;

    receive(kPortHeartbeat, bytes(heartbeat, kHeaderSize - 1));
    receive(kPortHeartbeat, bytes(heartbeat, kMaxDatagram + 1));
    receive(kPortHeartbeat, bytes(badMagic, full));
    receive(kPortHeartbeat, bytes(DevicePacket(2, kMac, "10.0.0.2", Payload(40)), full)); // 9788's type
    receive(kPortConfig, bytes(badMagic, full));
    receive(kPortHeartbeat, bytes(heartbeat, full)); // unknown device: received, not acknowledged
    Report(kMac, "10.0.0.2");
    receive(kPortHeartbeat, bytes(heartbeat, full));

    // Heartbeat-port failures: too short, too long and bad magic make 3 at index 1. A type 2
    // datagram there is wrong for the port but well formed, so it is not counted. Config's one bad
    // magic is at index 2, and index 0 saw none.
    const auto c = link.counters();
    EXPECT_EQ(c.malformed[0], 0u);
    EXPECT_EQ(c.malformed[1], 3u);
    EXPECT_EQ(c.malformed[2], 1u);
    // Both well-formed heartbeats count as received, but only the one from the reported device
    // leads to a store write.
    EXPECT_EQ(c.heartbeats, 2u);
    EXPECT_EQ(store.upTimeWrites, 1) << "the known device's heartbeat was handled";
}

// An empty text, which may be a view without any pointer (std::string_view()), clears its field
// and leaves the rest of the record as it was; the sanitizer builds check no copy reads from it.
TEST(RecordTexts, AnEmptyTextClearsItsFieldAndNothingElse) {
    // Each setter writes only its own field: clearing ap_name or mac leaves ssid as set.
    ap_info_stu record;
    record.set_mac("aa:bb:cc:dd:ee:ff");
    record.set_ap_name("north pier");
    record.set_ssid("pier");
    record.set_ap_name(std::string_view());
    EXPECT_EQ(record.ap_name(), "");
    EXPECT_EQ(record.ssid(), "pier");
    record.set_mac(std::string_view());
    EXPECT_EQ(record.mac(), "");
    EXPECT_EQ(record.ssid(), "pier");
}

} // namespace
} // namespace cpe
