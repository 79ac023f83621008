/*
 * A small TFTP client over loopback UDP for driving the file server in tests. It builds request
 * and ACK packets, sends and receives datagrams, and Fetch runs one whole read transfer. Fetch
 * keeps the last packet it sent and the port it went to, and resends it after every 500 ms of
 * silence. It locks onto the port of the first answer it gets. It handles an OACK, an error or
 * data blocks, and returns the data with the option reply, error or reason.
 */
#include "TftpTestClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace cpe::e2e {

namespace {

// TFTP opcodes for DATA, ERROR and OACK; the read request (1) and ACK (4) are written inline.
constexpr std::uint16_t kData = 3, kError = 5, kOack = 6;

// Writes the most significant byte first, in network order.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

void PutZ(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Splits NUL-terminated strings starting at `from`; bytes after the last NUL are dropped. For
// example, "a\0b" gives {"a"}.
std::vector<std::string> ZFields(const Bytes& b, std::size_t from) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = from; i < b.size(); ++i) {
        if (b[i] == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(b[i]));
        }
    }
    return out;
}

} // namespace

// Builds opcode, then file\0 and mode\0, then each option as name\0value\0.
Bytes RequestPacket(std::uint16_t opcode, const std::string& file, const std::string& mode,
                    const std::vector<std::pair<std::string, std::string>>& options) {
    Bytes b;
    Put16(b, opcode);
    PutZ(b, file);
    PutZ(b, mode);
    for (const auto& [k, v] : options) {
        PutZ(b, k);
        PutZ(b, v);
    }
    return b;
}

Bytes AckPacket(std::uint16_t block) {
    Bytes b;
    Put16(b, 4);
    Put16(b, block);
    return b;
}

std::string TftpTestClient::Datagram::text() const {
    std::string out;
    // An OACK's strings start right after its 2-byte opcode; other packets have a 2-byte block
    // number or error code before their text, hence 4.
    for (const std::string& f : ZFields(bytes, opcode() == kOack ? 2 : 4)) {
        out += f + "|";
    }
    return out;
}

TftpTestClient::TftpTestClient(std::uint16_t serverPort) : serverPort_(serverPort) {
    // The zeroed address has port 0, so the kernel picks a free port on loopback for the client.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) {
        throw std::runtime_error("cannot open the test client's socket");
    }
}

TftpTestClient::~TftpTestClient() {
    close(fd_);
}

void TftpTestClient::SendTo(const Bytes& bytes, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // The result of sendto is ignored; a lost packet is made up for by Fetch's resends.
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::optional<TftpTestClient::Datagram> TftpTestClient::Receive(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    Datagram d;
    // 65536 bytes holds any UDP payload; the buffer is cut to the received length afterwards.
    d.bytes.resize(65536);
    socklen_t len = sizeof d.from;
    const ssize_t n =
        recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.from), &len);
    if (n < 0) {
        return std::nullopt;
    }
    d.bytes.resize(static_cast<std::size_t>(n));
    return d;
}

TftpTestClient::Download
TftpTestClient::Fetch(const std::string& file, const std::string& mode,
                      const std::vector<std::pair<std::string, std::string>>& options,
                      std::chrono::milliseconds timeout) {
    Download dl;
    // TFTP's default block size, used unless an OACK carries blksize.
    std::size_t blockSize = 512;
    Bytes last = RequestPacket(1, file, mode, options);
    // The request goes to the server's listening port; later packets go to the port the server
    // answers from.
    std::uint16_t lastPort = serverPort_;
    std::optional<std::uint16_t> transferPort;
    std::uint16_t expect = 1;
    SendTo(last, lastPort);
    auto silentSince = std::chrono::steady_clock::now();
    while (true) {
        auto d = Receive(std::chrono::milliseconds(500));
        if (!d) {
            // The time-out counts from the last accepted packet, not from the start, so a long
            // transfer that keeps moving never times out.
            if (std::chrono::steady_clock::now() - silentSince > timeout) {
                dl.why = "no answer within the time-out";
                return dl;
            }
            SendTo(last, lastPort);
            continue;
        }
        const std::uint16_t port = ntohs(d->from.sin_port);
        // Once locked, datagrams from any other port are ignored.
        if (transferPort && port != *transferPort) {
            continue;
        }
        transferPort = port;
        silentSince = std::chrono::steady_clock::now();
        if (d->opcode() == kError) {
            dl.errorCode = d->field();
            const auto fields = ZFields(d->bytes, 4);
            dl.errorMessage = fields.empty() ? "" : fields[0];
            return dl;
        }
        // An OACK is taken only before the first data block and only once, and is acknowledged
        // with block 0. For example, "blksize" "1024" sets blockSize to 1024.
        if (d->opcode() == kOack && expect == 1 && dl.oack.empty()) {
            const auto f = ZFields(d->bytes, 2);
            for (std::size_t i = 0; i + 1 < f.size(); i += 2) {
                dl.oack.emplace_back(f[i], f[i + 1]);
                if (f[i] == "blksize") {
                    blockSize = std::stoul(f[i + 1]);
                }
            }
            last = AckPacket(0);
            lastPort = port;
            SendTo(last, lastPort);
            continue;
        }
        // Anything else, or a data packet shorter than its 4-byte header, ends the transfer with a
        // reason.
        if (d->opcode() != kData || d->bytes.size() < 4) {
            dl.why = "unexpected packet with opcode " + std::to_string(d->opcode());
            return dl;
        }
        // Every data block is acknowledged, duplicates included, so a server that resends after a
        // lost ACK can move on; only the expected block's bytes are appended.
        last = AckPacket(d->field());
        lastPort = port;
        SendTo(last, lastPort);
        if (d->field() != expect) {
            continue;
        }
        dl.data.insert(dl.data.end(), d->bytes.begin() + 4, d->bytes.end());
        ++dl.blocks;
        ++expect; // wraps from 65535 to 0, as the server's block numbers do
        // A block shorter than blockSize ends the transfer. With 512, a 1000-byte file comes as
        // 512 + 488 bytes in 2 blocks; a file of exactly 512 bytes ends with an empty second
        // block.
        if (d->bytes.size() - 4 < blockSize) {
            dl.ok = true;
            return dl;
        }
    }
}

} // namespace cpe::e2e
