// Downloads from a real cpe-fileserver in a private namespace: sizes around the block edges,
// block-number rollover, netascii, option negotiation, concurrency, a stalled client, and curl
// as a client that shares no code with ours.
#include "FileServerFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>

namespace cpe::e2e {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;
using namespace std::string_literals;

// This returns a matcher for the "done" event of one file, for use with WaitForEvent.
auto DoneFor(const std::string& file) {
    return [file](const nlohmann::json& e) { return e["event"] == "done" && e["file"] == file; };
}

TEST_F(FileServerTest, SizesAroundTheBlockEdgesArriveWhole) {
    // The sizes cover an empty file, one short block, exactly one block, one byte over a block,
    // and two full blocks.
    for (const std::size_t size : {0u, 511u, 512u, 513u, 1024u}) {
        SCOPED_TRACE(size);
        const std::string name = "f" + std::to_string(size) + ".bin";
        Write(name, Pattern(size));
        TftpTestClient client(kPort);
        const auto dl = client.Fetch(name);
        ASSERT_TRUE(dl.ok) << dl.why << dl.errorMessage;
        EXPECT_EQ(dl.data, Pattern(size));
        EXPECT_EQ(dl.blocks, size / 512 + 1); // a multiple of 512 ends with an empty block
        // No options were asked for, so no OACK is expected.
        EXPECT_TRUE(dl.oack.empty());
        ASSERT_TRUE(WaitForEvent(DoneFor(name)));
        // The done event reports both the bytes sent and the file size, and both must equal the
        // file length.
        EXPECT_EQ(events_.back()["sent"], size);
        EXPECT_EQ(events_.back()["size"], size);
    }
}

TEST_F(FileServerTest, BlockNumbersRollOverPast65535) {
    constexpr std::size_t kBlock = 8;
    const std::size_t size = kBlock * 65536 + 3; // blocks 1..65535, 0, then 1 again
    Write("big.bin", Pattern(size));
    TftpTestClient client(kPort);
    // A block size of 8 keeps the file near 512 KiB while still needing more than 65535 blocks.
    // The 10 s timeout allows for the many round trips.
    const auto dl = client.Fetch("big.bin", "octet", {{"blksize", "8"}}, 10s);
    ASSERT_TRUE(dl.ok) << dl.why << dl.errorMessage;
    // 65536 full blocks of 8 bytes plus one block of 3 bytes make 65537 DATA blocks, so the
    // numbering passes 65535 and wraps to 0.
    EXPECT_EQ(dl.blocks, 65537u);
    EXPECT_EQ(dl.data, Pattern(size));
}

TEST_F(FileServerTest, NetasciiSendsLineEndsAsCrLfAndCrAsCrNul) {
    const std::string text = "ab\ncd\r\nx\r";
    Write("t.txt", Bytes(text.begin(), text.end()));
    // On the wire LF becomes CR LF and a lone CR becomes CR NUL. So "\r\n" in the file turns into
    // "\r\0\r\n", and the trailing "\r" into "\r\0". The s suffix keeps the embedded NULs in the
    // string.
    const std::string wire = "ab\r\ncd\r\0\r\nx\r\0"s;
    // Block size 8 cuts the pairs at several places.
    for (const Options& options : {Options{}, Options{{"blksize", "8"}, {"tsize", "0"}}}) {
        TftpTestClient client(kPort);
        // The mode is spelled in mixed case, so the server must match mode names
        // case-insensitively.
        const auto dl = client.Fetch("t.txt", "NetASCII", options);
        ASSERT_TRUE(dl.ok) << dl.why << dl.errorMessage;
        EXPECT_EQ(std::string(dl.data.begin(), dl.data.end()), wire);
        for (const auto& [k, v] : dl.oack) {
            EXPECT_NE(k, "tsize") << "the size on the wire is unknown in netascii";
        }
    }
}

// Each set of requested options must lead either to the exact OACK expected or to error 8, which
// refuses a transfer during option negotiation.
TEST_F(FileServerTest, OptionsAreNegotiatedOrRefused) {
    Write("fw.bin", Pattern(5000));
    struct Case {
        Options asked;
        Options acknowledged;
        std::optional<std::uint16_t> error;
    };
    // In these cases, tsize 0 is answered with the real size. Option names match
    // case-insensitively and come back lower-case. blksize 70000 is cut to 65464. Unknown options
    // are dropped, with no OACK when none remain. A blksize below 8, non-numeric or negative is
    // refused, as is a timeout outside 1..255.
    const std::vector<Case> cases = {
        {{{"blksize", "1468"}, {"tsize", "0"}, {"timeout", "3"}},
         {{"blksize", "1468"}, {"tsize", "5000"}, {"timeout", "3"}},
         {}},
        {{{"BlkSize", "1024"}}, {{"blksize", "1024"}}, {}},
        {{{"blksize", "70000"}}, {{"blksize", "65464"}}, {}},
        {{{"windowsize", "4"}, {"foo", "bar"}}, {}, {}},
        {{{"foo", "bar"}, {"tsize", "0"}}, {{"tsize", "5000"}}, {}},
        {{{"blksize", "7"}}, {}, 8},
        {{{"blksize", "abc"}}, {}, 8},
        {{{"blksize", "-512"}}, {}, 8},
        {{{"timeout", "0"}}, {}, 8},
        {{{"timeout", "256"}}, {}, 8},
    };
    for (const Case& c : cases) {
        // The trace names only the first requested option.
        SCOPED_TRACE(c.asked.front().first + "=" + c.asked.front().second);
        TftpTestClient client(kPort);
        const auto dl = client.Fetch("fw.bin", "octet", c.asked);
        if (c.error) {
            EXPECT_EQ(dl.errorCode, c.error);
            EXPECT_FALSE(dl.ok);
            continue;
        }
        ASSERT_TRUE(dl.ok) << dl.why << dl.errorMessage;
        EXPECT_EQ(dl.oack, c.acknowledged);
        EXPECT_EQ(dl.data, Pattern(5000));
    }
}

TEST_F(FileServerTest, TenConcurrentTransfersAllComplete) {
    constexpr int kClients = 10;
    // The file is 2 MiB plus 17 bytes, so at 1468 bytes per block each client moves 1429 blocks,
    // the last one short.
    const Bytes content = Pattern(2 * 1024 * 1024 + 17);
    Write("fw.bin", content);
    std::vector<std::future<TftpTestClient::Download>> runs;
    for (int i = 0; i < kClients; ++i) {
        // std::launch::async puts each client on its own thread, so the transfers really overlap.
        runs.push_back(std::async(std::launch::async, [] {
            TftpTestClient client(kPort);
            return client.Fetch("fw.bin", "octet", {{"blksize", "1468"}, {"tsize", "0"}}, 20s);
        }));
    }
    for (auto& r : runs) {
        const auto dl = r.get();
        ASSERT_TRUE(dl.ok) << dl.why << dl.errorMessage;
        EXPECT_EQ(dl.data, content);
    }
    const auto doneLines = [this] {
        return std::count_if(events_.begin(), events_.end(),
                             [](const nlohmann::json& e) { return e["event"] == "done"; });
    };
    // The done events may trail the downloads, so the count is polled until it reaches ten rather
    // than checked once.
    EXPECT_TRUE(WaitForEvent([&](const nlohmann::json&) { return doneLines() >= kClients; }))
        << "done lines: " << doneLines();
}

TEST_F(FileServerTest, AStalledClientNeitherDelaysOthersNorLivesForever) {
    // The server is restarted with a retry limit, and the fixture's server is stopped first so the
    // port is free.
    server_.Stop();
    StartServer({"--retries", "2"}); // give up after the first packet and two repeats
    Write("fw.bin", Pattern(1024 * 1024));
    TftpTestClient stalled(kPort);
    // The timeout=1 option asks the server to resend after one second without an answer.
    stalled.SendTo(RequestPacket(1, "fw.bin", "octet", {{"timeout", "1"}}), kPort);
    const auto first = stalled.Receive(2s);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->opcode(), 6); // OACK, never acknowledged

