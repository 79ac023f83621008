#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace cpe {

// How often the heartbeat summary is written.
inline constexpr std::chrono::seconds kHeartbeatSummaryPeriod{60};

// Heartbeats counted by the state of the device that sent them, told in one log line per period
// instead of a line for each heartbeat and its acknowledgement: at a thousand devices those lines
// were most of the log. Driven by the caller's clock, so tests need not wait a minute.
class HeartbeatSummary {
public:
    using Clock = std::chrono::steady_clock;
    enum class Sender { kSearched, kReported, kUnmanaged };

    explicit HeartbeatSummary(Clock::duration period = kHeartbeatSummaryPeriod) : period_(period) {}

    void Count(Sender sender, Clock::time_point now);
    // Acknowledgements of heartbeats that left, and those whose send failed.
    void CountAcknowledgements(std::uint64_t sent, std::uint64_t failed);

    struct Line {
        std::string text;
        bool failures = false; // some acknowledgement could not be sent: an ERROR line
    };
    // The line of the period that ended by `now`, once; nothing while the period runs or when no
    // heartbeat came in it. The next period starts at the next heartbeat. `closing` ends the
    // running period at `now` (at shutdown), so its heartbeats are told as well.
    std::optional<Line> Take(Clock::time_point now, bool closing = false);

private:
    struct Tally {
        std::uint64_t searched = 0, reported = 0, unmanaged = 0, acknowledged = 0, failed = 0;
    };
    Clock::duration period_;
    std::mutex mutex_;
    std::optional<Clock::time_point> start_; // first heartbeat of the running period
    Tally tally_;
};

} // namespace cpe
