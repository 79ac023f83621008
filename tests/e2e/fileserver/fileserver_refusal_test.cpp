// What cpe-fileserver refuses, and how it ends: traversal forms, write requests, malformed
// datagrams on both kinds of port, and the exit codes of its start-up faults.
#include "FileServerFixture.h"

#include <fstream>
#include <sys/stat.h>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// The TFTP standard numbers the request opcodes RRQ 1 and WRQ 2, and the ERROR packet 5.
constexpr std::uint16_t kRrq = 1, kWrq = 2, kError = 5;
// These are TFTP error codes: 1 is file not found, 2 access violation, 4 illegal operation and 5
// unknown transfer ID.
constexpr std::uint16_t kAccessViolation = 2, kFileNotFound = 1, kIllegalOperation = 4, kUnknownTid = 5;

// A name that resolves outside the served folder, or to something that is not a regular file, must
// end with access violation. Only a name that is truly absent gets file-not-found.
TEST_F(FileServerTest, EveryWayOutOfTheFolderIsRefused) {
    // The target lies in root_, one level above served_, so a successful fetch of it would prove
    // an escape from the folder.
    std::ofstream(root_ / "secret.txt") << "outside";
    Write("inside.bin", Pattern(100));
    std::filesystem::create_directories(served_ / "sub");
    std::filesystem::create_symlink(root_ / "secret.txt", served_ / "link-out");
    // This link is relative. From served_/sub, two levels up reaches root_, so the escape only
    // shows once the link is resolved.
    std::filesystem::create_symlink("../../secret.txt", served_ / "sub" / "rel-out");
    // This link stays a symlink to a device, so refusing it shows the server checks the file type
    // and not only the path.
    std::filesystem::create_symlink("/dev/zero", served_ / "link-dev");
    std::filesystem::create_symlink("inside.bin", served_ / "link-in");
    // A FIFO inside the folder is expected to be refused like the device, since it is not a
    // regular file.
    ASSERT_EQ(mkfifo((served_ / "fifo").c_str(), 0600), 0);

    struct Case {
        std::string name;
        std::uint16_t code;
    };
    const std::vector<Case> cases = {
        {"../secret.txt", kAccessViolation},
        {"sub/../../secret.txt", kAccessViolation},
        {"..", kAccessViolation},
        {(root_ / "secret.txt").string(), kAccessViolation},
        {"/etc/passwd", kAccessViolation},
        {"link-out", kAccessViolation},
        {"sub/rel-out", kAccessViolation},
        {"link-dev", kAccessViolation},
        {"fifo", kAccessViolation},
        {"sub", kAccessViolation},
        {std::string(300, 'a'), kAccessViolation},
        {"bad\nname", kAccessViolation},
        {"missing.bin", kFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client per case gives each request its own source port, so one refused transfer
        // cannot affect the next.
        TftpTestClient client(kPort);
        // Three seconds of silence bound each case. A server that hangs on a name fails the case
        // with the reason in dl.why.
        const auto dl = client.Fetch(c.name, "octet", {}, 3s);
        EXPECT_FALSE(dl.ok);
        EXPECT_EQ(dl.errorCode, c.code) << dl.why;
    }
    const std::string log = server_.StderrText();
    // The log names the requested file and the peer, and it states the error code of the refusal.
    EXPECT_NE(log.find("../secret.txt from 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("refused: error 2"), std::string::npos) << log;

    // The refusals are about where a name leads, not about links as such. A link that resolves
    // inside the folder is served as its target.
    TftpTestClient client(kPort);
    const auto inside = client.Fetch("link-in");
    ASSERT_TRUE(inside.ok) << "a symlink that stays inside is served: " << inside.why;
    EXPECT_EQ(inside.data, Pattern(100));
}

// A WRQ gets access violation and changes nothing on disk, whether or not a file of that name
// already exists.
TEST_F(FileServerTest, WriteRequestsAreRefusedAndNothingIsWritten) {
    for (const std::string name : {"new.bin", "fw.bin"}) {
        if (name == "fw.bin") {
            // The second round targets a file that exists, so any overwrite would show in its
            // size.
            Write(name, Pattern(10));
        }
        TftpTestClient client(kPort);
        // The WRQ is sent raw, since Fetch only reads. The tsize option makes it a request that
        // carries options.
        client.SendTo(RequestPacket(kWrq, name, "octet", {{"tsize", "10"}}), kPort);
        const auto answer = client.Receive(3s);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->opcode(), kError);
        EXPECT_EQ(answer->field(), kAccessViolation);
    }
    EXPECT_FALSE(std::filesystem::exists(served_ / "new.bin"));
    // The file still holds 10 bytes, so it was neither truncated nor replaced.
    EXPECT_EQ(std::filesystem::file_size(served_ / "fw.bin"), 10u);
    EXPECT_NE(server_.StderrText().find("Write requests are refused"), std::string::npos);
}

// Each malformed datagram on the request port gets ERROR 4. The server still serves afterwards and
// never answers an ERROR.
TEST_F(FileServerTest, MalformedRequestsGetIllegalOperation) {
    auto rrq = [](const std::string& file, const std::string& mode) {
        return RequestPacket(kRrq, file, mode);
    };
    // The name "f" is terminated, but no mode string follows it.
    Bytes noMode = {0, 1, 'f', 0};
    // This packet has an opcode and a name with no closing NUL at all.
    Bytes noTerminator = {0, 1, 'f', 'w'};
    Bytes optionWithoutValue = rrq("fw.bin", "octet");
    // This appends an option name with its NUL, then a value byte that has no terminating NUL.
    optionWithoutValue.insert(optionWithoutValue.end(), {'b', 'l', 'k', 's', 'i', 'z', 'e', 0, '5'});
    Bytes longRequest = rrq("fw.bin", "octet");
    // Eighty "optN" / "1" option pairs push the request past the 512-byte limit that is checked
    // below.
    for (int i = 0; i < 80; ++i) {
        const std::string pad = "opt" + std::to_string(i);
        longRequest.insert(longRequest.end(), pad.begin(), pad.end());
        longRequest.insert(longRequest.end(), {0, '1', 0});
    }
    ASSERT_GT(longRequest.size(), 512u);
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"one byte", {0}},
        {"unknown opcode", {0, 9, 'x', 0}},
        {"DATA on the request port", {0, 3, 0, 1, 'x'}},
        {"ACK on the request port", {0, 4, 0, 1}},
        {"name not terminated", noTerminator},
        {"mode missing", noMode},
        {"empty name", rrq("", "octet")},
        {"mail mode", rrq("fw.bin", "mail")},
        {"unknown mode", rrq("fw.bin", "binary")},
        {"option without value", optionWithoutValue},
        {"longer than 512 bytes", longRequest},
    };
    // The file exists, so a refusal can only come from the packet's form and not from a missing
    // file.
    Write("fw.bin", Pattern(600));
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TftpTestClient client(kPort);
        client.SendTo(bytes, kPort);
        const auto answer = client.Receive(3s);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->opcode(), kError);
        EXPECT_EQ(answer->field(), kIllegalOperation) << answer->text();
    }
    TftpTestClient quiet(kPort);
    // This ERROR packet has opcode 5 and code 0. By TFTP rules an ERROR is never answered, so 300
    // ms of silence is expected.
    quiet.SendTo({0, 5, 0, 0, 'x', 0}, kPort);
    EXPECT_FALSE(quiet.Receive(300ms)) << "an ERROR packet is never answered";

    // This checks that the earlier malformed packets did not stop the request port.
    TftpTestClient client(kPort);
    const auto dl = client.Fetch("fw.bin");
    ASSERT_TRUE(dl.ok) << "the server still serves: " << dl.why;
}

