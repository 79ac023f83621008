#pragma once

#include "EventOutput.h"
#include "Transfer.h"
#include "UniqueFd.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cpe::fileserver {

// One thread's epoll loop over the ports of the transfers it was given. A transfer stays in its
// loop from its first packet to its end, so its state is never shared between threads; the only
// shared things are the inbox of new transfers and the output.
class TransferLoop {
public:
    using Finished = std::function<void(const sockaddr_in& client)>;

    TransferLoop(EventOutput& out, Finished onFinished);

    bool Open(std::string& why);
    // From any thread: the loop sends the transfer's first packet on its next turn.
    void Add(std::unique_ptr<Transfer> transfer);
    // From any thread: the loop ends its transfers with an error packet and returns from Run.
    void Stop();
    void Run();
    std::size_t Load() const { return load_.load(); }

private:
    void Adopt(Transfer::Clock::time_point now);
    void Sweep(Transfer::Clock::time_point now);
    int WaitMillis(Transfer::Clock::time_point now) const;
    void Wake();

    EventOutput& out_;
    Finished onFinished_;
    UniqueFd epoll_;
    UniqueFd wake_;
    std::mutex inboxLock_;
    std::vector<std::unique_ptr<Transfer>> inbox_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> load_{0};
    std::map<int, std::unique_ptr<Transfer>> transfers_; // by socket; touched by the loop's thread only
};

} // namespace cpe::fileserver