    // Meanwhile a second client downloads the same file. Its success shows the stalled transfer
    // blocks no one.
    TftpTestClient other(kPort);
    const auto dl = other.Fetch("fw.bin", "octet", {{"blksize", "1468"}});
    ASSERT_TRUE(dl.ok) << dl.why;
    ASSERT_TRUE(
        WaitForEvent([](const nlohmann::json& e) { return e["event"] == "done" || e["event"] == "error"; }));
    // The first finished or failed event must be the other client's done, not the stalled client's
    // time-out.
    EXPECT_EQ(events_.back()["event"], "done") << "the other client finished before the stalled one ended";

    const auto repeat = stalled.Receive(3s);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->bytes, first->bytes) << "the unanswered OACK is sent again after its time-out";
    ASSERT_TRUE(WaitForEvent([](const nlohmann::json& e) { return e["event"] == "error"; }, 6s));
    // An error with code 0 and a "timed out" message marks the end of the retries.
    EXPECT_EQ(events_.back()["code"], 0);
    EXPECT_NE(events_.back()["message"].get<std::string>().find("timed out"), std::string::npos);
    std::optional<TftpTestClient::Datagram> last;
    // This drains everything the stalled client received. The last datagram must be the server's
    // ERROR.
    while (auto d = stalled.Receive(500ms)) {
        last = d;
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->opcode(), 5) << "the stalled client is told the transfer ended";
}

