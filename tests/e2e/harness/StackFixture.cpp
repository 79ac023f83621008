/*
 * Builds the device stack for a test in the test's folder and exposes its parts through plain
 * pointers. It also polls a condition, optionally running a periodic action on the way. TearDown
 * closes the stack before SimFixture stops the simulator. CloseStack clears the pointers, so none
 * of them outlives the stack.
 */
#include "StackFixture.h"

#include <thread>

namespace cpe::e2e {

namespace {
constexpr std::chrono::milliseconds kWaitStep{10};
}

void StackFixture::TearDown() {
    CloseStack();
    SimFixture::TearDown();
}

DeviceStackOptions StackFixture::StackOptions(bool loopback) const {
    DeviceStackOptions options;
    options.dataFolder = Folder();
    options.link.loopback = loopback;
    options.retransmissionIntervalMs = kQuietRetransmissionMs;
    options.verificationIntervalMs = kVerificationIntervalMs;
    return options;
}

void StackFixture::OpenStack(DeviceStackOptions options, bool start) {
    stack_ = std::make_unique<DeviceStack>(std::move(options));
    // ASSERT returns only from OpenStack, so callers such as OpenPage check HasFatalFailure before
    // they use the stack's parts.
    ASSERT_TRUE(stack_->storeOpen());
    store = &stack_->store();
    link = &stack_->link();
    pageLink = &stack_->pageLink();
    pageStore = &stack_->pageStore();
    if (start) {
        ASSERT_TRUE(stack_->Start()) << stack_->linkError();
    }
}

void StackFixture::CloseStack() {
    stack_.reset();
    store = nullptr;
    link = nullptr;
    pageLink = nullptr;
    pageStore = nullptr;
}

bool StackFixture::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             const Every& tick) {
    const auto start = std::chrono::steady_clock::now();
    // With atStart, the first tick runs on the first pass. Later ticks are due one period after
    // the previous due time, not after the time they actually ran.
    auto next = start + (tick.atStart ? std::chrono::milliseconds(0) : tick.period);
    while (std::chrono::steady_clock::now() - start < timeout) {
        if (tick.run && std::chrono::steady_clock::now() >= next) {
            tick.run();
            next += tick.period;
        }
        Pump();
        if (done()) {
            return true;
        }
    }
    // One last check after the timeout, so a condition that came true during the final Pump still
    // counts.
    return done();
}

bool StackFixture::DiscoverUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return WaitUntil(done, timeout,
                     {[this] { link->SendDiscover(); }, std::chrono::milliseconds(1000), true});
}

std::size_t StackFixture::StoredCount() {
    std::vector<std::string> macs;
    store->GetAllApMac(macs);
    return macs.size();
}

void StackFixture::Pump() {
    std::this_thread::sleep_for(kWaitStep);
}

} // namespace cpe::e2e
