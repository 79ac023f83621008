// Confinement of requested names, block cutting (octet and netascii) and the settings, on files
// in a temporary folder.
#include "BlockSource.h"
#include "request_name.h"
#include "server_config.h"
#include "unit/lang/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace cpe::fileserver {
namespace {

using test::TempDir;

// Fixture that builds a temporary tree: a served folder holding regular files, a sub-folder,
// symlinks, and a FIFO, with a "secret" file next to the folder. root_ holds the served folder
// open as the directory handle that OpenBeneath resolves names against.
class ServedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("served/fw.bin", "firmware");
        dir_.Write("served/sub/deep.bin", "deep");
        dir_.Write("secret", "outside");
        // "abs-out" reaches the secret through an absolute path, "rel-out" climbs one level, "in"
        // stays inside, and "dev" points at a device. "loop" names itself, so resolving it cycles
        // until the kernel reports ELOOP.
        std::filesystem::create_symlink(dir_.path() / "secret", served() / "abs-out");
        std::filesystem::create_symlink("../secret", served() / "rel-out");
        std::filesystem::create_symlink("sub/deep.bin", served() / "in");
        std::filesystem::create_symlink("/dev/null", served() / "dev");
        std::filesystem::create_symlink("loop", served() / "loop");
        ASSERT_EQ(mkfifo((served() / "fifo").c_str(), 0600), 0);
        // O_PATH opens the folder only as an anchor for lookups, without read rights. O_DIRECTORY
        // makes the open fail if "served" were not a folder, and the assertion then stops the
        // test.
        root_.Reset(open(served().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(root_.valid());
    }
    std::filesystem::path served() const { return dir_.path() / "served"; }

    TempDir dir_;
    UniqueFd root_;
};

// Each case pairs a name with whether CheckRequestName accepts it. ".." is refused only as a whole
// path component, which is why "a..b" and "..." pass. Leading slashes, control characters (tab,
// DEL) and names over 255 bytes are refused.
TEST(RequestNameTest, LexicalRules) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"fw.bin", true},
        {"sub/fw.bin", true},
        {"a..b", true},
        {"...", true},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"/fw.bin", false},
        {"//fw.bin", false},
        {"a\tb", false},
        {"a\x7f", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    // Every refusal must carry kAccessViolation, whichever rule caused it.
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(name);
        const auto refusal = CheckRequestName(name);
        EXPECT_EQ(!refusal.has_value(), ok);
        if (refusal) {
            EXPECT_EQ(refusal->code, ErrorCode::kAccessViolation);
        }
    }
}

