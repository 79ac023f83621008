/*
 * Moves UDP datagrams in and out in batches. ReceiveBatch wires each of its kSize messages once to
 * its own buffer, iovec and source address, which is why it cannot be copied, and Receive refills
 * them all with one recvmmsg. SendBatch keeps each built packet with its destination and
 * IP_PKTINFO data. Send points a fresh message array at those entries, hands them to sendmmsg and
 * records for each entry whether it went out.
 */
#include "link/datagram_batch.h"

#include "link/log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

namespace cpe {

ReceiveBatch::ReceiveBatch() : buffers_(kSize) {
    for (std::size_t i = 0; i < kSize; ++i) {
        iov_[i] = {buffers_[i].data(), buffers_[i].size()};
        messages_[i].msg_hdr.msg_iov = &iov_[i];
        messages_[i].msg_hdr.msg_iovlen = 1;
        messages_[i].msg_hdr.msg_name = &from_[i];
    }
}

std::size_t ReceiveBatch::Receive(int fd) {
    for (auto& m : messages_) {
        // The kernel overwrites the name length and flags on every receive, so both are reset
        // before each call.
        m.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        m.msg_hdr.msg_flags = 0;
    }
    // MSG_TRUNC: each length is the real one, so an oversized datagram fails the length test.
    int n = ::recvmmsg(fd, messages_.data(), kSize, MSG_TRUNC | MSG_WAITFORONE, nullptr);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool SendBatch::Add(const std::string& sourceIp, unsigned ifindex, const std::uint8_t* payload,
                    const MacArg& mac, const std::string& destIp, std::uint16_t port, std::uint16_t msgType,
                    std::uint16_t dataLen, bool destFlag) {
    in_addr source{}, dest{};
    if (inet_pton(AF_INET, destIp.c_str(), &dest) != 1 ||
        inet_pton(AF_INET, sourceIp.c_str(), &source) != 1) {
        LOG_ERROR("socket sendto fail");
        return false;
    }
    return Add(source, ifindex, payload, mac, dest, port, msgType, dataLen, destFlag);
}

bool SendBatch::Add(in_addr source, unsigned ifindex, const std::uint8_t* payload, const MacArg& mac,
                    in_addr dest, std::uint16_t port, std::uint16_t msgType, std::uint16_t dataLen,
                    bool destFlag) {
    // Emplaced first so BuildPacket writes straight into the entry's buffer; a size of 0 pops it
    // again and leaves the batch as it was.
    Entry& e = entries_.emplace_back();
    e.size = BuildPacket(e.packet, msgType, mac, payload, dataLen, destFlag);
    if (e.size == 0) {
        LOG_ERROR("socket sendto fail");
        entries_.pop_back();
        return false;
    }
    e.to.sin_family = AF_INET;
    e.to.sin_port = htons(port);
    e.to.sin_addr = dest;
    e.info.ipi_ifindex = static_cast<int>(ifindex);
    e.info.ipi_spec_dst = source;
    return true;
}

void SendBatch::Send(int fd) {
    const std::size_t count = entries_.size();
    iov_.resize(count);
    control_.assign(count, {});
    messages_.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        // Pointers into entries_ are taken only here, after the last Add, because a later
        // emplace_back could move the packets.
        iov_[i] = {e.packet.data(), e.size};
        msghdr& msg = messages_[i].msg_hdr;
        msg.msg_name = &e.to;
        msg.msg_namelen = sizeof e.to;
        msg.msg_iov = &iov_[i];
        msg.msg_iovlen = 1;
        msg.msg_control = control_[i].data();
        msg.msg_controllen = kControlSize;
        cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
        cmsg->cmsg_level = IPPROTO_IP;
        cmsg->cmsg_type = IP_PKTINFO;
        cmsg->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        std::memcpy(CMSG_DATA(cmsg), &e.info, sizeof e.info);
    }
    // sendmmsg stops at the first failure: that request is given up and the rest go on.
    std::size_t next = 0;
    while (next < count) {
        // A negative fd fails each entry in turn without a system call. Example with 5 entries:
        // sendmmsg sends 2 and the next call fails, so entries 0 and 1 are marked sent, entry 2
        // unsent, and the loop resumes at entry 3.
        int n = fd < 0 ? -1 : ::sendmmsg(fd, messages_.data() + next, static_cast<unsigned>(count - next), 0);
        if (n <= 0) {
            LOG_ERROR("socket sendto fail: %s", std::strerror(fd < 0 ? EBADF : errno));
            entries_[next++].sent = false;
            continue;
        }
        for (int i = 0; i < n; ++i) {
            entries_[next++].sent = true;
        }
    }
}

} // namespace cpe