TEST_F(FileServerTest, ProgressLinesStayFewPerSecond) {
    // 4 MiB at 512-byte blocks is 8192 full blocks, long enough to produce several progress
    // events.
    Write("fw.bin", Pattern(4 * 1024 * 1024));
    TftpTestClient client(kPort);
    const auto started = std::chrono::steady_clock::now();
    const auto dl = client.Fetch("fw.bin", "octet", {{"blksize", "512"}}, 30s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(dl.ok) << dl.why;
    ASSERT_TRUE(WaitForEvent(DoneFor("fw.bin")));
    int progress = 0;
    std::uint64_t previous = 0;
    for (const auto& e : events_) {
        if (e["event"] == "progress") {
            ++progress;
            // The sent count never goes backward from one progress event to the next.
            EXPECT_GE(e["sent"].get<std::uint64_t>(), previous);
            previous = e["sent"];
        }
    }
    // At most four progress lines are allowed per second of download, plus one.
    EXPECT_LE(progress, static_cast<int>(seconds * 4) + 1) << "8192 blocks, " << seconds << " s";
}

// curl is an independent TFTP client: its downloads must match the files byte for byte.
TEST_F(FileServerTest, CurlDownloadsMatch) {
    const Bytes small = Pattern(513);
    // 8 * 65536 + 100 bytes at blksize 8 needs 65549 blocks, so curl also sees the block number
    // wrap.
    const Bytes big = Pattern(8 * 65536 + 100);
    Write("small.bin", small);
    Write("big.bin", big);
    struct Case {
        std::string file;
        std::vector<std::string> extra;
        const Bytes* content;
    };
    for (const Case& c : {Case{"small.bin", {}, &small}, Case{"big.bin", {"--tftp-blksize", "8"}, &big}}) {
        SCOPED_TRACE(c.file);
        const auto out = root_ / ("curl-" + c.file);
        std::vector<std::string> argv{"curl", "-sS", "--max-time", "60", "-o", out.string()};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        argv.push_back("tftp://127.0.0.1:" + std::to_string(kPort) + "/" + c.file);
        const auto r = RunToEnd(argv, 70s);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(out, std::ios::binary);
        const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, *c.content);
    }
    // A missing file must make curl exit with its TFTP not-found code.
    const auto missing =
        RunToEnd({"curl", "-sS", "tftp://127.0.0.1:" + std::to_string(kPort) + "/none.bin"}, 30s);
    constexpr int kCurlTftpNotFound = 68; // curl reports the TFTP error code by its exit code
    EXPECT_EQ(missing.status, kCurlTftpNotFound) << missing.err;
}

} // namespace
} // namespace cpe::e2e
