#pragma once

#include "forms/bridge/BridgeWizardForm.h"
#include "forms/common/bridge_seams.h"
#include "pages/common/CTabbedEditorDlg.h"
#include "pages/common/QtPageServices.h"

#include <memory>

namespace cpe {

class CBridgeFinishDlg;
class CBridgeIPSetDlg;
class CBridgeSecureDlg;
class CTButtonPicture;

// The bridge wizard (145) of one device: the survey page it is given, then the security, IP and
// finish pages, stepped through with "Back" and "Next"/"Save" in the editor's footer (a tabbed
// editor without its tab row; page i is the form's page i). Save sends the bridge request and
// ends the dialog; the close button ends it without sending. The dialog takes `surveyPage` as its
// child (it is deleted with the dialog); `target` is read at Save and must outlive the dialog.
class CBridgeConfigDlg : public CTabbedEditorDlg {
    Q_OBJECT
public:
    CBridgeConfigDlg(PageServices& services, const ap_info_stu& device, const BridgeTarget& target,
                     QWidget* surveyPage, ISurveySelection& selection, QWidget* parent);
    ~CBridgeConfigDlg() override;

    BridgeWizardForm& form() { return *form_; }
    CBridgeSecureDlg* securityPage() const { return security_; }
    CBridgeIPSetDlg* ipPage() const { return ip_; }
    CTButtonPicture* backButton() const { return back_; }
    CTButtonPicture* nextButton() const { return next_; }

    void OnNext();
    void OnBack();
    void reject() override;

public slots:
    // The survey page's word: enabled exactly while one access point is ticked.
    void SetNextEnabled(bool enabled);

private:
    void ShowCurrentPage();

    std::unique_ptr<IOperatorMessages> ownMessages_;
    std::unique_ptr<ISurveyStore> ownSurvey_;
    std::unique_ptr<BridgeWizardForm> form_;
    CBridgeSecureDlg* security_ = nullptr;
    CBridgeIPSetDlg* ip_ = nullptr;
    CBridgeFinishDlg* finish_ = nullptr;
    CTButtonPicture* back_ = nullptr;
    CTButtonPicture* next_ = nullptr;
};

} // namespace cpe
