/*
 * Walks the wizard's four pages with Next and Back. The survey page hands the ticked access point
 * to the security form, and the security and IP forms each collect a block or refuse. Next on the
 * finish page calls Save, which builds the bridge payload from the two collected blocks and sends
 * it on a worker thread. Save then records what was saved and empties the survey table, and the
 * destructor waits for that send.
 */
#include "forms/bridge/BridgeWizardForm.h"

#include "forms/config/CIPSetForm.h" // AddressingBlockOf
#include "forms/requests/ip_range.h"
#include "lang/language.h"
#include "link/bytes.h"
#include "link/log.h"
#include "link/message_types.h"

namespace cpe {

BridgeWizardForm::BridgeWizardForm(const Services& services, const ap_info_stu& device,
                                   const BridgeTarget& target)
    : services_(services), device_(device), target_(target), ip_(services.store) {}

// A send still running finishes: it holds its own copy of the request.
BridgeWizardForm::~BridgeWizardForm() {
    sender_.Join();
}

const char* BridgeWizardForm::nextText() const {
    return page_ == kFinishPage ? CPE_TR("Save") : CPE_TR("Next");
}

// Keeps the refusal for lastRefusal() and shows it at once. Returns true when there was one, so
// Next stays on the page.
bool BridgeWizardForm::Refused(std::optional<TabRefusal> refusal) {
    lastRefusal_ = std::move(refusal);
    if (lastRefusal_) {
        services_.messages.ShowMessage(lastRefusal_->text, lastRefusal_->icon,
                                       lastRefusal_->applicationCaption);
        return true;
    }
    return false;
}

BridgeWizardForm::Step BridgeWizardForm::Next() {
    lastRefusal_.reset();
    switch (page_) {
    case kSurveyPage: {
        const std::string mac = services_.selection.TickedApMac();
        if (!surveyNextEnabled_ || mac.empty()) {
            return Step::kStayed;
        }
        config_otherwl_basic ap;
        // An access point missing from the store gives a default-constructed record to Initialise.
        if (!services_.survey.GetOtherApInfo(mac, ap)) {
            ap = config_otherwl_basic{};
        }
        security_.Initialise(BridgeRadioOf(device_), ap);
        apMac_ = mac;
        page_ = kSecurityPage;
        return Step::kMoved;
    }
    case kSecurityPage:
        // Reset first, so a refused step leaves no earlier block behind.
        securityBlock_ = BridgeSecurityBlock{};
        if (Refused(security_.Collect(securityBlock_))) {
            LOG_ERROR("check Bridge_Secure_Page data error");
            return Step::kStayed;
        }
        ip_.Initialise(AddressingBlockOf(device_));
        page_ = kIpPage;
        return Step::kMoved;
    case kIpPage:
        ipBlock_ = IpPayload{};
        if (Refused(ip_.Collect(ipBlock_))) {
            LOG_ERROR("check Bridge_IP_Set_Page data error");
            return Step::kStayed;
        }
        page_ = kFinishPage;
        return Step::kMoved;
    default:
        // Next reaches this from kFinishPage, and Step::kSaved tells the caller that the request
        // is on its way.
        Save();
        return Step::kSaved;
    }
}

void BridgeWizardForm::Back() {
    if (page_ > kSurveyPage) {
        --page_;
    }
}

void BridgeWizardForm::Close() {
    services_.survey.ClearOtherApInfo();
}

void BridgeWizardForm::Save() {
    // The target is copied because target_ is a reference the worker may outlive. The link is
    // captured by reference and must outlive the send, which the destructor's join covers.
    const BridgeTarget target = target_;
    const BridgePayload payload = BuildBridgePayload(securityBlock_, ipBlock_);
    IPageLink& link = services_.link;
    // One request, sent whole even when the wizard goes away at once.
    sender_.Start([&link, target, payload](std::stop_token) { SetBridgeThreadFunc(link, target, payload); });
    // saved_ carries the ticked access point's MAC and the new IP text, read from the collected IP
    // block.
    saved_ = BridgeSave{apMac_, IpText(ipBlock_.data() + ip_set_offset::kIp)};
    services_.survey.ClearOtherApInfo();
}

void BridgeWizardForm::SetBridgeThreadFunc(IPageLink& link, const BridgeTarget& target,
                                           const BridgePayload& payload) {
    LOG_INFO("Start SetBridgeThreadFunc");
    LOG_INFO("data struct is config_bridge");
    LOG_INFO("send date_len:%d, ip:%s, mac:%s, msg_type:KORVA_APBridgeSetRequest",
             static_cast<int>(payload.size()), target.ip.c_str(), target.mac.c_str());
    link.SendPacketMutilcast(target.ip, KORVA_APBridgeSetRequest, payload, target.mac, true);
    LOG_INFO("End SetBridgeThreadFunc");
}

} // namespace cpe