// Each transfer runs on its own port. A datagram there from another source port gets unknown-TID
// and leaves the transfer alone, while nonsense from the real client ends it.
TEST_F(FileServerTest, TheTransferPortAnswersStrangersAndEndsOnNonsense) {
    Write("fw.bin", Pattern(2000));
    TftpTestClient client(kPort);
    client.SendTo(RequestPacket(kRrq, "fw.bin", "octet"), kPort);
    const auto first = client.Receive(3s);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->opcode(), 3);
    // The first DATA comes from the transfer's port, which is read from the sender address of the
    // datagram.
    const std::uint16_t transferPort = ntohs(first->from.sin_port);
    EXPECT_NE(transferPort, kPort) << "each transfer has its own port";

    // This second client has its own socket and so a different source port, which is what makes it
    // a stranger to the transfer.
    TftpTestClient stranger(kPort);
    stranger.SendTo(AckPacket(1), transferPort);
    const auto refused = stranger.Receive(3s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->opcode(), kError);
    EXPECT_EQ(refused->field(), kUnknownTid);

    client.SendTo(AckPacket(1), transferPort);
    const auto second = client.Receive(3s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->opcode(), 3) << "the stranger did not disturb the transfer";
    EXPECT_EQ(second->field(), 2);

    // This ACK is only two bytes long and carries no block number.
    client.SendTo({0, 4}, transferPort);
    const auto ended = client.Receive(3s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->opcode(), kError);
    EXPECT_EQ(ended->field(), kIllegalOperation);
    // The server reports the ended transfer as an "error" event.
    ASSERT_TRUE(WaitForEvent([](const nlohmann::json& e) { return e["event"] == "error"; }));
    // Only block 1, which is 512 bytes at the default block size, counts as sent, because block 2
    // was never acknowledged.
    EXPECT_EQ(events_.back()["sent"], 512) << "block 1 was acknowledged";
}

