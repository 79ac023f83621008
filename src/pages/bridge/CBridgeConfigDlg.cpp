/*
 * Builds the bridge wizard dialog around a BridgeWizardForm that holds the current page and
 * decides every step. The dialog only mirrors the form's state in its pages and footer buttons.
 * Next and Back go to the form first and then redraw through ShowCurrentPage, refreshing a page
 * the form has just entered. Missing message or survey services are replaced by objects the dialog
 * owns.
 */
#include "pages/bridge/CBridgeConfigDlg.h"

#include "lang/language.h"
#include "link/log.h"
#include "pages/bridge/CBridgeFinishDlg.h"
#include "pages/bridge/CBridgeIPSetDlg.h"
#include "pages/bridge/CBridgeSecureDlg.h"
#include "shell/widgets/CTButtonPicture.h"

#include <tuple>
#include <utility>

namespace cpe {
namespace {

constexpr QSize kDialogSize(720, 500); // the survey page is 700 x 330

// Without a survey table the wizard still opens; the security page then starts from zeros.
class NoSurveyStore final : public ISurveyStore {
public:
    // Each call fails and finds nothing.
    bool ClearOtherApInfo() override { return false; }
    bool GetOtherApList(int, std::vector<config_otherwl_basic>& list, bool) override {
        list.clear();
        return false;
    }
    bool GetOtherApInfo(const std::string&, config_otherwl_basic&) override { return false; }
};

} // namespace

CBridgeConfigDlg::CBridgeConfigDlg(PageServices& services, const ap_info_stu& device,
                                   const BridgeTarget& target, QWidget* surveyPage,
                                   ISurveySelection& selection, QWidget* parent)
    : CTabbedEditorDlg(services.look ? *services.look : ShellLook{}, CPE_TR("Device bridge"), kDialogSize,
                       parent, Navigation::kSteps) {
    setObjectName("CBridgeConfigDlg");
    // A replacement is kept in a unique_ptr member so that the reference the form holds stays
    // valid for the dialog's whole life.
    IOperatorMessages* messages = services.messages;
    if (!messages) {
        ownMessages_ = std::make_unique<OperatorMessageBox>(this);
        messages = ownMessages_.get();
    }
    ISurveyStore* survey = services.survey;
    if (!survey) {
        LOG_ERROR("no survey table for the bridge wizard");
        ownSurvey_ = std::make_unique<NoSurveyStore>();
        survey = ownSurvey_.get();
    }
    form_ = std::make_unique<BridgeWizardForm>(
        BridgeWizardForm::Services{*services.link, *services.store, *survey, selection, *messages}, device,
        target);

    // These pages are built after form_ because they edit the form's security and IP parts.
    security_ = new CBridgeSecureDlg(look(), form_->security());
    ip_ = new CBridgeIPSetDlg(look(), form_->ip());
    finish_ = new CBridgeFinishDlg(look());
    // Each entry's index must equal the position AddPage returns, which the assert checks in debug
    // builds; a null survey page becomes an empty widget so the later pages keep their indexes.
    const std::pair<int, QWidget*> pages[] = {
        {BridgeWizardForm::kSurveyPage, surveyPage ? surveyPage : new QWidget},
        {BridgeWizardForm::kSecurityPage, security_},
        {BridgeWizardForm::kIpPage, ip_},
        {BridgeWizardForm::kFinishPage, finish_}};
    for (const auto& [index, page] : pages) {
        [[maybe_unused]] const int added = AddPage(page);
        Q_ASSERT(added == index);
    }

    std::tie(back_, next_) = AddFooterButtons(CPE_TR("Back"), CPE_TR("Next"));
    back_->setObjectName("button1001");
    next_->setObjectName("button1074");
    connect(back_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnBack);
    connect(next_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnNext);
    // Sets the first page and the button states before the dialog is first shown.
    ShowCurrentPage();
}

CBridgeConfigDlg::~CBridgeConfigDlg() = default;

void CBridgeConfigDlg::ShowCurrentPage() {
    SelectTab(form_->page());
    back_->setVisible(form_->backVisible());
    next_->setEnabled(form_->nextEnabled());
    next_->SetText(Tr(form_->nextText()));
}

void CBridgeConfigDlg::SetNextEnabled(bool enabled) {
    form_->SetSurveyNextEnabled(enabled);
    // The form combines the survey tick with the current page, so the button takes the form's
    // answer rather than `enabled` itself.
    next_->setEnabled(form_->nextEnabled());
}

void CBridgeConfigDlg::OnNext() {
    // The IP page writes its fields into the form first, so the form judges and saves what is on
    // screen.
    if (form_->page() == BridgeWizardForm::kIpPage) {
        ip_->Store();
    }
    switch (form_->Next()) {
    case BridgeWizardForm::Step::kSaved:
        accept();
        return;
    case BridgeWizardForm::Step::kMoved:
        // A forward move opens a page the form has just initialised.
        if (form_->page() == BridgeWizardForm::kSecurityPage) {
            security_->Refresh();
        } else if (form_->page() == BridgeWizardForm::kIpPage) {
            ip_->Refresh();
        }
        ShowCurrentPage();
        return;
    case BridgeWizardForm::Step::kStayed: {
        // Focus moves only for a refusal on the security page that names a control; its focus
        // value is read as that page's control enum.
        const auto& refusal = form_->lastRefusal();
        if (refusal && refusal->focus != TabRefusal::kNoFocus &&
            form_->page() == BridgeWizardForm::kSecurityPage) {
            if (QWidget* widget = security_->control(static_cast<BridgeSecureControl>(refusal->focus))) {
                widget->setFocus();
            }
        }
        return;
    }
    }
}

void CBridgeConfigDlg::OnBack() {
    form_->Back();
    ShowCurrentPage();
}

void CBridgeConfigDlg::reject() {
    // The form closes before the base class ends the dialog.
    form_->Close();
    CTabbedEditorDlg::reject();
}

} // namespace cpe
