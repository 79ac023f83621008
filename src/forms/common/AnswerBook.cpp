#include "forms/common/AnswerBook.h"

#include <algorithm>

namespace cpe {

void AnswerBook::Record(const ap_packet_info& packet) {
    Answer answer;
    answer.type = packet.msg_type();
    answer.mac = packet.mac_text();
    answer.ip = packet.sender_ip();
    answer.result = packet.data_len() > 0 ? packet.payload()[0] : 0;
    answer.packet = packet;
    {
        std::lock_guard guard(mutex_);
        answer.sequence = next_++;
        answers_.push_back(std::move(answer));
        while (answers_.size() > capacity_) {
            answers_.pop_front();
        }
    }
    changed_.notify_all();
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
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && next >= next_) {
            return std::nullopt;
        }
    }
}

} // namespace cpe
