#pragma once

#include "link/message_types.h"
#include "link/packet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cpe {

struct RetransmissionEntry {
    int remaining = 0;
    std::string ip;
    int msg_type = 0;
    std::vector<std::uint8_t> payload;
    MacArg mac;
    std::uint64_t id = 0; // given by Add
};

// What became of the retransmitted requests of one message type since the list was made.
struct RequestTally {
    std::uint64_t sent = 0;     // first sends
    std::uint64_t resent = 0;   // retransmissions
    std::uint64_t answered = 0; // removed by their answer
    std::uint64_t givenUp = 0;  // dropped with no retry left
};
using RequestTallies = std::array<RequestTally, kLastMessageType + 1>; // by message type

// Requests waiting for their answer. One pass (`Pass`) per retransmission interval re-sends each
// entry while it has retries left and drops it one pass after its last send.
class RetransmissionList {
public:
    using Resend = std::function<void(const RetransmissionEntry&)>;

    // Returns the entry's id, for Withdraw.
    std::uint64_t Add(RetransmissionEntry entry);
    // Takes back an entry whose request could not be sent.
    void Withdraw(std::uint64_t id);
    // Removes the first entry for this answer (one entry per answer). False when none matched.
    bool RemoveFirstMatch(const std::string& ip, int msgType, const std::string& macText);
    // One pass; `resend` runs under the list's lock.
    void Pass(const Resend& resend);
    std::size_t size() const;
    RequestTallies tallies() const;

private:
    mutable std::mutex mutex_;
    std::vector<RetransmissionEntry> entries_;
    RequestTallies tallies_{};
    // With the lock held; a type outside the catalogue counts under 0.
    RequestTally& TallyOf(int msgType);
    std::uint64_t nextId_ = 1;
};

} // namespace cpe
