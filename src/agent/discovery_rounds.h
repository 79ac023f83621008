#pragma once

#include <chrono>

namespace cpe::agent {

// When the agent searches: a round of three passes, three seconds apart, as the status page's
// search repeats itself (a broadcast may be lost), at the start and then every `every`. A pass
// after the first round only adds devices: nothing found before is released.
class DiscoveryRounds {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPassesPerRound = 3;
    static constexpr std::chrono::seconds kPassInterval{3};
    static constexpr std::chrono::seconds kShortestEvery{10}; // a round ends before the next starts

    // The first pass goes out at `start` (the search sequence's own).
    DiscoveryRounds(std::chrono::seconds every, Clock::time_point start);

    Clock::time_point next() const { return next_; }
    // A pass went out at next(); moves to the one after it.
    void Passed();

private:
    std::chrono::seconds every_;
    Clock::time_point roundStart_;
    int pass_ = 1; // passes of this round already sent
    Clock::time_point next_;
};

} // namespace cpe::agent
