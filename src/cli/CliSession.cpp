/*
 * Wraps one engine run for a cpe-cli command. The constructor wires the engine's answer observer
 * into the AnswerBook. Start turns the engine's start-up outcome into an exit code, checking the
 * lock, then the store, then the sockets. Discover and SearchBeforeActing run the search that
 * fills the store and give up on a stop signal, and Find and RetryBudget serve the commands
 * afterwards.
 */
#include "cli/CliSession.h"

#include "link/log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace cpe::cli {
namespace {

constexpr int kPassSeconds = 3;
constexpr std::chrono::milliseconds kBudgetMargin{500};

} // namespace

bool WaitForStopSignal(int ms) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Splits ms into seconds and nanoseconds: 1250 becomes 1 s and 250000000 ns.
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    for (;;) {
        // sigtimedwait takes a pending SIGINT or SIGTERM off the queue and returns its number, or
        // -1 when the timeout passes.
        int rc = sigtimedwait(&set, nullptr, &timeout);
        if (rc > 0) {
            return true;
        }
        // An interruption by another signal restarts the wait with the full timeout.
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

std::string InstanceRefusal(const SingleInstanceLock& lock) {
    std::string text = lock.error();
    if (lock.holder()) {
        text += ": " + DescribeHolder(*lock.holder());
        if (const std::string stop = StopCommand(*lock.holder()); !stop.empty()) {
            text += "; stop it with: " + stop;
        }
    }
    return text;
}

CliSession::CliSession(const SessionArgs& args) : args_(args) {
    EngineOptions options;
    options.program = "cpe-cli";
    options.home = args.home;
    options.loopback = args.loopback;
    options.holder = args.holder;
    options.heartbeatCheck = args.heartbeatCheck;
    // answers_ is declared before engine_, so it is built before this callback can fire and is
    // destroyed after the engine.
    options.answerObserver = [this](const ap_packet_info& packet) { answers_.Record(packet); };
    engine_ = std::make_unique<Engine>(std::move(options));
}

CliSession::~CliSession() =
    default; // the engine's stack: the link releases the devices before the store goes

int CliSession::Start(std::ostream& err) {
    switch (engine_->Begin()) {
    case Engine::Start::Running:
        break;
    case Engine::Start::AnotherInstance:
        err << "cpe-cli: " << InstanceRefusal(engine_->instance()) << "\n";
        return kExitAnotherInstance;
    case Engine::Start::LockFailed:
        err << "cpe-cli: " << engine_->instance().error() << "\n";
        return kExitFailure;
    }
    if (!engine_->storeOpen()) {
        err << "cpe-cli: the device database cannot be opened in " << engine_->paths().dataDir.string()
            << ": " << engine_->storeError() << "\n";
        return kExitFailure;
    }
    if (!engine_->linkRunning()) {
        err << "cpe-cli: the sockets cannot be opened: " << engine_->linkError() << "\n";
        return kExitSockets;
    }
    return kExitOk;
}

bool CliSession::Discover(int seconds, bool macFilter, const MacBytes& mac) {
    BeginDiscovery(link(), macFilter, mac);
    LOG_INFO("cpe-cli search for %d s%s", seconds, engine_->loopback() ? " (loopback)" : "");
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    // With seconds 5, the pass at 3 s follows BeginDiscovery's pass and the search ends at 5 s;
    // with 0 it returns true before waiting.
    auto nextPass = start + std::chrono::seconds(kPassSeconds); // the first pass went out above
    for (;;) {
        const auto now = Clock::now();
        if (now >= end) {
            return true;
        }
        if (now >= nextPass) {
            link().SendDiscover();
            nextPass += std::chrono::seconds(kPassSeconds);
        }
        const auto until = std::min(nextPass, end);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // The wait runs to the next pass or the end, whichever comes first, and lasts at least 1
        // ms, so a rounded-down zero does not return without waiting.
        if (WaitForStopSignal(static_cast<int>(std::max<long long>(wait, 1)))) {
            return false;
        }
    }
}

int CliSession::SearchBeforeActing(std::ostream& err) {
    if (Discover(args_.seconds)) {
        return kExitOk;
    }
    LOG_INFO("stop signal during the search; nothing sent");
    err << "cpe-cli: interrupted during the search; nothing was sent\n";
    return kExitInterrupted;
}

int CliSession::StartAndSearch(std::ostream& err) {
    if (const int rc = Start(err); rc != kExitOk) {
        return rc;
    }
    return SearchBeforeActing(err);
}

std::optional<ap_info_stu> CliSession::Find(const std::string& mac) {
    ap_info_stu record;
    // The store hands back zeros for a MAC it does not have.
    if (store().GetApInfo(mac, record) && record.mac() == mac) {
        return record;
    }
    return std::nullopt;
}

std::chrono::milliseconds CliSession::RetryBudget() const {
    const Settings& s = engine_->settings();
    // With retransmissionMax 3 and an interval of 1000, the budget is (3 + 2) × 1000 + 500 = 5500
    // ms; an interval below 1 counts as 1.
    return std::chrono::milliseconds((s.retransmissionMax + 2) * std::max(s.retransmissionInterval, 1)) +
           kBudgetMargin;
}

} // namespace cpe::cli
