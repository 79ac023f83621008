/*
 * Holds the value chosen in a bridge or AIRSLOT dialog and hands the whole send to the page's
 * worker of that kind on Save. Everything the worker needs except the link is copied into it when
 * Save runs, so later changes to the form do not touch a running send.
 */
#include "forms/status/SwitchSetForm.h"

#include "forms/status/status_verification.h"
#include "lang/language.h"

namespace cpe {

SwitchSetForm::SwitchSetForm(SwitchKind kind, IPageLink& link, PageWorker& worker,
                             std::vector<SelectionRecord> queue, int initialValue, std::function<void()> done,
                             ChangeOutcome* outcome)
    : kind_(kind), link_(link), worker_(worker), queue_(std::move(queue)), value_(initialValue != 0 ? 1 : 0),
      done_(std::move(done)), outcome_(outcome) {}

const char* SwitchSetForm::title() const {
    return kind_ == SwitchKind::TransparentBridge ? CPE_TR("Set Bridge") : CPE_TR("AIRSLOT");
}

void SwitchSetForm::Save() {
    // Without an outcome the ticket is 0 and goes unused.
    const std::uint64_t ticket = outcome_ ? outcome_->Begin() : 0;
    worker_.Start([&link = link_, kind = kind_, queue = queue_, payload = payload(), enable = enabled(),
                   done = done_, outcome = outcome_, ticket](std::stop_token stop) {
        auto send = [&](IPageLink& to) { SendSwitchRequests(to, kind, queue, payload, stop); };
        if (outcome) {
            outcome->SendAndJudge(
                ticket, link, RecordsOf(queue), send,
                [&](const ap_info_stu&) { return SwitchVerification(kind, enable); }, stop);
        } else {
            send(link);
        }
        // A stopped worker skips `done`, so it does not arm the page's refresh.
        if (done && !stop.stop_requested()) {
            done();
        }
    });
}

} // namespace cpe