// Each name is opened through OpenBeneath against root_. An empty code means the open must succeed
// and report the file's byte count, 8 for "firmware" and 4 for "deep". Otherwise it must be
// refused with that code and return no descriptor.
TEST_F(ServedFolder, OnlyRegularFilesInsideOpen) {
    struct Case {
        std::string name;
        std::optional<ErrorCode> code; // nothing: opens
        std::uint64_t size = 0;
    };
    // A missing component, or a path through a regular file such as "fw.bin/x", gives
    // kFileNotFound. Anything that exists but is not a regular file inside the folder gives
    // kAccessViolation: escaping links, the device link, the loop, the FIFO, the sub-folder, or an
    // absolute path. "in" resolves to sub/deep.bin, so its size is 4.
    const std::vector<Case> cases = {
        {"fw.bin", {}, 8},
        {"sub/deep.bin", {}, 4},
        {"in", {}, 4},
        {"./fw.bin", {}, 8},
        {"missing", ErrorCode::kFileNotFound},
        {"sub/missing/x", ErrorCode::kFileNotFound},
        {"fw.bin/x", ErrorCode::kFileNotFound},
        {"abs-out", ErrorCode::kAccessViolation},
        {"rel-out", ErrorCode::kAccessViolation},
        {"dev", ErrorCode::kAccessViolation},
        {"loop", ErrorCode::kAccessViolation},
        {"fifo", ErrorCode::kAccessViolation},
        {"sub", ErrorCode::kAccessViolation},
        {"../secret", ErrorCode::kAccessViolation},
        {(dir_.path() / "secret").string(), ErrorCode::kAccessViolation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedFile f = OpenBeneath(root_.get(), c.name);
        if (c.code) {
            ASSERT_TRUE(f.refusal);
            EXPECT_EQ(f.refusal->code, *c.code) << f.refusal->message;
            EXPECT_FALSE(f.fd.valid());
        } else {
            // The streamed message is evaluated only when the assertion fails, which is exactly
            // when refusal holds a value, so the dereference has something to read.
            ASSERT_FALSE(f.refusal) << f.refusal->message;
            EXPECT_TRUE(f.fd.valid());
            EXPECT_EQ(f.size, c.size);
        }
    }
}

// A character device created directly inside the served folder must be refused like the FIFO, even
// though no link leaves the folder.
TEST_F(ServedFolder, DeviceNodeInsideIsNotOpened) {
    // Creating a device node needs privilege; without it this case has nothing to check.
    if (mknod((served() / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot create a device node here";
    }
    const OpenedFile f = OpenBeneath(root_.get(), "null");
    ASSERT_TRUE(f.refusal);
    EXPECT_EQ(f.refusal->code, ErrorCode::kAccessViolation);
}

// Writes the content to a fresh file and pulls blocks of `block` bytes from a BlockSource until a
// short block, an empty one included, ends the transfer. The blocks are returned joined, each
// followed by '|'; e.g. "123456789" with block 8 gives "12345678|9|". If Next fails, the text
// gathered so far is returned, `why` holds the reason, and the Taken check is skipped. The
// 1000-round cap stops a source that never yields a short block.
std::string Blocks(const std::string& content, TransferMode mode, std::size_t block, std::string& why) {
    TempDir dir;
    dir.Write("f", content);
    UniqueFd fd(open((dir.path() / "f").c_str(), O_RDONLY | O_CLOEXEC));
    BlockSource source(fd.get(), content.size(), mode);
    std::string out;
    std::vector<std::uint8_t> buf(block);
    for (int i = 0; i < 1000; ++i) {
        const auto n = source.Next(buf.data(), block, why);
        if (!n) {
            return out;
        }
        out.append(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*n));
        out += '|';
        if (*n < block) {
            break;
        }
    }
    // Taken counts bytes read from the file, not bytes produced. A netascii file "123456\n" of 7
    // bytes yields 8 bytes, yet Taken must still be 7.
    EXPECT_EQ(source.Taken(), content.size());
    return out;
}

// A transfer ends with a block shorter than the block size. An empty file therefore sends one
// empty block, and an 8-byte file needs a trailing empty block after its full one.
TEST(BlockSourceTest, BlocksEndWithAShortOne) {
    std::string why;
    EXPECT_EQ(Blocks("", TransferMode::kOctet, 8, why), "|");
    EXPECT_EQ(Blocks("12345678", TransferMode::kOctet, 8, why), "12345678||");
    EXPECT_EQ(Blocks("123456789", TransferMode::kOctet, 8, why), "12345678|9|");
}

TEST(BlockSourceTest, NetasciiPairsStraddleBlocks) {
    using namespace std::string_literals;
    std::string why;
    // 7 plain bytes then LF: CR ends block 1, LF opens block 2.
    EXPECT_EQ(Blocks("1234567\nab", TransferMode::kNetascii, 8, why), "1234567\r|\nab|");
    // A CR followed by 'a' becomes CR NUL; the CR fills block 1 and the NUL opens block 2.
    EXPECT_EQ(Blocks("1234567\rab", TransferMode::kNetascii, 8, why), "1234567\r|\0ab|"s);
    // The 6 bytes plus CR LF make exactly 8 bytes, a full block, so an empty block must follow.
    EXPECT_EQ(Blocks("123456\n", TransferMode::kNetascii, 8, why), "123456\r\n||");
    // Each CR becomes CR NUL and each LF becomes CR LF, so 4 file bytes fill one 8-byte block,
    // followed by an empty block.
    EXPECT_EQ(Blocks("\r\n\r\n", TransferMode::kNetascii, 8, why), "\r\0\r\n\r\0\r\n||"s);
}

// The announced size is 204800 bytes, exactly 50 blocks of 4096. After the first block the file is
// cut to 10 bytes, and the remaining 49 calls would complete the announced size if nothing failed.
// The failure is therefore required somewhere within them, since data read before the truncation
// may still be delivered first. The reason must mention "shrank".
TEST(BlockSourceTest, AFileThatShrinksEndsTheTransfer) {
    constexpr std::size_t kSize = 200 * 1024; // several read chunks
    TempDir dir;
    dir.Write("f", std::string(kSize, 'x'));
    UniqueFd fd(open((dir.path() / "f").c_str(), O_RDONLY | O_CLOEXEC));
    BlockSource source(fd.get(), kSize, TransferMode::kOctet);
    std::vector<std::uint8_t> buf(4096);
    std::string why;
    ASSERT_TRUE(source.Next(buf.data(), buf.size(), why));
    ASSERT_EQ(truncate((dir.path() / "f").c_str(), 10), 0);
    bool failed = false;
    for (std::size_t i = 1; i < kSize / buf.size() && !failed; ++i) {
        failed = !source.Next(buf.data(), buf.size(), why);
    }
    EXPECT_TRUE(failed) << "the announced size can no longer be sent";
    EXPECT_NE(why.find("shrank"), std::string::npos) << why;
}

// The file uses CRLF line ends, mixed-case keys and spaces around a value. Values must come out
// trimmed, with the inner space of "/srv/fw folder" kept. A command line with every field set must
// then win over the file.
TEST(ServerConfigTest, FileValuesAndCommandLineOverrides) {
    TempDir dir;
    const auto ini = dir.Write("FileServer.ini", "[Server]\r\nDIRECTORY = /srv/fw folder \r\nport=1069\r\n"
                                                 "Address=127.0.0.1\r\n");
    ServerSettings s;
    std::string why;
    // An empty CommandLine reads the file passed as the second argument, the default path.
    ASSERT_TRUE(ResolveSettings({}, ini, s, why)) << why;
    EXPECT_EQ(s.directory, "/srv/fw folder");
    EXPECT_EQ(s.port, 1069);
    EXPECT_EQ(s.address, "127.0.0.1");

    // cli.config names the real file, so the default path "/nowhere.ini" is not used and its
    // absence does no harm. The directory, port and address then come from the options.
    CommandLine cli;
    cli.config = ini;
    cli.directory = "/tmp";
    cli.port = 6969;
    cli.address = "0.0.0.0";
    ASSERT_TRUE(ResolveSettings(cli, "/nowhere.ini", s, why)) << why;
    EXPECT_EQ(s.directory, "/tmp");
    EXPECT_EQ(s.port, 6969);
    EXPECT_EQ(s.address, "0.0.0.0");
}

TEST(ServerConfigTest, DefaultsAndFaults) {
    TempDir dir;
    ServerSettings s;
    std::string why;
    const auto plain = dir.Write("plain.ini", "[SERVER]\nDirectory=/srv\n");
    ASSERT_TRUE(ResolveSettings({}, plain, s, why));
    EXPECT_EQ(s.port, kDefaultPort);
    EXPECT_EQ(s.address, "0.0.0.0");

    struct Case {
        const char* what;
        std::string ini;
        CommandLine cli;
    };
    // One command line names a config file that does not exist. The other two have a valid
    // directory but a port of 0, or an address that is a host name rather than a dotted address.
    CommandLine missingFile;
    missingFile.config = dir.path() / "none.ini";
    CommandLine badPort;
    badPort.directory = "/srv";
    badPort.port = 0;
    CommandLine badAddress;
    badAddress.directory = "/srv";
    badAddress.address = "localhost";
    const std::vector<Case> cases = {
        {"empty directory", "[SERVER]\nDirectory=\n", {}},
        {"no section", "Directory=/srv\n", {}},
        {"port text", "[SERVER]\nDirectory=/srv\nPort=tftp\n", {}},
        {"port zero", "[SERVER]\nDirectory=/srv\nPort=0\n", {}},
        {"port too big", "[SERVER]\nDirectory=/srv\nPort=65536\n", {}},
        {"address", "[SERVER]\nDirectory=/srv\nAddress=1.2.3\n", {}},
        {"missing named file", "", missingFile},
        {"option port", "", badPort},
        {"option address", "", badAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // case.ini is rewritten for each case and passed as the default path; for missingFile the
        // named file wins instead. `why` is cleared so that a reason left by an earlier call
        // cannot satisfy the non-empty check.
        const auto ini = dir.Write("case.ini", c.ini);
        why.clear();
        EXPECT_FALSE(ResolveSettings(c.cli, ini, s, why));
        EXPECT_FALSE(why.empty());
    }
    // An option replaces a broken file value instead of failing on it.
    CommandLine fix;
    fix.port = 1069;
    const auto broken = dir.Write("broken.ini", "[SERVER]\nDirectory=/srv\nPort=tftp\n");
    // This file alone fails like the "port text" case above; with fix.port set, the same file must
    // be accepted.
    EXPECT_TRUE(ResolveSettings(fix, broken, s, why)) << why;
}

} // namespace
} // namespace cpe::fileserver
