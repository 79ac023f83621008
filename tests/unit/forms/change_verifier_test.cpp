#include "forms/common/AnswerBook.h"
#include "forms/common/ChangeVerifier.h"
#include "link/bytes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace cpe {
namespace {

DeviceOutcome Outcome(const char* ip, bool verified, OutcomeFault fault, const char* answer = "",
                      const char* detail = "") {
    DeviceOutcome o;
    o.mac = "00:11:22:33:44:55";
    o.ip = ip;
    o.verified = verified;
    o.fault = fault;
    o.answer = answer;
    o.detail = detail;
    return o;
}

TEST(ConfirmationNoticeTest, CountsAndNamesEveryDeviceThatDidNotConfirm) {
    const DeviceOutcome ok = Outcome("10.0.0.1", true, OutcomeFault::kNone);
    EXPECT_EQ(ConfirmationNotice({ok, ok, ok}), "3 of 3 devices confirmed the change");
    EXPECT_EQ(ConfirmationNotice({ok, Outcome("10.0.0.2", false, OutcomeFault::kNoAnswer, "type 4: none"),
                                  Outcome("10.0.0.3", false, OutcomeFault::kRefused, "type 4: 1"),
                                  Outcome("10.0.0.4", false, OutcomeFault::kReportDiffers, "type 4: 0",
                                          "not verified: ssid not as asked"),
                                  Outcome("", false, OutcomeFault::kNotFound)}),
              "1 of 5 devices confirmed the change"
              "; 10.0.0.2 (00:11:22:33:44:55): no answer"
              "; 10.0.0.3 (00:11:22:33:44:55): the device refused the change (type 4: 1)"
              "; 10.0.0.4 (00:11:22:33:44:55): the fresh report differs (not verified: ssid not as asked)"
              "; 00:11:22:33:44:55: not found");
}

// After a restart: the device that stayed away and the firmware that did not install.
TEST(ConfirmationNoticeTest, NamesDevicesNotBackAndFailedUpgrades) {
    EXPECT_EQ(ConfirmationNotice({Outcome("10.0.0.1", true, OutcomeFault::kNone),
                                  Outcome("10.0.0.2", false, OutcomeFault::kNotBack, "type 9: 0", "not back"),
                                  Outcome("10.0.0.3", false, OutcomeFault::kUpgradeFailed, "",
                                          "the device reported a failure")}),
              "1 of 3 devices confirmed the change"
              "; 10.0.0.2 (00:11:22:33:44:55): did not come back within the wait"
              "; 10.0.0.3 (00:11:22:33:44:55): upgrade failed (the device reported a failure)");
}

ap_packet_info AnswerPacket(int type, std::uint8_t result) {
    ap_packet_info p;
    BuildPacket(p.packet, static_cast<std::uint16_t>(type), MacArg::None(), &result, 1, false);
    return p;
}

// A console that runs for days keeps only the latest answers; waits still see every new one.
TEST(AnswerBookTest, KeepsTheLatestAnswersAndFindsNewOnes) {
    AnswerBook book(4);
    for (int i = 0; i < 10; ++i) {
        book.Record(AnswerPacket(4, static_cast<std::uint8_t>(i)));
    }
    const auto now = AnswerBook::Clock::now();
    EXPECT_FALSE(book.WaitFor(
        0, [](const Answer& a) { return a.result < 6; }, now));
    const auto kept = book.WaitFor(
        0, [](const Answer& a) { return a.result == 6; }, now);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->sequence, 7u);
    const std::uint64_t mark = book.Mark();
    book.Record(AnswerPacket(5, 0));
    const auto next = book.WaitFor(
        mark, [](const Answer& a) { return a.type == 5; }, now);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sequence, mark);
}

// Reports leave the book once they are as old as its retention; the answers to requests stay,
// since a batch judges them long after they came.
TEST(AnswerBookTest, OldReportsGoAnswersToRequestsStay) {
    AnswerBook book(AnswerBook::kDefaultCapacity, std::chrono::seconds(0));
    book.Record(AnswerPacket(KORVA_APConfigGetRequest, 1));
    book.Record(AnswerPacket(4, 2));
    book.Record(AnswerPacket(KORVA_APConfigGetRequest, 3)); // the first report goes here
    const auto now = AnswerBook::Clock::now();
    const auto find = [&](std::uint8_t result) {
        return book
            .WaitFor(
                0, [&](const Answer& a) { return a.result == result; }, now)
            .has_value();
    };
    EXPECT_FALSE(find(1));
    EXPECT_TRUE(find(2));
    EXPECT_TRUE(find(3));
    EXPECT_EQ(book.size(), 2u);

    AnswerBook kept; // the default retention: a report just recorded is there for its wait
    kept.Record(AnswerPacket(KORVA_APConfigGetRequest, 1));
    kept.Record(AnswerPacket(KORVA_APConfigGetRequest, 2));
    EXPECT_EQ(kept.size(), 2u);
}

// The book keeps an answer's header and claimed payload only; what a wait hands back decodes to
// the datagram that arrived, whatever the receive buffer held beyond the claimed length.
TEST(AnswerBookTest, AnAnswerGivesBackTheDatagramItCameIn) {
    struct Case {
        const char* name;
        std::size_t payloadSize;
        std::uint16_t claimed; // 0: the payload's size
    };
    for (const Case c : {Case{"report", 700, 0}, Case{"empty", 0, 0}, Case{"full", kMaxPayload, 0},
                         Case{"claims more than a datagram holds", kMaxPayload, 0xFFFF}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> payload(c.payloadSize);
        for (std::size_t i = 0; i < payload.size(); ++i) {
            payload[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        ap_packet_info sent;
        const std::size_t size = BuildPacket(sent.packet, 2, MacArg::Text("00:11:22:33:44:55"),
                                             payload.data(), payload.size(), false);
        if (c.claimed != 0) {
            PutU16(sent.packet.data() + header_offset::kDataLen, c.claimed);
        }
        sent.sender.fill(0x5A);
        AnswerBook book;
        const std::uint64_t mark = book.Mark();
        book.Record(sent);
        const auto got = book.WaitFor(
            mark, [](const Answer& a) { return a.type == 2; }, AnswerBook::Clock::now());
        ASSERT_TRUE(got);
        const ap_packet_info back = got->packet();
        EXPECT_EQ(back.sender, sent.sender);
        EXPECT_EQ(back.mac_text(), "00:11:22:33:44:55");
        EXPECT_EQ(back.data_len(), sent.data_len());
        EXPECT_TRUE(std::equal(sent.packet.begin(), sent.packet.begin() + static_cast<std::ptrdiff_t>(size),
                               back.packet.begin()));
    }
}

} // namespace
} // namespace cpe
