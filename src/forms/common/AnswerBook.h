#pragma once

#include "link/packet.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cpe {

// What a device sent to the console's port 9788, in arrival order.
struct Answer {
    std::uint64_t sequence = 0;
    int type = 0;
    std::string mac; // store spelling
    std::string ip;  // the address it came from
    std::uint8_t result = 0;
    std::chrono::steady_clock::time_point at; // when it was recorded

    // The datagram as it arrived: a fresh report is decoded from it.
    ap_packet_info packet() const;

private:
    friend class AnswerBook;
    // Only the header and the payload the header claims are kept, not the whole receive buffer:
    // the book holds thousands of answers and most of them carry a byte or two.
    decltype(ap_packet_info::sender) sender_{};
    std::vector<std::uint8_t> datagram_;
};

// The devices' answers as the link's manager thread sees them; a change waits here for the answer
// to its request and for the fresh report that verifies it. Only the latest answers are kept, so
// a console that runs for days holds a bounded book. Reports go sooner: every wait for one asks
// for it just before (a report is wanted within seconds of arriving), and they are the large
// answers that discovery and the devices' restarts bring in all day.
class AnswerBook {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kDefaultCapacity = 4096;
    static constexpr std::chrono::seconds kReportRetention{60};

    explicit AnswerBook(std::size_t capacity = kDefaultCapacity,
                        Clock::duration reportRetention = kReportRetention)
        : capacity_(capacity), reportRetention_(reportRetention) {}

    // Called on the link's manager thread.
    void Record(const ap_packet_info& packet);
    // The number of answers held.
    std::size_t size() const;

    // The sequence number the next answer will carry: a wait from here on sees only later ones.
    std::uint64_t Mark() const;
    // The first answer after `after` (a Mark) that `match` accepts, waiting until `deadline`.
    std::optional<Answer> WaitFor(std::uint64_t after, const std::function<bool(const Answer&)>& match,
                                  Clock::time_point deadline) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Drops the reports as old as the retention, at most once a second (under the lock).
    void DropOldReports(Clock::time_point now);

    std::size_t capacity_;
    Clock::duration reportRetention_;
    std::deque<Answer> answers_;
    std::uint64_t next_ = 1;
    Clock::time_point lastSweep_{};
};

} // namespace cpe
