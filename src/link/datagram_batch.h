#pragma once

#include "link/message_types.h"
#include "link/packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

// Datagrams taken and given to the kernel a batch at a time (recvmmsg, sendmmsg): one system
// call and one thread hand-off for all that are waiting instead of one per datagram.
namespace cpe {

class ReceiveBatch {
public:
    static constexpr std::size_t kSize = 64;

    ReceiveBatch();
    ReceiveBatch(const ReceiveBatch&) = delete;
    ReceiveBatch& operator=(const ReceiveBatch&) = delete;

    // Waits for one datagram, then takes every other one already waiting, up to kSize. The number
    // taken; 0 on error or when the socket was shut down.
    std::size_t Receive(int fd);
    const std::uint8_t* data(std::size_t i) const { return buffers_[i].data(); }
    // The datagram's real length, which exceeds the buffer when it was cut.
    std::size_t length(std::size_t i) const { return messages_[i].msg_len; }
    const sockaddr_in& from(std::size_t i) const { return from_[i]; }

private:
    std::vector<PacketBuffer> buffers_;
    std::array<sockaddr_in, kSize> from_{};
    std::array<iovec, kSize> iov_{};
    std::array<mmsghdr, kSize> messages_{};
};

// Requests built one by one and sent together.
class SendBatch {
public:
    // Builds the request for destIp:port, to leave from `sourceIp` on interface `ifindex`
    // (IP_PKTINFO). False (and "socket sendto fail" in the log) when it cannot be built.
    bool Add(const std::string& sourceIp, unsigned ifindex, const std::uint8_t* payload, const MacArg& mac,
             const std::string& destIp, std::uint16_t port, std::uint16_t msgType, std::uint16_t dataLen,
             bool destFlag);
    // The same with both addresses already parsed.
    bool Add(in_addr source, unsigned ifindex, const std::uint8_t* payload, const MacArg& mac, in_addr dest,
             std::uint16_t port, std::uint16_t msgType, std::uint16_t dataLen, bool destFlag);
    void Reserve(std::size_t count) { entries_.reserve(count); }
    // Sends everything added, in order, and empties the batch. sent(i) tells each request's fate
    // until the next Add.
    void Send(int fd);
    std::size_t size() const { return entries_.size(); }
    bool sent(std::size_t i) const { return entries_[i].sent; }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        PacketBuffer packet;
        std::size_t size = 0;
        sockaddr_in to{};
        in_pktinfo info{};
        bool sent = false;
    };
    static constexpr std::size_t kControlSize = CMSG_SPACE(sizeof(in_pktinfo));
    std::vector<Entry> entries_;
    std::vector<iovec> iov_;
    std::vector<std::array<std::uint8_t, kControlSize>> control_;
    std::vector<mmsghdr> messages_;
};

} // namespace cpe
