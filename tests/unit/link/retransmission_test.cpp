/*
 * Tests RetransmissionList: each entry carries a count of resends left, Pass resends until it is
 * used up and drops the entry one pass later, and RemoveFirstMatch clears an answered entry by
 * address, type and MAC. Per-type tallies follow each request from send to answer or giving up.
 */
#include "link/RetransmissionList.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

RetransmissionEntry Entry(int remaining, int type = 9, const std::string& ip = "10.0.0.2") {
    RetransmissionEntry e;
    e.remaining = remaining;
    e.ip = ip;
    e.msg_type = type;
    e.mac = MacArg::Text("00:1a:2b:3c:4d:5e");
    return e;
}

TEST(RetransmissionList, UnansweredRequestIsResentCountTimesThenDropped) {
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        RetransmissionList list;
        list.Add(Entry(count));
        int resent = 0;
        int passes = 0;
        // The cap of 10 passes stops the loop if entries were never dropped.
        while (list.size() > 0 && passes < 10) {
            list.Pass([&](const RetransmissionEntry&) { ++resent; });
            ++passes;
        }
        EXPECT_EQ(resent, count);     // plus the first send: 1 + count datagrams
        // Count 3 gives resends on passes 1 to 3 and the drop on pass 4.
        EXPECT_EQ(passes, count + 1); // dropped one pass after the last send
    }
}

TEST(RetransmissionList, OneAnswerRemovesOneMatchingEntry) {
    RetransmissionList list;
    list.Add(Entry(3));
    list.Add(Entry(3));
    list.Add(Entry(3, 8));
    EXPECT_FALSE(list.RemoveFirstMatch("10.0.0.3", 9, "00:1a:2b:3c:4d:5e")); // other address
    EXPECT_FALSE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5f")); // other MAC
    // With two identical entries, one answer removes just one; the type 8 entry is never matched.
    EXPECT_TRUE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5e"));
    EXPECT_FALSE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(list.size(), 1u);
}

TEST(RetransmissionList, TalliesFollowEachTypeFromSendToAnswerOrGivingUp) {
    RetransmissionList list;
    list.Add(Entry(1));    // answered after one retransmission
    list.Add(Entry(1, 8)); // given up
    // Add returns an id that Withdraw uses to take the entry back.
    std::uint64_t withdrawn = list.Add(Entry(1, 8));
    list.Withdraw(withdrawn); // never left: not counted as sent
    list.Add(Entry(1, 42));   // outside the catalogue: counted under 0
    list.Pass([](const RetransmissionEntry&) {});
    // The first Pass already resent each entry once, so type 9 shows one resend and one answer;
    // the second answer finds nothing and adds no count.
    EXPECT_TRUE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5e"));
    EXPECT_FALSE(list.RemoveFirstMatch("10.0.0.2", 9, "00:1a:2b:3c:4d:5e")); // a second answer
    // This pass gives up the type 8 and type 42 entries, whose single resend is spent.
    list.Pass([](const RetransmissionEntry&) {});

    const RequestTallies t = list.tallies();
    auto row = [](const RequestTally& r) {
        return std::vector<std::uint64_t>{r.sent, r.resent, r.answered, r.givenUp};
    };
    EXPECT_EQ(row(t[9]), (std::vector<std::uint64_t>{1, 1, 1, 0}));
    EXPECT_EQ(row(t[8]), (std::vector<std::uint64_t>{1, 1, 0, 1}));
    // Type 42 is counted in row 0, and the withdrawn type 8 entry adds nothing to sent.
    EXPECT_EQ(row(t[0]), (std::vector<std::uint64_t>{1, 1, 0, 1}));
    EXPECT_EQ(list.size(), 0u);
}

TEST(RetransmissionList, TypesWithoutAnswerAreNotKept) {
    for (int type = 1; type <= 19; ++type) {
        // Among types 1 to 19, only 1, 6, 15 and 17 are not kept for retransmission.
        bool expected = type != 1 && type != 6 && type != 15 && type != 17;
        EXPECT_EQ(IsRetransmittedType(type), expected) << type;
    }
}

} // namespace
} // namespace cpe
