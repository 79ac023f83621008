#include "link/UpTimeWriter.h"

#include <algorithm>
#include <chrono>

namespace cpe {
namespace {

// Rounds of writes start at most this often: a fleet's heartbeats then reach the store a few
// hundred at a time, one wake-up and one store operation per round, while the up-time shown
// (in whole seconds) is never more than a fraction of a second behind.
constexpr auto kRoundSpacing = std::chrono::milliseconds(100);
// Rows per store call: the store's lock is let go between calls, so a list read of the window
// waits for at most this many row updates.
constexpr std::size_t kRowsPerStoreCall = 64;

} // namespace

void UpTimeWriter::Start() {
    Stop();
    std::lock_guard lock(mutex_);
    running_ = true;
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

void UpTimeWriter::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return;
        }
        stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
    std::lock_guard lock(mutex_);
    running_ = false;
}

void UpTimeWriter::Post(const std::string& mac, const std::string& ip, std::uint32_t upTime) {
    Update update{mac, ip, upTime};
    PostAll(std::span<const Update>(&update, 1));
}

void UpTimeWriter::PostAll(std::span<const Update> updates) {
    if (updates.empty()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            for (const Update& u : updates) {
                auto [it, added] = pending_.try_emplace(u.mac);
                it->second = {u.ip, u.upTime};
                if (added) {
                    order_.push_back(u.mac);
                }
            }
            cv_.notify_one();
            return;
        }
    }
    for (const Update& u : updates) {
        store_.UpdateApUpTime(u.mac, u.ip, u.upTime);
    }
}

void UpTimeWriter::Run() {
    std::unordered_map<std::string, Pending> batch;
    std::vector<std::string> order;
    std::vector<DeviceUpTime> writes;
    auto nextRound = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !order_.empty(); });
            cv_.wait_until(lock, nextRound, [this] { return stopping_; });
            nextRound = std::chrono::steady_clock::now() + kRoundSpacing;
            if (order_.empty()) {
                return; // stopping with nothing left
            }
            batch.swap(pending_);
            order.swap(order_);
            pending_.clear();
            order_.clear();
        }
        writes.clear();
        for (const auto& mac : order) {
            const Pending& p = batch[mac];
            writes.push_back({mac, p.ip, p.upTime});
        }
        for (std::size_t at = 0; at < writes.size(); at += kRowsPerStoreCall) {
            store_.UpdateApUpTimes(std::span<const DeviceUpTime>(writes).subspan(
                at, std::min(kRowsPerStoreCall, writes.size() - at)));
        }
        batch.clear();
        order.clear();
    }
}

} // namespace cpe
