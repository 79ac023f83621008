/*
 * Parses and builds TFTP packets, whose numbers are big-endian 16-bit fields. ParseRequest checks
 * the size and opcode of a datagram on the request port, then reads the zero-terminated file name,
 * mode and option pairs. It turns each problem into a Refusal, and it returns an error packet with
 * only a note, so no reply is sent. ParseReply reads either an ACK block number or an ERROR code
 * and text from a transfer socket. The builders write ERROR and OACK packets, and PutDataHeader
 * fills the four-byte header of a DATA packet in the caller's buffer.
 */
#include "tftp_packet.h"

#include <algorithm>
#include <optional>

namespace cpe::fileserver {

namespace {

// Lowers ASCII letters only, leaving bytes above 0x7f unchanged, so the result does not depend on
// the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// Reads one zero-terminated string at `pos`; nothing when the terminator is missing.
std::optional<std::string> ReadZ(std::span<const std::uint8_t> bytes, std::size_t& pos) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(pos);
    const auto zero = std::find(begin, bytes.end(), std::uint8_t{0});
    if (zero == bytes.end()) {
        return std::nullopt;
    }
    std::string text(begin, zero);
    // `pos` moves just past the terminator; when no terminator exists, `pos` is left unchanged.
    // `pos` must not exceed bytes.size(), which every caller keeps.
    pos = static_cast<std::size_t>(zero - bytes.begin()) + 1;
    return text;
}

// An empty span counts as all zero.
bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

RequestParse Refuse(ErrorCode code, std::string message) {
    RequestParse r;
    r.kind = RequestParse::Kind::kRefuse;
    r.refusal = {code, std::move(message)};
    return r;
}

// Writes the high byte first: 0x0102 becomes 01 02.
void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutZ(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Option names are lowercased. A repeated name keeps its first value, and options beyond
// kMaxOptions are dropped but still parsed for termination. For example, "blksize 512 BLKSIZE
// 1024" yields the single option blksize=512.
bool ParseOptions(std::span<const std::uint8_t> bytes, std::size_t pos, std::vector<TftpOption>& options) {
    while (pos < bytes.size()) {
        // Some clients pad the request with zeros after the last field.
        if (AllZero(bytes.subspan(pos))) {
            return true;
        }
        auto name = ReadZ(bytes, pos);
        if (!name) {
            return false;
        }
        auto value = ReadZ(bytes, pos);
        if (!value) {
            return false;
        }
        std::string key = Lower(*name);
        const bool seen = std::any_of(options.begin(), options.end(),
                                      [&key](const TftpOption& o) { return o.name == key; });
        if (!seen && options.size() < kMaxOptions) {
            options.push_back({std::move(key), std::move(*value)});
        }
    }
    return true;
}

} // namespace

// Needs two readable bytes at `p`; the callers check the datagram size first.
std::uint16_t ReadBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

RequestParse ParseRequest(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < 2) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed packet: shorter than an opcode");
    }
    // The size limit is checked before anything is parsed.
    if (datagram.size() > kMaxRequestBytes) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed request: longer than 512 bytes");
    }
    // Any 16-bit value can be cast to Opcode; values outside the listed cases fall to default.
    const auto op = static_cast<Opcode>(ReadBe16(datagram.data()));
    switch (op) {
    case Opcode::kRrq:
        break;
    case Opcode::kWrq:
        return Refuse(ErrorCode::kAccessViolation, "Write requests are refused: this server is read-only");
    case Opcode::kError: {
        // Answering an error with an error could start a loop between two servers.
        RequestParse r;
        r.why = "error packet on the request port ignored";
        return r;
    }
    default:
        return Refuse(ErrorCode::kIllegalOperation, "Illegal TFTP operation on the request port");
    }
    std::size_t pos = 2;
    auto file = ReadZ(datagram, pos);
    if (!file) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed request: file name not terminated");
    }
    if (file->empty()) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed request: empty file name");
    }
    auto mode = ReadZ(datagram, pos);
    if (!mode) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed request: transfer mode missing");
    }
    RequestParse r;
    const std::string m = Lower(*mode);
    if (m == "octet") {
        r.request.mode = TransferMode::kOctet;
    } else if (m == "netascii") {
        r.request.mode = TransferMode::kNetascii;
    } else if (m == "mail") {
        return Refuse(ErrorCode::kIllegalOperation, "Mail transfers are not supported");
    } else {
        return Refuse(ErrorCode::kIllegalOperation, "Unknown transfer mode");
    }
    // The options start right after the mode; a request with no options ends exactly at `pos`.
    if (!ParseOptions(datagram, pos, r.request.options)) {
        return Refuse(ErrorCode::kIllegalOperation, "Malformed request: option not terminated");
    }
    r.kind = RequestParse::Kind::kRead;
    r.request.file = std::move(*file);
    return r;
}

// Any packet of at least kHeaderBytes is accepted. Bytes after an ACK's block number are ignored,
// and error text runs to the first zero or to the end of the datagram, so it needs no terminator.
Reply ParseReply(std::span<const std::uint8_t> datagram) {
    Reply r;
    if (datagram.size() < kHeaderBytes) {
        r.message = "packet shorter than 4 bytes";
        return r;
    }
    const auto op = static_cast<Opcode>(ReadBe16(datagram.data()));
    const std::uint16_t field = ReadBe16(datagram.data() + 2);
    if (op == Opcode::kAck) {
        r.kind = Reply::Kind::kAck;
        r.block = field;
        return r;
    }
    if (op == Opcode::kError) {
        r.kind = Reply::Kind::kError;
        r.errorCode = field;
        const auto text = datagram.subspan(kHeaderBytes);
        r.message.assign(text.begin(), std::find(text.begin(), text.end(), std::uint8_t{0}));
        return r;
    }
    // Any other opcode leaves the reply's kind unset and names the opcode's number in the message.
    r.message = "unexpected opcode " + std::to_string(static_cast<unsigned>(op));
    return r;
}

std::vector<std::uint8_t> BuildError(ErrorCode code, std::string_view message) {
    std::vector<std::uint8_t> out;
    PutBe16(out, static_cast<std::uint16_t>(Opcode::kError));
    PutBe16(out, static_cast<std::uint16_t>(code));
    PutZ(out, message);
    return out;
}

std::vector<std::uint8_t> BuildOack(const std::vector<TftpOption>& options) {
    std::vector<std::uint8_t> out;
    PutBe16(out, static_cast<std::uint16_t>(Opcode::kOack));
    for (const TftpOption& o : options) {
        PutZ(out, o.name);
        PutZ(out, o.value);
    }
    return out;
}

// `packet` must have room for at least 4 bytes. The block field is 16 bits, so callers pass block
// numbers already wrapped to 0..65535.
void PutDataHeader(std::uint8_t* packet, std::uint16_t block) {
    const auto op = static_cast<std::uint16_t>(Opcode::kData);
    packet[0] = static_cast<std::uint8_t>(op >> 8);
    packet[1] = static_cast<std::uint8_t>(op);
    packet[2] = static_cast<std::uint8_t>(block >> 8);
    packet[3] = static_cast<std::uint8_t>(block);
}

} // namespace cpe::fileserver