// Stopping the server mid-transfer exits with 0 and sends the client an ERROR instead of leaving
// it waiting.
TEST_F(FileServerTest, TerminationEndsRunningTransfersAndExitsZero) {
    Write("fw.bin", Pattern(4000));
    TftpTestClient client(kPort);
    client.SendTo(RequestPacket(kRrq, "fw.bin", "octet"), kPort);
    // Only the first DATA block is read and it is never acknowledged, so the transfer is still
    // running when the stop comes.
    ASSERT_TRUE(client.Receive(3s));
    EXPECT_EQ(server_.Stop(), 0);
    const auto bye = client.Receive(3s);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->opcode(), kError);
}

// Start-up faults end the program at once with a code of their own and one line naming the cause.
class FileServerStartTest : public ::testing::Test {
protected:
    // This builds argv for RunToEnd: the server's path followed by the given arguments.
    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> argv{FileServerPath()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
};

// The expected exit codes are 2 for unusable arguments or configuration, 3 when the socket cannot
// be bound, and 4 when a privileged port needs a capability the process lacks. Each comes with a
// hint on stderr.
TEST_F(FileServerStartTest, ExitCodesNameTheFix) {
    const std::string tmp = std::filesystem::temp_directory_path().string();
    // setpriv drops the capability to bind ports below 1024, so port 69 must fail with exit 4 and
    // a setcap hint.
    const auto privileged = RunToEnd({"setpriv", "--bounding-set=-net_bind_service", "--inh-caps=-all",
                                      FileServerPath(), "--directory", tmp, "--port", "69"},
                                     10s);
    EXPECT_EQ(privileged.status, 4);
    EXPECT_NE(privileged.err.find("setcap cap_net_bind_service=+ep"), std::string::npos) << privileged.err;

    // A folder that does not exist must be named in the error message.
    const auto noFolder = RunToEnd(Args({"--directory", tmp + "/cpe-no-such-folder", "--port", "6970"}), 10s);
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.err.find("cpe-no-such-folder"), std::string::npos) << noFolder.err;

    // The FileServer.ini shipped beside the program names no folder until the console writes one.
    const auto unset = RunToEnd(Args({"--port", "6970"}), 10s);
    // Without --directory, the message names the ini file that should supply the folder.
    EXPECT_EQ(unset.status, 2);
    EXPECT_NE(unset.err.find("service/FileServer.ini"), std::string::npos) << unset.err;

    // 70000 exceeds the 16-bit port range and "10.0.0" is an incomplete IPv4 address, so both
    // count as argument errors with exit 2.
    const auto badPort = RunToEnd(Args({"--directory", tmp, "--port", "70000"}), 10s);
    EXPECT_EQ(badPort.status, 2) << badPort.err;
    const auto badAddress = RunToEnd(Args({"--directory", tmp, "--address", "10.0.0"}), 10s);
    EXPECT_EQ(badAddress.status, 2) << badAddress.err;
    // The test expects this well-formed address not to be bindable here, which gives the same exit
    // 3 as a busy port.
    const auto foreignAddress =
        RunToEnd(Args({"--directory", tmp, "--address", "192.0.2.1", "--port", "6970"}), 10s);
    EXPECT_EQ(foreignAddress.status, 3) << foreignAddress.err;

    // A first server holds port 6971 while a second one asks for the same port.
    SimProcess first(FileServerPath());
    std::string why;
    ASSERT_TRUE(first.Start({"--directory", tmp, "--port", "6971"}, 10s, why)) << why;
    const auto inUse = RunToEnd(Args({"--directory", tmp, "--port", "6971"}), 10s);
    EXPECT_EQ(inUse.status, 3);
    EXPECT_NE(inUse.err.find("in use"), std::string::npos) << inUse.err;
}

// The ini file alone sets folder, port and address. CRLF line ends, a ';' comment line, a [server]
// section and keys in mixed case are all accepted.
TEST_F(FileServerStartTest, TheConfigurationFileSetsFolderPortAndAddress) {
    const auto dir = std::filesystem::temp_directory_path() / "cpe-fs-config";
    std::filesystem::create_directories(dir / "files");
    {
        std::ofstream(dir / "files" / "fw.bin") << "firmware";
        std::ofstream ini(dir / "FileServer.ini");
        ini << "; written by the console\r\n[server]\r\ndirectory=" << (dir / "files").string()
            << "\r\nPort=6972\r\nAddress=127.0.0.1\r\n";
    }
    // Only --config is given, so port 6972 must come from the file.
    SimProcess server(FileServerPath());
    std::string why;
    ASSERT_TRUE(server.Start({"--config", (dir / "FileServer.ini").string()}, 10s, why)) << why;
    TftpTestClient client(6972);
    const auto dl = client.Fetch("fw.bin");
    ASSERT_TRUE(dl.ok) << dl.why;
    EXPECT_EQ(std::string(dl.data.begin(), dl.data.end()), "firmware");
    server.Stop();

    // A --config path that does not exist is a start-up fault with exit 2.
    const auto missing = RunToEnd({FileServerPath(), "--config", (dir / "none.ini").string()}, 10s);
    EXPECT_EQ(missing.status, 2);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace cpe::e2e
