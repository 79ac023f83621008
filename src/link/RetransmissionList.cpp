/*
 * Keeps requests that wait for an answer, each given a rising id by Add, with per-message-type
 * counts of sends, answers, resends and give-ups, all under one mutex. An entry leaves through an
 * answer in RemoveFirstMatch, through Withdraw, or when a Pass finds its retries used up.
 */
#include "link/RetransmissionList.h"

#include "link/log.h"

#include <algorithm>

namespace cpe {

// Message types outside the known range share slot 0.
RequestTally& RetransmissionList::TallyOf(int msgType) {
    return tallies_[msgType >= kFirstMessageType && msgType <= kLastMessageType ? msgType : 0];
}

std::uint64_t RetransmissionList::Add(RetransmissionEntry entry) {
    std::lock_guard lock(mutex_);
    ++TallyOf(entry.msg_type).sent;
    entry.id = nextId_++;
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

void RetransmissionList::Withdraw(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [id](const RetransmissionEntry& e) { return e.id == id; });
    if (it != entries_.end()) {
        --TallyOf(it->msg_type).sent; // it never left
        entries_.erase(it);
    }
}

// The MAC text is parsed before locking and matched by its bytes. Only the oldest matching entry
// is removed.
bool RetransmissionList::RemoveFirstMatch(const std::string& ip, int msgType, const std::string& macText) {
    MacArg mac = MacArg::Text(macText);
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->ip == ip && it->msg_type == msgType && it->mac.bytes == mac.bytes) {
            ++TallyOf(msgType).answered;
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

// resend runs under the lock, so it must not call this list. An entry with 2 remaining is resent
// on two passes and dropped on the third.
void RetransmissionList::Pass(const Resend& resend) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size();) {
        RetransmissionEntry& e = entries_[i];
        if (e.remaining > 0) {
            --e.remaining;
            LOG_INFO("retransmission count:%d", e.remaining);
            ++TallyOf(e.msg_type).resent;
            resend(e);
            ++i;
        } else {
            LOG_INFO("Retransmission times exceeded:%s", e.ip.c_str());
            ++TallyOf(e.msg_type).givenUp;
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

std::size_t RetransmissionList::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

RequestTallies RetransmissionList::tallies() const {
    std::lock_guard lock(mutex_);
    return tallies_;
}

} // namespace cpe
