#pragma once

#include "forms/bridge/CBridgeIPSetForm.h"
#include "forms/bridge/CBridgeSecureForm.h"
#include "forms/bridge/bridge_verification.h"
#include "forms/common/PageWorker.h"
#include "forms/common/bridge_seams.h"
#include "forms/common/page_services.h"

#include <optional>

namespace cpe {

// The bridge wizard without widgets: survey, security, IP and finish pages walked by Next and
// Back, and Save's bridge request. The survey page is the view's; the wizard reads its tick.
class BridgeWizardForm {
public:
    enum Page { kSurveyPage = 0, kSecurityPage = 1, kIpPage = 2, kFinishPage = 3 };
    enum class Step { kStayed, kMoved, kSaved };

    struct Services {
        IPageLink& link;
        IDeviceListStore& store;
        ISurveyStore& survey;
        ISurveySelection& selection;
        IOperatorMessages& messages;
    };

    BridgeWizardForm(const Services& services, const ap_info_stu& device, const BridgeTarget& target);
    ~BridgeWizardForm();

    int page() const { return page_; }
    bool backVisible() const { return page_ != kSurveyPage; }
    bool nextEnabled() const { return page_ != kSurveyPage || surveyNextEnabled_; }
    // "Next" until the finish page, then "Save" (a language key).
    const char* nextText() const;

    // The survey page's word on "Next": enabled exactly while one access point is ticked.
    void SetSurveyNextEnabled(bool enabled) { surveyNextEnabled_ = enabled; }

    // Next or Save. A refusal has been shown through the messages when the step stays; its
    // focus is in lastRefusal().
    Step Next();
    void Back();
    // The close button: the survey table is emptied and nothing is sent.
    void Close();

    CBridgeSecureForm& security() { return security_; }
    CBridgeIPSetForm& ip() { return ip_; }
    const std::optional<TabRefusal>& lastRefusal() const { return lastRefusal_; }
    // Waits for a send started by Save (tests and the owner's teardown).
    void JoinSend() { sender_.Join(); }
    // What Save sent, once it has: the page verifies the station against it.
    const std::optional<BridgeSave>& saved() const { return saved_; }

private:
    bool Refused(std::optional<TabRefusal> refusal);
    void Save();
    static void SetBridgeThreadFunc(IPageLink& link, const BridgeTarget& target,
                                    const BridgePayload& payload);

    Services services_;
    ap_info_stu device_;
    const BridgeTarget& target_;
    int page_ = kSurveyPage;
    bool surveyNextEnabled_ = false;
    CBridgeSecureForm security_;
    CBridgeIPSetForm ip_;
    BridgeSecurityBlock securityBlock_{};
    IpPayload ipBlock_{};
    std::optional<TabRefusal> lastRefusal_;
    std::string apMac_; // the access point ticked on the survey page
    std::optional<BridgeSave> saved_;
    PageWorker sender_;
};

} // namespace cpe
