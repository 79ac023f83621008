// The request parser, the reply parser, the packet builders and the option negotiation, on
// datagrams written byte by byte from the packet layouts of the TFTP RFCs.
#include "tftp_options.h"
#include "tftp_packet.h"

#include <gtest/gtest.h>

namespace cpe::fileserver {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Narrows each int to uint8_t, so a datagram can be spelled with character literals and numbers
// mixed.
Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return out;
}

// "text" without its terminating zero, appended to `out`.
Bytes Cat(Bytes out, std::string_view text) {
    // `out` is taken by value and returned, so callers write d = Cat(d, ...); the zero terminators
    // are pushed separately.
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST(TftpRequestTest, ReadRequestFieldsAndOptions) {
    // 00 01 "fw.bin" 00 "OCTET" 00 "BlkSize" 00 "1468" 00 "tsize" 00 "0" 00 "blksize" 00 "8" 00
    Bytes d = B({0, 1});
    d = Cat(d, "fw.bin");
    d.push_back(0);
    d = Cat(d, "OCTET");
    d.push_back(0);
    d = Cat(d, "BlkSize");
    d.push_back(0);
    d = Cat(d, "1468");
    d.push_back(0);
    d = Cat(d, "tsize");
    d.push_back(0);
    d = Cat(d, "0");
    d.push_back(0);
    d = Cat(d, "blksize");
    d.push_back(0);
    d = Cat(d, "8");
    d.push_back(0);
    // Mode and option names are matched without regard to case: "OCTET" gives kOctet, and
    // "BlkSize" is stored as "blksize". That is why the later "blksize" counts as a duplicate and
    // is dropped.
    const RequestParse r = ParseRequest(d);
    ASSERT_EQ(r.kind, RequestParse::Kind::kRead);
    EXPECT_EQ(r.request.file, "fw.bin");
    EXPECT_EQ(r.request.mode, TransferMode::kOctet);
    ASSERT_EQ(r.request.options.size(), 2u) << "the first of duplicate options counts";
    EXPECT_EQ(r.request.options[0].name, "blksize");
    EXPECT_EQ(r.request.options[0].value, "1468");
    EXPECT_EQ(r.request.options[1].name, "tsize");
}

// Zero bytes after the mode must neither refuse the request nor produce empty options.
TEST(TftpRequestTest, NetasciiAndTrailingZeroPaddingAreAccepted) {
    Bytes d = Cat(B({0, 1}), "a");
    d.push_back(0);
    d = Cat(d, "NetAscii");
    d.insert(d.end(), {0, 0, 0, 0});
    const RequestParse r = ParseRequest(d);
    ASSERT_EQ(r.kind, RequestParse::Kind::kRead);
    EXPECT_EQ(r.request.mode, TransferMode::kNetascii);
    EXPECT_TRUE(r.request.options.empty());
}

// Every malformed datagram must be refused rather than ignored, with a code and a non-empty
// message. Only the write request gets kAccessViolation; every other case expects
// kIllegalOperation.
TEST(TftpRequestTest, RefusalsCarryTheirErrorCode) {
    struct Case {
        const char* what;
        Bytes datagram;
        ErrorCode code;
    };
    // A read opcode followed by 511 'a' bytes with no terminator, 513 bytes in all.
    Bytes over(513, 'a');
    over[0] = 0;
    over[1] = 1;
    const std::vector<Case> cases = {
        {"empty", {}, ErrorCode::kIllegalOperation},
        {"one byte", B({0}), ErrorCode::kIllegalOperation},
        {"write request", B({0, 2, 'f', 0, 'o', 'c', 't', 'e', 't', 0}), ErrorCode::kAccessViolation},
        {"data", B({0, 3, 0, 1}), ErrorCode::kIllegalOperation},
        {"ack", B({0, 4, 0, 0}), ErrorCode::kIllegalOperation},
        {"oack", B({0, 6}), ErrorCode::kIllegalOperation},
        {"opcode 0", B({0, 0, 'f', 0}), ErrorCode::kIllegalOperation},
        {"opcode 0x0101", B({1, 1, 'f', 0, 'o', 'c', 't', 'e', 't', 0}), ErrorCode::kIllegalOperation},
        {"name unterminated", B({0, 1, 'f', 'w'}), ErrorCode::kIllegalOperation},
        {"empty name", B({0, 1, 0, 'o', 'c', 't', 'e', 't', 0}), ErrorCode::kIllegalOperation},
        {"mode missing", B({0, 1, 'f', 0}), ErrorCode::kIllegalOperation},
        {"mode unterminated", B({0, 1, 'f', 0, 'o', 'c'}), ErrorCode::kIllegalOperation},
        {"mail", B({0, 1, 'f', 0, 'm', 'a', 'i', 'l', 0}), ErrorCode::kIllegalOperation},
        {"unknown mode", B({0, 1, 'f', 0, 'b', 'i', 'n', 0}), ErrorCode::kIllegalOperation},
        {"option without value", B({0, 1, 'f', 0, 'o', 'c', 't', 'e', 't', 0, 't', 's', 'i', 'z', 'e', 0}),
         ErrorCode::kIllegalOperation},
        {"value unterminated", B({0, 1, 'f', 0, 'o', 'c', 't', 'e', 't', 0, 't', 's', 'i', 'z', 'e', 0, '0'}),
         ErrorCode::kIllegalOperation},
        {"513 bytes", over, ErrorCode::kIllegalOperation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RequestParse r = ParseRequest(c.datagram);
        ASSERT_EQ(r.kind, RequestParse::Kind::kRefuse);
        EXPECT_EQ(r.refusal.code, c.code);
        EXPECT_FALSE(r.refusal.message.empty());
    }
}

// An ERROR datagram (opcode 5) arriving as a request yields kIgnore with a reason, so no packet is
// sent back for it.
TEST(TftpRequestTest, ErrorPacketsAreIgnoredNotAnswered) {
    const RequestParse r = ParseRequest(B({0, 5, 0, 1, 'x', 0}));
    EXPECT_EQ(r.kind, RequestParse::Kind::kIgnore);
    EXPECT_FALSE(r.why.empty());
}

// Forty options "o0"=1 to "o39"=1 follow the mode. The request must still parse, keeping only
// kMaxOptions of them instead of refusing.
TEST(TftpRequestTest, OptionCountIsBounded) {
    Bytes d = B({0, 1, 'f', 0, 'o', 'c', 't', 'e', 't', 0});
    for (int i = 0; i < 40; ++i) {
        d = Cat(d, "o" + std::to_string(i));
        d.insert(d.end(), {0, '1', 0});
    }
    const RequestParse r = ParseRequest(d);
    ASSERT_EQ(r.kind, RequestParse::Kind::kRead);
    EXPECT_EQ(r.request.options.size(), kMaxOptions);
}

// The block number is big-endian, so 0xff 0xfe gives 65534. An error message missing its
// terminator is taken to the end of the datagram. A 3-byte ACK, a DATA packet, a read request and
// an empty datagram are all kMalformed.
TEST(TftpReplyTest, AckErrorAndNonsense) {
    Reply ack = ParseReply(B({0, 4, 0xff, 0xfe}));
    EXPECT_EQ(ack.kind, Reply::Kind::kAck);
    EXPECT_EQ(ack.block, 65534);
    Reply err = ParseReply(B({0, 5, 0, 8, 'n', 'o', 0}));
    EXPECT_EQ(err.kind, Reply::Kind::kError);
    EXPECT_EQ(err.errorCode, 8);
    EXPECT_EQ(err.message, "no");
    Reply unterminated = ParseReply(B({0, 5, 0, 0, 'x', 'y'}));
    EXPECT_EQ(unterminated.message, "xy");
    for (const Bytes& bad : {B({}), B({0, 4, 0}), B({0, 3, 0, 1, 'x'}), B({0, 1, 'f', 0})}) {
        EXPECT_EQ(ParseReply(bad).kind, Reply::Kind::kMalformed);
    }
}

// The error packet is opcode 5, code 1 for kFileNotFound, then the text and a zero. The OACK
// literal is split after each "\0" so that the next digit is not read into an octal escape;
// "\01468" would start with the escape \01. The explicit lengths keep the embedded NULs in the
// string_view.
TEST(TftpBuildTest, PacketsAsTheLayoutsSay) {
    EXPECT_EQ(BuildError(ErrorCode::kFileNotFound, "File not found"),
              Cat(B({0, 5, 0, 1}), std::string_view("File not found\0", 15)));
    EXPECT_EQ(BuildOack({{"blksize", "1468"}, {"tsize", "9"}}),
              Cat(B({0, 6}), std::string_view("blksize\0"
                                              "1468\0tsize\0"
                                              "9\0",
                                              21)));
    std::uint8_t data[4] = {};
    // Opcode 3 followed by the block number big-endian, 0x1234 giving bytes 0x12 0x34.
    PutDataHeader(data, 0x1234);
    EXPECT_EQ(Bytes(data, data + 4), B({0, 3, 0x12, 0x34}));
}

// Each row negotiates the asked options for a 123456-byte file and expects either kOptionRefused
// or the resulting block size, timeout and acknowledged list. When not asked, the block is 512 and
// the timeout 0. tsize "0" is answered with the real size, except in netascii mode, where tsize is
// not acknowledged. A blksize above 65464 is lowered to 65464 and acknowledged at that value, but
// "9999999999" (ten digits) is refused while nine nines are lowered. Block sizes below 8, empty or
// non-digit values, and timeouts outside 1 to 255 are refused. Unknown options are left out of the
// reply.
TEST(TftpOptionsTest, NegotiationTable) {
    struct Case {
        std::vector<TftpOption> asked;
        TransferMode mode;
        std::size_t block;
        int timeout;
        std::vector<std::pair<std::string, std::string>> acked;
        bool refused;
    };
    const auto octet = TransferMode::kOctet;
    const std::vector<Case> cases = {
        {{}, octet, 512, 0, {}, false},
        {{{"blksize", "1468"}, {"tsize", "0"}, {"timeout", "3"}},
         octet,
         1468,
         3,
         {{"blksize", "1468"}, {"tsize", "123456"}, {"timeout", "3"}},
         false},
        {{{"blksize", "8"}}, octet, 8, 0, {{"blksize", "8"}}, false},
        {{{"blksize", "65464"}}, octet, 65464, 0, {{"blksize", "65464"}}, false},
        {{{"blksize", "65465"}}, octet, 65464, 0, {{"blksize", "65464"}}, false},
        {{{"blksize", "999999999"}}, octet, 65464, 0, {{"blksize", "65464"}}, false},
        {{{"tsize", "0"}}, TransferMode::kNetascii, 512, 0, {}, false},
        {{{"timeout", "255"}, {"unknown", "x"}}, octet, 512, 255, {{"timeout", "255"}}, false},
        {{{"blksize", "7"}}, octet, 0, 0, {}, true},
        {{{"blksize", ""}}, octet, 0, 0, {}, true},
        {{{"blksize", "1e3"}}, octet, 0, 0, {}, true},
        {{{"blksize", " 512"}}, octet, 0, 0, {}, true},
        {{{"blksize", "9999999999"}}, octet, 0, 0, {}, true},
        {{{"timeout", "0"}}, octet, 0, 0, {}, true},
        {{{"timeout", "256"}}, octet, 0, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.empty() ? "none" : c.asked[0].name + "=" + c.asked[0].value);
        const Negotiation n = NegotiateOptions(c.asked, c.mode, 123456);
        ASSERT_EQ(n.refusal.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(n.refusal->code, ErrorCode::kOptionRefused);
            continue;
        }
        EXPECT_EQ(n.options.blockSize, c.block);
        EXPECT_EQ(n.options.timeoutSeconds, c.timeout);
        std::vector<std::pair<std::string, std::string>> acked;
        for (const auto& o : n.acknowledged) {
            acked.emplace_back(o.name, o.value);
        }
        EXPECT_EQ(acked, c.acked);
    }
}

TEST(TftpOptionsTest, ServerMaximumLowersTheBlock) {
    // The fourth argument caps the block size: 9000 is asked and 1468 is used. The third argument
    // is the file size.
    const Negotiation n = NegotiateOptions({{"blksize", "9000"}}, TransferMode::kOctet, 1, 1468);
    EXPECT_EQ(n.options.blockSize, 1468u);
}

} // namespace
} // namespace cpe::fileserver
