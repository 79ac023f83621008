/*
 * Keeps every device answer in arrival order with a rising sequence number, so a waiter can take a
 * Mark and then wait for matching answers recorded after it.
 */
#include "cli/AnswerBook.h"

#include <algorithm>

namespace cpe::cli {

void AnswerBook::Record(const ap_packet_info& packet) {
    Answer answer;
    answer.type = packet.msg_type();
    answer.mac = packet.mac_text();
    answer.ip = packet.sender_ip();
    answer.result = packet.data_len() > 0 ? packet.payload()[0] : 0;
    answer.packet = packet;
    {
        std::lock_guard guard(mutex_);
        // The sequence is drawn under the same lock as the push, so sequence order matches the
        // order of answers_.
        answer.sequence = next_++;
        answers_.push_back(std::move(answer));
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
    std::size_t looked = 0;
    for (;;) {
        for (; looked < answers_.size(); ++looked) {
            const Answer& a = answers_[looked];
            if (a.sequence >= after && match(a)) {
                return a;
            }
        }
        // Gives up only when the deadline has passed and nothing arrived since the last scan. A
        // deadline already past, as CampaignDriver gives, makes one pass without blocking.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && looked == answers_.size()) {
            return std::nullopt;
        }
    }
}

} // namespace cpe::cli
