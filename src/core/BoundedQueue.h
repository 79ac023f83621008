#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace cpe {

// A FIFO with a fixed capacity shared by one producer and one consumer thread: a push beyond the
// capacity drops the item and counts it, so a flood costs a counter instead of memory. The
// producer's and the consumer's vectors change places on every take, so once both have grown to
// the usual batch nothing is allocated any more.
template <typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

    // False when the queue was full and the item was dropped.
    bool Push(const T& item) { return PushAll(std::span<const T>(&item, 1)) == 1; }

    // Queues what fits, in order, under one lock; the rest is dropped and counted. Returns the
    // number queued.
    std::size_t PushAll(std::span<const T> items) {
        std::lock_guard lock(mutex_);
        std::size_t room = capacity_ > items_.size() ? capacity_ - items_.size() : 0;
        std::size_t taken = std::min(room, items.size());
        items_.insert(items_.end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(taken));
        dropped_ += items.size() - taken;
        return taken;
    }

    // Moves everything queued into `out` (emptied first) in one step. A vector grown by a burst
    // is let go instead of being handed back, so a flood leaves no lasting memory behind.
    void TakeAll(std::vector<T>& out) {
        out.clear();
        if (out.capacity() > kRetainedCapacity) {
            std::vector<T>().swap(out);
        }
        std::lock_guard lock(mutex_);
        out.swap(items_);
    }
    void TakeAll(std::deque<T>& out) {
        std::vector<T> taken;
        TakeAll(taken);
        out.assign(taken.begin(), taken.end());
    }

    // The number of drops since the last call.
    std::size_t TakeDropped() {
        std::lock_guard lock(mutex_);
        std::size_t n = dropped_;
        dropped_ = 0;
        return n;
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::size_t capacity() const { return capacity_; }

private:
    static constexpr std::size_t kRetainedCapacity = 256;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::vector<T> items_;
    std::size_t dropped_ = 0;
};

} // namespace cpe
