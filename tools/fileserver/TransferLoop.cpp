/*
 * Runs one thread's epoll loop, which owns a set of Transfer objects keyed by their socket
 * descriptor. Other threads hand transfers over through Add. Add puts each transfer in an inbox
 * guarded by a mutex and writes to an eventfd. The loop sees that eventfd become readable, takes
 * the whole inbox under the lock and starts each transfer with Begin. Each wait lasts only until
 * the nearest transfer deadline; readable sockets go to OnReadable, and Sweep then runs OnTimer on
 * every transfer and drops the finished ones. After Stop, Run sends an error packet to every
 * remaining client and returns.
 */
#include "TransferLoop.h"

#include "udp_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>

namespace cpe::fileserver {

namespace {

constexpr int kMaxEvents = 64;
// Upper bound on one epoll_wait, so with no transfers, or none due sooner, the loop still turns
// and sweeps once a second.
constexpr int kIdleWaitMs = 1000;

// Registers the descriptor for input, with the descriptor itself as the event data; Run uses that
// data to tell the wake eventfd from a transfer socket.
bool Watch(int epoll, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) == 0;
}

} // namespace

TransferLoop::TransferLoop(EventOutput& out, Finished onFinished)
    : out_(out), onFinished_(std::move(onFinished)) {}

bool TransferLoop::Open(std::string& why) {
    epoll_.Reset(epoll_create1(EPOLL_CLOEXEC));
    // Non-blocking, so the read in Run cannot block. `why` gets errno from whichever of the three
    // set-up calls failed.
    wake_.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!epoll_.valid() || !wake_.valid() || !Watch(epoll_.get(), wake_.get())) {
        why = std::string("cannot set up a transfer loop: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Adds 1 to the eventfd counter. Several wakes before the loop reads merge into one readable
// event, since one read takes the whole count.
void TransferLoop::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
}

void TransferLoop::Add(std::unique_ptr<Transfer> transfer) {
    // Counted here, before the loop adopts the transfer, so Load already includes it.
    ++load_;
    {
        const std::lock_guard<std::mutex> lock(inboxLock_);
        inbox_.push_back(std::move(transfer));
    }
    Wake();
}

void TransferLoop::Stop() {
    stop_ = true;
    Wake();
}

void TransferLoop::Run() {
    std::array<epoll_event, kMaxEvents> events{};
    while (!stop_) {
        // If epoll_wait fails, n is -1 and no event is handled, but Sweep still runs.
        const int n = epoll_wait(epoll_.get(), events.data(), kMaxEvents, WaitMillis(Transfer::Clock::now()));
        const auto now = Transfer::Clock::now();
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == wake_.get()) {
                std::uint64_t count = 0;
                // Reading resets the counter; left unread, the eventfd stays readable and every
                // later epoll_wait returns at once.
                [[maybe_unused]] const ssize_t r = ::read(wake_.get(), &count, sizeof count);
                Adopt(now);
            } else if (auto it = transfers_.find(fd); it != transfers_.end()) {
                it->second->OnReadable(now);
            }
        }
        // Runs every turn, so a transfer that OnReadable finished is removed in the same turn.
        Sweep(now);
    }
    Adopt(Transfer::Clock::now()); // so that transfers handed over at the end are told as well
    // Transfers adopted during stopping never had Begin called, but they are told and reported
    // like the rest.
    for (auto& [fd, t] : transfers_) {
        SendTo(fd, BuildError(ErrorCode::kNotDefined, "Server shutting down"), t->Client());
        out_.Log("transfer to " + EndpointText(t->Client()) + " ended: server shutting down");
        onFinished_(t->Client());
    }
    transfers_.clear();
    load_ = 0;
}

void TransferLoop::Adopt(Transfer::Clock::time_point now) {
    std::vector<std::unique_ptr<Transfer>> taken;
    {
        const std::lock_guard<std::mutex> lock(inboxLock_);
        // The swap empties the inbox while the lock is held briefly; Watch and Begin run outside
        // it.
        taken.swap(inbox_);
    }
    for (auto& t : taken) {
        const int fd = t->Fd();
        // A transfer that cannot be watched is reported finished and is destroyed with `taken`,
        // without any packet to its client.
        if (!Watch(epoll_.get(), fd)) {
            out_.Log("transfer to " + EndpointText(t->Client()) + " dropped: cannot watch its port");
            onFinished_(t->Client());
            --load_;
            continue;
        }
        if (stop_) {
            transfers_.emplace(fd, std::move(t));
            continue;
        }
        t->Begin(now);
        transfers_.emplace(fd, std::move(t));
    }
}

// Takes the smallest time to any deadline, clamped to 0..kIdleWaitMs and rounded up so a timer
// never fires early. For example, a deadline 12.3 ms ahead gives 13, and one already past gives 0.
int TransferLoop::WaitMillis(Transfer::Clock::time_point now) const {
    auto wait = std::chrono::milliseconds(kIdleWaitMs);
    for (const auto& [fd, t] : transfers_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->Deadline() - now);
        wait = std::clamp(left, std::chrono::milliseconds(0), wait);
    }
    return static_cast<int>(wait.count());
}

void TransferLoop::Sweep(Transfer::Clock::time_point now) {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        it->second->OnTimer(now);
        if (!it->second->Finished()) {
            ++it;
            continue;
        }
        // The socket leaves the epoll set before the map entry holding the Transfer is erased.
        epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, it->first, nullptr);
        onFinished_(it->second->Client());
        it = transfers_.erase(it);
        --load_;
    }
}

} // namespace cpe::fileserver
