/*
 * Schedules discovery passes with the start pass counted as sent, so passes go out at T, T+3 s,
 * T+6 s, then T+every, where every is at least 10 s.
 */
#include "agent/discovery_rounds.h"

#include <algorithm>

namespace cpe::agent {

DiscoveryRounds::DiscoveryRounds(std::chrono::seconds every, Clock::time_point start)
    : every_(std::max(every, kShortestEvery)), roundStart_(start), next_(start + kPassInterval) {}

void DiscoveryRounds::Passed() {
    if (++pass_ < kPassesPerRound) {
        next_ = roundStart_ + pass_ * kPassInterval;
        return;
    }
    roundStart_ += every_;
    pass_ = 0;
    next_ = roundStart_;
}

} // namespace cpe::agent
