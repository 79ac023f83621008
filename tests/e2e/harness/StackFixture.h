#pragma once

#include "SimFixture.h"
#include "engine/DeviceStack.h"
#include "forms/common/page_services.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cpe::e2e {

// Longer than any end-to-end test may run, so the link's own retransmission never repeats a
// request while a test waits: a test that counts requests sees each one once, however slow the
// machine. Tests of retransmission set their own interval or drive the passes themselves.
constexpr int kQuietRetransmissionMs = 10 * 60 * 1000;
// A change's verification still asks again for a fresh report in the console's rhythm, so a
// device that restarts after a save (VLAN) is seen back within the test's waits.
constexpr int kVerificationIntervalMs = 2000;

// The operator's messages and questions in the order they came; questions get `confirm`.
class RecordingMessages final : public IOperatorMessages {
public:
    std::vector<std::string> shown;
    bool confirm = true;

    void ShowMessage(const std::string& text, MessageIcon, bool) override { shown.push_back(text); }
    bool Confirm(const std::string& text) override {
        shown.push_back(text);
        return confirm;
    }
};

// What a wait does on the way every `period` (a discovery, a page's timer); the first time at
// once with `atStart`, else after one period.
struct Every {
    std::function<void()> run;
    std::chrono::milliseconds period{1000};
    bool atStart = false;
};

// A test with cpe-sim (SimFixture) and the programs' own device stack (store in the test's folder,
// link, the forms' adapters), taken down before the simulator is stopped.
class StackFixture : public SimFixture {
protected:
    void TearDown() override;

    // The store in the test's folder, loopback or the system's adapters, the link's timer
    // threads on, quiet retransmission.
    DeviceStackOptions StackOptions(bool loopback = true) const;
    // Builds the stack and, with `start`, opens the link; a stack that cannot fails the test.
    void OpenStack(DeviceStackOptions options, bool start = true);
    void OpenStack(bool loopback = true) { OpenStack(StackOptions(loopback)); }
    // Takes the stack down (the link releases its devices first); later calls do nothing.
    void CloseStack();

    // Waits for `done`, running `tick` on its period, within `timeout`.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                   const Every& tick = {});
    // A discovery now and every second after until `done`, within `timeout`.
    bool DiscoverUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    std::size_t StoredCount();

    // One step of a wait: a short sleep; pages run their event loop instead.
    virtual void Pump();

    DeviceStack& Stack() { return *stack_; }

    // The stack's parts once it is open.
    CSqlManagement* store = nullptr;
    AcTransmitManage* link = nullptr;
    PageLinkAdapter* pageLink = nullptr;
    PageStoreAdapter* pageStore = nullptr;

private:
    std::unique_ptr<DeviceStack> stack_;
};

} // namespace cpe::e2e
