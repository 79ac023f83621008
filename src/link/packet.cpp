/*
 * Builds console requests in a fixed 1472-byte buffer and checks incoming datagrams before they
 * are kept. Outgoing requests go through MacArg and BuildPacket. Incoming ones go through
 * AcceptDatagram, which runs the per-port receive test and copies the sender address and the
 * zero-padded packet into an ap_packet_info. Its accessors then read header fields straight from
 * those stored bytes.
 */
#include "link/packet.h"

#include "link/bytes.h"

#include <arpa/inet.h>
#include <cstring>

namespace cpe {

MacArg MacArg::Raw(const std::uint8_t* raw) {
    MacArg arg;
    if (raw) {
        std::memcpy(arg.bytes.data(), raw, 6);
    }
    return arg;
}

MacArg MacArg::Text(std::string_view text) {
    MacArg arg;
    // On a failed parse all six bytes are reset to zero, so bad text gives the same MAC as None(),
    // whatever the parser wrote.
    if (!ParseMacText(std::string(text), arg.bytes.data())) {
        arg.bytes.fill(0);
    }
    return arg;
}

// Reads fixed offsets with no length check, so the caller must pass at least 16 readable bytes;
// the reserved byte at offset 7 is not read.
PacketHeader ReadHeader(const std::uint8_t* packet) {
    PacketHeader h;
    h.magic = GetU16(packet + header_offset::kMagic);
    h.ap_type = GetU16(packet + header_offset::kApType);
    h.msg_type = GetU16(packet + header_offset::kMsgType);
    h.dest_flag = packet[header_offset::kDestFlag];
    std::memcpy(h.mac.data(), packet + header_offset::kMac, 6);
    h.data_len = GetU16(packet + header_offset::kDataLen);
    return h;
}

std::size_t BuildPacket(PacketBuffer& out, std::uint16_t msgType, const MacArg& mac,
                        const std::uint8_t* payload, std::size_t dataLen, bool destFlag) {
    // Zeroing first means ap_type, the reserved byte and everything after the payload go out as
    // zeros; an oversized payload returns 0 and leaves the buffer cleared.
    out.fill(0);
    if (dataLen > kMaxPayload) {
        return 0;
    }
    PutU16(out.data() + header_offset::kMagic, kPacketMagic);
    PutU16(out.data() + header_offset::kMsgType, msgType);
    out[header_offset::kDestFlag] = destFlag ? 1 : 0;
    std::memcpy(out.data() + header_offset::kMac, mac.bytes.data(), 6);
    PutU16(out.data() + header_offset::kDataLen, static_cast<std::uint16_t>(dataLen));
    if (payload && dataLen > 0) {
        std::memcpy(out.data() + kHeaderSize, payload, dataLen);
    }
    // For example a 22-byte IP-set payload gives 38 bytes to send.
    return kHeaderSize + dataLen;
}

// Packs first byte most significant: 00:11:22:33:44:55 becomes 0x001122334455, so every key fits
// in 48 bits.
std::uint64_t MacKey(const std::uint8_t* mac) {
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i) {
        key = key << 8 | mac[i];
    }
    return key;
}

bool IsWellFormedDatagram(const std::uint8_t* data, std::size_t length) {
    return data && length >= kHeaderSize && length <= kMaxDatagram &&
           GetU16(data + header_offset::kMagic) == kPacketMagic;
}

bool PassesReceiveTest(std::uint16_t port, const std::uint8_t* data, std::size_t length) {
    if (!IsWellFormedDatagram(data, length)) {
        return false;
    }
    std::uint16_t type = GetU16(data + header_offset::kMsgType);
    // A well-formed datagram is still refused on any port other than these three.
    switch (port) {
    case kPortDiscoverRecv:
        return type == KORVA_APDiscoverRequest;
    case kPortHeartbeat:
        return type == KORVA_APHeartbeat;
    case kPortConfig:
        return true;
    default:
        return false;
    }
}

std::string ap_packet_info::sender_ip() const {
    char text[INET_ADDRSTRLEN] = {};
    in_addr addr = sender_addr();
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return text;
}

std::uint16_t ap_packet_info::sender_port() const {
    // Bytes 2 and 3 hold sin_port in network order, so combining them high byte first gives the
    // port in host order.
    return static_cast<std::uint16_t>((sender[2] << 8) | sender[3]);
}

in_addr ap_packet_info::sender_addr() const {
    in_addr addr{};
    std::memcpy(&addr.s_addr, sender.data() + 4, 4);
    return addr;
}

std::uint16_t ap_packet_info::msg_type() const {
    return GetU16(packet.data() + header_offset::kMsgType);
}
std::uint16_t ap_packet_info::ap_type() const {
    return GetU16(packet.data() + header_offset::kApType);
}
std::uint16_t ap_packet_info::data_len() const {
    return GetU16(packet.data() + header_offset::kDataLen);
}
std::string ap_packet_info::mac_text() const {
    return MacText(packet.data() + header_offset::kMac);
}

bool AcceptDatagram(std::uint16_t port, const sockaddr_in& from, const std::uint8_t* data, std::size_t length,
                    ap_packet_info& out) {
    if (!PassesReceiveTest(port, data, length)) {
        return false;
    }
    out.sender.fill(0);
    PutU16(out.sender.data(), AF_INET); // family in host order, as the socket API keeps it
    std::memcpy(out.sender.data() + 2, &from.sin_port, 2);
    std::memcpy(out.sender.data() + 4, &from.sin_addr.s_addr, 4);
    // Zeroing first makes every byte past `length` read as zero; the receive test has already
    // capped `length` at 1472, so the copy fits.
    out.packet.fill(0);
    std::memcpy(out.packet.data(), data, length);
    return true;
}

} // namespace cpe
