#pragma once

#include "engine/PageLinkAdapter.h"
#include "link/AcTransmitManage.h"
#include "link/IDeviceStore.h"
#include "store/CSqlManagement.h"

#include <filesystem>
#include <memory>
#include <string>

namespace cpe {

struct DeviceStackOptions {
    std::filesystem::path dataFolder; // where data.mdb lives
    // Told when data.mdb cannot be opened or written (on the thread of the failing operation).
    CSqlManagement::Notifier storeNotifier;
    LinkOptions link;
    int retransmissionMax = 3;
    int retransmissionIntervalMs = 2000;
    // How often a change's verification asks again for its answer and fresh report; 0: the
    // retransmission interval. Tests that keep the link's retransmission quiet still verify in
    // the console's rhythm.
    int verificationIntervalMs = 0;
};

// The devices' side of every program: the store, the link wired to it, and the forms' seams on
// both (PageLinkAdapter, PageStoreAdapter), built in that order and taken down in reverse. The
// console, cpe-cli, the agent and the end-to-end tests all stand on one of these.
class DeviceStack {
public:
    // Opens the store and builds the link; nothing is sent or received before Start().
    explicit DeviceStack(DeviceStackOptions options);
    ~DeviceStack();
    DeviceStack(const DeviceStack&) = delete;
    DeviceStack& operator=(const DeviceStack&) = delete;

    // Opens the link's sockets and starts its threads; false (with linkError()) when it cannot.
    bool Start();

    bool storeOpen() const { return store_->IsOpen(); }
    bool linkRunning() const { return linkRunning_; }
    const std::string& linkError() const { return link_->error(); }

    // The link's ordered shutdown (type 17 to every managed device, threads joined); the store and
    // the adapters stay until destruction. Runs once.
    void Shutdown() { link_->Shutdown(); }

    CSqlManagement& store() { return *store_; }
    AcTransmitManage& link() { return *link_; }
    PageLinkAdapter& pageLink() { return *pageLink_; }
    PageStoreAdapter& pageStore() { return *pageStore_; }
    // Every answer the link handles, for the verification after a change.
    AnswerBook& answers() { return answers_; }

private:
    // Declared in construction order; destroyed in reverse.
    AnswerBook answers_;
    std::unique_ptr<CSqlManagement> store_;
    std::unique_ptr<DeviceStoreAdapter<CSqlManagement>> storePort_;
    std::unique_ptr<AcTransmitManage> link_;
    std::unique_ptr<PageLinkAdapter> pageLink_;
    std::unique_ptr<PageStoreAdapter> pageStore_;
    int retransmissionMax_;
    int retransmissionIntervalMs_;
    bool linkRunning_ = false;
};

} // namespace cpe
