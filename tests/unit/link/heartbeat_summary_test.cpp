/*
 * Checks that the link writes one summary line per period of heartbeats to the real log file, with
 * counts per sender state and for acknowledgements, and that turning on per-heartbeat logging
 * replaces the summary. The fixture opens a log in a directory of its own and builds an
 * AcTransmitManage whose clock reads the fixture's now_. It makes one device reported (discovery,
 * then configuration report) and one searched (discovery only), while a third is never announced.
 * Each test moves now_ by hand between heartbeats, checks and Shutdown, then reads the whole log
 * back. The last test drives HeartbeatSummary directly.
 */
#include "fake_store.h"
#include "link/AcTransmitManage.h"
#include "link/HeartbeatSummary.h"
#include "link/log.h"
#include "test_packets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace cpe {
namespace {

namespace fs = std::filesystem;
using test::DevicePacket;
using test::Payload;
using Clock = HeartbeatSummary::Clock;
using namespace std::chrono_literals;

const std::string kReported = "00:1a:2b:3c:4d:01";
const std::string kSearched = "00:1a:2b:3c:4d:02";
const std::string kStranger = "00:1a:2b:3c:4d:03";

// Searching resumes one character after each hit, so overlapping matches count: "aa" in "aaa"
// gives 2.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The link's heartbeat handler and check on a driven clock, writing a real log file.
class HeartbeatLog : public ::testing::Test {
protected:
    // The directory name carries the pid and the test's name, so concurrent runs and successive
    // tests never share a log; any leftovers are removed before OpenLog.
    void SetUp() override {
        CloseLogForTests();
        dir_ = fs::temp_directory_path() / ("cpe-hblog-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        ASSERT_TRUE(OpenLog(dir_));
    }
    void TearDown() override {
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    std::unique_ptr<AcTransmitManage> MakeLink(bool logHeartbeats) {
        // An adapter lister that returns no adapters.
        LinkOptions options{false, false, 16, [] { return std::vector<LocalAdapter>{}; }, {}};
        options.logHeartbeats = logHeartbeats;
        // The lambda reads now_ through `this` on each call, so moving now_ moves the link's time;
        // the link must be destroyed before the fixture.
        options.clock = [this] { return now_; };
        auto link = std::make_unique<AcTransmitManage>(store_, options);
        // Discovery plus a 760-byte configuration report makes kReported a reported device;
        // kSearched gets discovery only. kStranger is never announced, so its heartbeats count as
        // not managed.
        link->ManageDiscoverPacket(DevicePacket(1, kReported, "10.0.0.2", Payload(109)));
        link->ManageConfigPacket(DevicePacket(2, kReported, "10.0.0.2", Payload(760)));
        link->ManageDiscoverPacket(DevicePacket(1, kSearched, "10.0.0.3", Payload(109)));
        return link;
    }
    // Every 5 s for `span`: a heartbeat from each of the three devices.
    void Heartbeats(AcTransmitManage& link, Clock::duration span) {
        // A round goes out at each 5 s step while now_ < end: 55 s gives rounds at 0, 5, …, 50,
        // which is 11, and leaves now_ at 55 s for the next call.
        for (const auto end = now_ + span; now_ < end; now_ += 5s) {
            link.ManageHeartbeatPacket(DevicePacket(15, kReported, "10.0.0.2", Payload(40)));
            link.ManageHeartbeatPacket(DevicePacket(15, kSearched, "10.0.0.3", Payload(40)));
            link.ManageHeartbeatPacket(DevicePacket(15, kStranger, "10.0.0.4", Payload(40)));
        }
    }
    std::string Contents() {
        // Read in binary so the "\r\n" line endings reach the checks unchanged.
        std::ifstream in(LogFilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test::FakeStore store_;
    // Starts at the clock's epoch; tests set times as offsets from Clock::time_point{}.
    Clock::time_point now_{};
    fs::path dir_;
};

TEST_F(HeartbeatLog, OneSummaryLineAMinuteWithCountsPerDeviceState) {
    auto link = MakeLink(false);
    Heartbeats(*link, 55s); // 11 rounds, the last at 50 s
    // At 55 s the period that began with the heartbeat at 0 s is not yet 60 s long, so no line may
    // appear.
    link->CheckManageApHeartbeat();
    std::string text = Contents();
    EXPECT_EQ(Count(text, "KORVA_APHeartbeatAck"), 0u);
    EXPECT_EQ(Count(text, "heartbeats in the last"), 0u) << "the minute is not over";

    // Exactly 60 s after the first heartbeat, the check alone must close the period.
    now_ = Clock::time_point{} + 60s;
    link->CheckManageApHeartbeat(); // a quiet end of the minute is told by the check
    text = Contents();
    ASSERT_EQ(Count(text, "heartbeats in the last"), 1u) << text;
    EXPECT_NE(text.find("[INFO]"), std::string::npos);
    EXPECT_NE(text.find("heartbeats in the last 60 s: 11 from reported devices, 11 from searched devices, "
                        "11 from devices not managed (not acknowledged); 0 acknowledgements sent\r\n"),
              std::string::npos)
        << text;

    // The next period starts with the next heartbeat and counts afresh.
    now_ += 1h;
    // 65 s from the new start gives 13 rounds (0 to 60 s in), and all 13 reported heartbeats land
    // in the second line.
    Heartbeats(*link, 65s);
    text = Contents();
    EXPECT_EQ(Count(text, "heartbeats in the last"), 2u) << text;
    EXPECT_NE(text.find("heartbeats in the last 60 s: 13 from reported devices"), std::string::npos) << text;
}

TEST_F(HeartbeatLog, ShutdownTellsThePeriodThatWasRunning) {
    auto link = MakeLink(false);
    Heartbeats(*link, 25s); // 5 rounds, the last at 20 s
    link->CheckManageApHeartbeat();
    EXPECT_EQ(Count(Contents(), "heartbeats in the last"), 0u);
    // Shutdown at 25 s closes the open period early, so the line reports 25 s, not 60 s.
    link->Shutdown();
    const std::string text = Contents();
    ASSERT_EQ(Count(text, "heartbeats in the last"), 1u) << text;
    EXPECT_NE(text.find("heartbeats in the last 25 s: 5 from reported devices, 5 from searched devices, "
                        "5 from devices not managed (not acknowledged); 0 acknowledgements sent\r\n"),
              std::string::npos)
        << text;
    // Destroying the link after Shutdown must not write the period a second time.
    link.reset();
    EXPECT_EQ(Count(Contents(), "heartbeats in the last"), 1u) << "told once";
}

TEST_F(HeartbeatLog, LogHeartbeatsKeepsALineForEachAcknowledgementAndNoSummary) {
    auto link = MakeLink(true);
    // 120 s gives 24 rounds; 2 managed devices × 24 = 48 acknowledgement lines.
    Heartbeats(*link, 120s);
    link->CheckManageApHeartbeat();
    const std::string text = Contents();
    // The two managed devices each 24 times; the stranger gets no acknowledgement and no line.
    EXPECT_EQ(Count(text, "SendPacketMutilcast KORVA_APHeartbeatAck"), 48u);
    EXPECT_EQ(Count(text, "mac:" + kStranger), 0u);
    EXPECT_EQ(Count(text, "heartbeats in the last"), 0u);
}

TEST(HeartbeatSummaryLine, AcknowledgementsThatCouldNotBeSentMakeItAnError) {
    // The period is one minute, counted from the first Count, not from construction.
    HeartbeatSummary summary(1min);
    const Clock::time_point start{};
    EXPECT_FALSE(summary.Take(start + 2min)) << "nothing counted, nothing told";
    summary.Count(HeartbeatSummary::Sender::kReported, start);
    // 0 sent and 1 failed, which sets `failures` and adds the "could not be sent" clause.
    summary.CountAcknowledgements(0, 1);
    EXPECT_FALSE(summary.Take(start + 59s));
    // The reported length is the time actually elapsed since the first count, here 61 s.
    const auto line = summary.Take(start + 61s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->failures);
    EXPECT_EQ(line->text, "heartbeats in the last 61 s: 1 from reported devices, 0 from searched devices, 0 "
                          "from devices not managed (not acknowledged); 0 acknowledgements sent, 1 could "
                          "not be sent");
    EXPECT_FALSE(summary.Take(start + 200s)) << "told once";
}

} // namespace
} // namespace cpe
