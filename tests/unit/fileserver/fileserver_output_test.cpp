// The server's standard output: JSON lines as the upgrade dialog reads them, and no stall when
// nobody reads the pipe.
#include "EventOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace cpe::fileserver {
namespace {

// Two pipes stand in for standard output and standard error. The error write end is non-blocking,
// while the output write end is left blocking, so any stall avoidance on it must come from
// EventOutput.
class Pipes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(out_, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(err_, O_CLOEXEC | O_NONBLOCK), 0);
    }
    void TearDown() override {
        for (int fd : {out_[0], out_[1], err_[0], err_[1]}) {
            close(fd);
        }
    }
    // Switches the read end to non-blocking, replacing its other status flags. It then reads until
    // read returns 0, or -1 once the pipe is empty, so it collects what is buffered now without
    // waiting for a writer.
    std::string Drain(int fd) {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        std::string text;
        char buf[65536];
        ssize_t n = 0;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }
    int out_[2] = {-1, -1};
    int err_[2] = {-1, -1};
};

TEST_F(Pipes, EventsAreOneJsonObjectPerLine) {
    EventOutput out(out_[1], err_[1]);
    out.Ready();
    out.Started("127.0.0.1:5000", "fw \"1\".bin", 10);
    out.Progress("127.0.0.1:5000", "fw \"1\".bin", 4, 10);
    out.Done("127.0.0.1:5000", "fw \"1\".bin", 10, 10);
    // The name is 5 bytes: "bad", the invalid byte 0xff and a newline. The invalid byte must
    // become the replacement character EF BF BD, and the newline must be escaped inside the JSON
    // string.
    out.Failed("127.0.0.1:5001", std::string("bad\xff\n", 5), 2, "Access violation", 0, 0);
    const std::string text = Drain(out_[0]);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "ready");
    EXPECT_EQ(lines[2],
              R"({"event":"progress","client":"127.0.0.1:5000","file":"fw \"1\".bin","sent":4,"size":10})");
    const auto failed = nlohmann::json::parse(lines[4]);
    EXPECT_EQ(failed["event"], "error");
    EXPECT_EQ(failed["code"], 2);
    EXPECT_EQ(failed["file"], "bad\xEF\xBF\xBD\n") << "invalid UTF-8 is replaced, the line stays one line";
}

// 20000 progress lines of more than 250 bytes each are written while nothing reads. Flush
// returning true means lines are still pending. Draining and flushing then alternate for up to 100
// rounds, until Flush reports nothing left.
TEST_F(Pipes, AnUnreadPipeNeitherBlocksNorGrowsWithoutBound) {
    EventOutput out(out_[1], err_[1]);
    const std::string file(200, 'f');
    for (int i = 0; i < 20000; ++i) { // about 5 MB of lines, far more than a pipe holds
        out.Progress("127.0.0.1:5000", file, static_cast<std::uint64_t>(i), 20000);
    }
    EXPECT_TRUE(out.Flush()) << "lines are still pending";
    std::string all;
    for (int round = 0; round < 100; ++round) {
        all += Drain(out_[0]);
        if (!out.Flush()) {
            break;
        }
    }
    all += Drain(out_[0]);
    EXPECT_FALSE(out.Flush()) << "what was kept went out once the pipe was read";
    EXPECT_LT(all.size(), 5'000'000u);
    // The total may not exceed kMaxPending plus one 64 KiB pipe, each line must be whole,
    // parseable JSON, and standard error must report dropped lines.
    EXPECT_LE(all.size(), EventOutput::kMaxPending + 65536) << "what was kept plus one pipe of 64 KiB";
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
        ++lines;
        // With allow_exceptions set to false, parse returns a discarded value instead of throwing.
        // A cut line then fails this expectation rather than aborting the test.
        EXPECT_FALSE(nlohmann::json::parse(all.substr(start, end - start), nullptr, false).is_discarded());
    }
    EXPECT_GT(lines, 100u);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), '\n') << "no line is cut";
    EXPECT_NE(Drain(err_[0]).find("output lines dropped"), std::string::npos);
}

// 1000 log calls in one burst must produce exactly kMaxLogPerSecond lines on standard error. The
// embedded newline must be written as '?', so a message cannot forge a second line.
TEST_F(Pipes, LogLinesAreBoundedPerSecondAndKeptOnOneLine) {
    EventOutput out(out_[1], err_[1]);
    for (int i = 0; i < 1000; ++i) {
        out.Log("bad packet\nforged line " + std::to_string(i));
    }
    const std::string log = Drain(err_[0]);
    std::size_t lines = 0;
    for (char c : log) {
        lines += c == '\n';
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(EventOutput::kMaxLogPerSecond));
    EXPECT_NE(log.find("bad packet?forged line 0"), std::string::npos) << log;
}

} // namespace
} // namespace cpe::fileserver
