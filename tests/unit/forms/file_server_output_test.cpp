// The file server's output as the upgrade reads it: lines cut from arbitrary chunks, the "ready"
// line, transfer events, and everything a broken or hostile child could write instead.
#include "forms/maintenance/FileServerOutput.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

TEST(FileServerOutputTest, ReadsTheLinesTheServerWrites) {
    struct Case {
        const char* line;
        FileServerLine::Kind kind;
        const char* address;
        std::uint64_t sent, size;
        bool done, failed;
    };
    using K = FileServerLine::Kind;
    const Case cases[] = {
        {"ready", K::Ready, "", 0, 0, false, false},
        {"  ready\r", K::Ready, "", 0, 0, false, false},
        {R"({"event":"start","client":"10.0.0.7:3456","file":"fw.bin","size":70000})", K::Transfer,
         "10.0.0.7", 0, 70000, false, false},
        {R"({"event":"progress","client":"10.0.0.7:3456","file":"fw.bin","sent":512,"size":70000})",
         K::Transfer, "10.0.0.7", 512, 70000, false, false},
        {R"({"event":"done","client":"10.0.0.7:3456","file":"fw.bin","sent":70000,"size":70000})",
         K::Transfer, "10.0.0.7", 70000, 70000, true, false},
        {R"({"event":"error","client":"10.0.0.8:69","code":1,"message":"File not found","sent":0,"size":0})",
         K::Transfer, "10.0.0.8", 0, 0, false, true},
        // A client written without a port is still the device's address.
        {R"({"event":"progress","client":"10.0.0.9","sent":1,"size":2})", K::Transfer, "10.0.0.9", 1, 2,
         false, false},
        // Counts of the wrong type count as nothing rather than failing the line.
        {R"({"event":"progress","client":"10.0.0.7:1","sent":"many","size":-5})", K::Transfer, "10.0.0.7", 0,
         0, false, false},
        {R"({"event":"progress","client":"10.0.0.7:1","sent":1.5,"size":null})", K::Transfer, "10.0.0.7", 0,
         0, false, false},
        // What is not an event line is nothing to act on.
        {"", K::Other, "", 0, 0, false, false},
        {"readyish", K::Other, "", 0, 0, false, false},
        {"{", K::Other, "", 0, 0, false, false},
        {R"({"event":"done","client":"10.0.0.7:1")", K::Other, "", 0, 0, false, false},
        {"[1,2,3]", K::Other, "", 0, 0, false, false},
        {"\"ready\"", K::Other, "", 0, 0, false, false},
        {R"({"client":"10.0.0.7:1","sent":1})", K::Other, "", 0, 0, false, false},
        {R"({"event":"done","sent":1})", K::Other, "", 0, 0, false, false},
        {R"({"event":7,"client":"10.0.0.7:1"})", K::Other, "", 0, 0, false, false},
        {R"({"event":"done","client":["10.0.0.7"]})", K::Other, "", 0, 0, false, false},
        {"\xff\xfe{\"event\":\"done\"}", K::Other, "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FileServerLine parsed = ParseFileServerLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.address, c.address);
        EXPECT_EQ(parsed.transfer.sent, c.sent);
        EXPECT_EQ(parsed.transfer.size, c.size);
        EXPECT_EQ(parsed.transfer.done, c.done);
        EXPECT_EQ(parsed.transfer.failed, c.failed);
    }
}

TEST(FileServerOutputTest, CutsLinesFromAnyChunksAndDropsOverLongOnes) {
    OutputLines lines;
    EXPECT_TRUE(lines.Take("rea").empty());
    EXPECT_EQ(lines.Take("dy\r\nfirst\n\nsec"), (std::vector<std::string>{"ready", "first", ""}));
    EXPECT_EQ(lines.Take("ond\n"), (std::vector<std::string>{"second"}));

    // A line that never ends is dropped as it grows, up to its end; the next line is whole.
    const std::string flood(OutputLines::kMaxLine / 2 + 1, 'x');
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines.Take(flood).empty());
    }
    EXPECT_EQ(lines.Take(flood + "\nafter\n"), (std::vector<std::string>{"after"}));
    // A line of the largest length still arrives.
    const std::string longest(OutputLines::kMaxLine, 'y');
    EXPECT_EQ(lines.Take(longest + "\n"), (std::vector<std::string>{longest}));

    lines.Take("half");
    lines.Clear();
    EXPECT_EQ(lines.Take("whole\n"), (std::vector<std::string>{"whole"}));
}

TEST(FileServerOutputTest, KeepsTheLatestTransferOfEachDevice) {
    FileServerOutput output;
    EXPECT_FALSE(output.Read("garbage\n{\"event\":\n"));
    EXPECT_TRUE(output.Read("ready\n{\"event\":\"start\",\"client\":\"10.0.0.7:3456\",\"size\":9}\n"));
    EXPECT_FALSE(output.Read(R"({"event":"progress","client":"10.0.0.7:3456","sent":4,"size":9})"));
    ASSERT_TRUE(output.Transfer("10.0.0.7"));
    EXPECT_EQ(output.Transfer("10.0.0.7")->sent, 0u); // the progress line has not ended yet
    EXPECT_FALSE(output.Read("\n"
                             R"({"event":"error","client":"10.0.0.8:1","sent":1,"size":9})"
                             "\n"));
    EXPECT_EQ(output.Transfer("10.0.0.7")->sent, 4u);
    EXPECT_TRUE(output.Transfer("10.0.0.8")->failed);
    EXPECT_FALSE(output.Transfer("10.0.0.9"));
    EXPECT_FALSE(output.Transfer("10.0.0.7:3456"));

    output.Clear();
    EXPECT_FALSE(output.Transfer("10.0.0.7"));
}

} // namespace
} // namespace cpe
