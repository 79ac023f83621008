#pragma once

#include "forms/bridge/BridgeSurveyForm.h"
#include "forms/bridge/bridge_verification.h"
#include "forms/common/ChangeOutcome.h"
#include "forms/common/DeviceListForm.h"
#include "forms/common/PageWorker.h"
#include "forms/common/bridge_seams.h"
#include "lang/language.h"

#include <atomic>
#include <functional>

namespace cpe {

// The bridge page without its widgets: the stored devices with an "Operate" cell per row that
// opens the bridge wizard for that device, the bridge target the survey and the wizard read, and
// the worker that sends the survey request.
class BridgePageForm : public ISurveyRequester {
public:
    static constexpr int kPageId = 135;
    static constexpr int kRefreshTimer = 1000;
    static constexpr int kRefreshDelayMs = 2000;
    // After Save the page watches the device's status for the answer to the bridge request, as
    // long as the retransmissions can take (three resends two seconds apart) and a little more.
    static constexpr int kOutcomeTimer = 1001;
    static constexpr int kOutcomeTickMs = 250;
    static constexpr int kOutcomeTicks = 48;
    // Once the answer is told: looks for the station's fresh report.
    static constexpr int kVerifyTimer = 1002;
    static constexpr int kVerifyPollMs = 250;
    // Runs the wizard for the device (a copy of its stored record) and returns when it closes:
    // what was saved (the bridge request is on its way), nothing when it was closed.
    using WizardLauncher = std::function<std::optional<BridgeSave>(const ap_info_stu& device)>;
    // The outcome of a saved wizard, told once: the status text ("Bridge success", "Bridge
    // fail") or that the device did not answer; `failure` for all but success.
    using OutcomeShown = std::function<void(const std::string& text, bool failure)>;

    BridgePageForm(IDeviceListStore& store, IPageLink& link, IPageHost& host, IPageTimers& timers,
                   IOperatorMessages& messages);

    DeviceListForm& list() { return list_; }
    const DeviceListForm& list() const { return list_; }
    int operateColumn() const { return operateColumn_; }
    void SetWizardLauncher(WizardLauncher launcher) { openWizard_ = std::move(launcher); }
    void SetOutcomeShown(OutcomeShown shown) { outcomeShown_ = std::move(shown); }
    // Where the page reads and resets the device's status for the outcome; without it the page
    // tells no outcome of its own.
    void SetStatusStore(IDeviceStatusStore& status) { status_ = &status; }
    bool watchingOutcome() const { return outcomeTicksLeft_ > 0; }

    // A click on a grid cell (row from 0 below the header); "Operate" runs the whole sequence:
    // the row becomes the target, the container's refresh pauses, the mode switch is checked, the
    // wizard runs, the refresh resumes and the list is read again two seconds later.
    void OnCellClicked(int row, int column);
    void OnTimer(int id);

    const BridgeTarget& target() const { return target_; }
    // SearchApThreadFunc on the survey worker, for the current target.
    void RequestSurvey() override;
    int TargetTypeCode() const override { return target_.typeCode; }
    bool RequestSent() const override { return requestSent_; }
    PageWorker& surveyWorker() { return surveyWorker_; }

private:
    IDeviceListStore& store_;
    IPageLink& link_;
    IPageHost& host_;
    IPageTimers& timers_;
    IOperatorMessages& messages_;
    DeviceListForm list_;
    int operateColumn_;
    BridgeTarget target_;
    WizardLauncher openWizard_;
    OutcomeShown outcomeShown_;
    IDeviceStatusStore* status_ = nullptr;
    int outcomeTicksLeft_ = 0;
    ap_info_stu opened_; // the station as the wizard opened it
    BridgeSave saved_;
    int answered_ = 0; // the status the answer set; 0 while none came
    ChangeOutcome verification_;
    void RunWizard(const ap_info_stu& record);
    void OnOutcomeTick();
    void VerifyStation(int status);
    void ShowVerification();
    std::atomic<bool> requestSent_{true};
    PageWorker verifyWorker_;
    PageWorker surveyWorker_; // last: stopped before the rest goes
};

// "Bridge success" or "Bridge fail": the device answered a bridge request.
bool IsBridgeOutcome(int status);

// The mode switch positions in which a device may be turned into a station.
bool ModeSwitchAllowsBridge(int modeButtonStatus);

// The survey request to one device: type 6 with no payload, logged as the bridge page logs it.
void SearchApThreadFunc(IPageLink& link, const BridgeTarget& target);

// The refusal of "Operate" for a device whose mode switch is at the access-point position.
inline constexpr const char* kBridgeNoAnswer = CPE_TR("The device did not answer the bridge request");

inline constexpr const char* kModeSwitchRefusal = CPE_TR(
    "The Mode Switch is at AP position, please switch it to Off position to modify to other operating mode.");

} // namespace cpe
