/*
 * Counts heartbeats by sender kind, along with acknowledgement results, under one mutex, and turns
 * the counts into one summary line per period. Count opens a period and Take closes and clears it.
 */
#include "link/HeartbeatSummary.h"

namespace cpe {

void HeartbeatSummary::Count(Sender sender, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (!start_) {
        start_ = now;
    }
    switch (sender) {
    case Sender::kSearched:
        ++tally_.searched;
        break;
    case Sender::kReported:
        ++tally_.reported;
        break;
    case Sender::kUnmanaged:
        ++tally_.unmanaged;
        break;
    }
}

// This does not open a period, so acknowledgements counted without any heartbeat wait for the next
// period to be told.
void HeartbeatSummary::CountAcknowledgements(std::uint64_t sent, std::uint64_t failed) {
    std::lock_guard lock(mutex_);
    tally_.acknowledged += sent;
    tally_.failed += failed;
}

std::optional<HeartbeatSummary::Line> HeartbeatSummary::Take(Clock::time_point now, bool closing) {
    std::lock_guard lock(mutex_);
    if (!start_ || (now - *start_ < period_ && !closing)) {
        return std::nullopt;
    }
    // The value is truncated to whole seconds: a period opened at 10 s and taken at 70.9 s reads
    // 60 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *start_).count();
    Line line;
    line.text = "heartbeats in the last " + std::to_string(seconds) +
                " s: " + std::to_string(tally_.reported) + " from reported devices, " +
                std::to_string(tally_.searched) + " from searched devices, " +
                std::to_string(tally_.unmanaged) + " from devices not managed (not acknowledged); " +
                std::to_string(tally_.acknowledged) + " acknowledgements sent";
    if (tally_.failed > 0) {
        line.text += ", " + std::to_string(tally_.failed) + " could not be sent";
        line.failures = true;
    }
    // Clearing both lets the next Count start a fresh period.
    start_.reset();
    tally_ = {};
    return line;
}

} // namespace cpe
