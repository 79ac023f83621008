#include "engine/DeviceStack.h"

namespace cpe {

DeviceStack::DeviceStack(DeviceStackOptions options)
    : store_(std::make_unique<CSqlManagement>(options.dataFolder, std::move(options.storeNotifier))),
      storePort_(std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store_)),
      link_(std::make_unique<AcTransmitManage>(*storePort_, std::move(options.link))),
      pageLink_(std::make_unique<PageLinkAdapter>(*link_)),
      pageStore_(std::make_unique<PageStoreAdapter>(*store_)), retransmissionMax_(options.retransmissionMax),
      retransmissionIntervalMs_(options.retransmissionIntervalMs) {}

bool DeviceStack::Start() {
    linkRunning_ = link_->Init(retransmissionMax_, retransmissionIntervalMs_);
    return linkRunning_;
}

DeviceStack::~DeviceStack() {
    // The link releases the devices and joins its threads while the store still takes their rows.
    Shutdown();
    pageStore_.reset();
    pageLink_.reset();
    link_.reset();
    storePort_.reset();
    store_.reset(); // deletes data.mdb
}

} // namespace cpe
