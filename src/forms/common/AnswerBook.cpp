/*
 * Keeps device datagrams as numbered answers in a bounded deque under one mutex, and lets other
 * threads wait for a matching answer recorded after a mark. Record stores a trimmed copy, sweeps
 * old reports, drops the oldest beyond capacity and wakes waiters; WaitFor rescans after each
 * wake.
 */
#include "forms/common/AnswerBook.h"

#include "link/message_types.h"

#include <algorithm>
#include <cstring>

namespace cpe {

void AnswerBook::Record(const ap_packet_info& packet) {
    Answer answer;
    answer.type = packet.msg_type();
    answer.mac = packet.mac_text();
    answer.ip = packet.sender_ip();
    // The result is the payload's first byte, or 0 when there is no payload.
    answer.result = packet.data_len() > 0 ? packet.payload()[0] : 0;
    answer.sender_ = packet.sender;
    // A length claim above kMaxPayload copies only kMaxPayload bytes after the header.
    const std::size_t claimed = std::min<std::size_t>(packet.data_len(), kMaxPayload);
    answer.datagram_.assign(packet.packet.begin(),
                            packet.packet.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + claimed));
    answer.at = Clock::now();
    {
        std::lock_guard guard(mutex_);
        // Numbers start at 1 and are given under the lock, so they rise along the deque.
        answer.sequence = next_++;
        DropOldReports(answer.at);
        answers_.push_back(std::move(answer));
        while (answers_.size() > capacity_) {
            answers_.pop_front();
        }
    }
    changed_.notify_all();
}

void AnswerBook::DropOldReports(Clock::time_point now) {
    constexpr std::chrono::seconds kSweepPeriod{1};
    // Sweeps run at most once a second, or once per retention when that is shorter; only report
    // answers are erased.
    if (now - lastSweep_ < std::min<Clock::duration>(kSweepPeriod, reportRetention_)) {
        return;
    }
    lastSweep_ = now;
    std::erase_if(answers_, [&](const Answer& a) {
        return a.type == KORVA_APConfigGetRequest && now - a.at >= reportRetention_;
    });
}

std::size_t AnswerBook::size() const {
    std::lock_guard guard(mutex_);
    return answers_.size();
}

ap_packet_info Answer::packet() const {
    ap_packet_info out;
    out.sender = sender_;
    std::memcpy(out.packet.data(), datagram_.data(), datagram_.size());
    return out;
}

std::uint64_t AnswerBook::Mark() const {
    std::lock_guard guard(mutex_);
    return next_;
}

std::optional<Answer> AnswerBook::WaitFor(std::uint64_t after,
                                          const std::function<bool(const Answer&)>& match,
                                          Clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    std::uint64_t next = after; // the first sequence not looked at yet
    for (;;) {
        for (const Answer& a : answers_) {
            if (a.sequence < next) {
                continue;
            }
            next = a.sequence + 1;
            if (match(a)) {
                return a;
            }
        }
        // A timeout ends the wait only once every recorded sequence has been scanned.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && next >= next_) {
            return std::nullopt;
        }
    }
}

} // namespace cpe
