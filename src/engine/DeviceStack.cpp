#include "engine/DeviceStack.h"

#include <algorithm>

namespace cpe {
namespace {

// A verification gives up on a request's answer one interval after its last retransmission
// plus this margin.
constexpr std::chrono::milliseconds kBudgetMargin{500};

// The link's answers go to the stack's book as well as to the program's own observer.
LinkOptions Recorded(LinkOptions options, AnswerBook& answers) {
    options.answerObserver = [&answers,
                              observer = std::move(options.answerObserver)](const ap_packet_info& p) {
        answers.Record(p);
        if (observer) {
            observer(p);
        }
    };
    return options;
}

} // namespace

DeviceStack::DeviceStack(DeviceStackOptions options)
    : store_(std::make_unique<CSqlManagement>(options.dataFolder, std::move(options.storeNotifier))),
      storePort_(std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store_)),
      link_(std::make_unique<AcTransmitManage>(*storePort_, Recorded(std::move(options.link), answers_))),
      pageLink_(std::make_unique<PageLinkAdapter>(*link_)),
      pageStore_(std::make_unique<PageStoreAdapter>(*store_)), retransmissionMax_(options.retransmissionMax),
      retransmissionIntervalMs_(options.retransmissionIntervalMs) {
    const int verifyEveryMs =
        options.verificationIntervalMs > 0 ? options.verificationIntervalMs : retransmissionIntervalMs_;
    const std::chrono::milliseconds interval(std::max(verifyEveryMs, 1));
    pageLink_->SetAnswers(&answers_, {interval * (std::max(retransmissionMax_, 0) + 2) + kBudgetMargin,
                                      interval, std::chrono::milliseconds{0}});
}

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
