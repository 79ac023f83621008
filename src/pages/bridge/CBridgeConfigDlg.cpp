#include "pages/bridge/CBridgeConfigDlg.h"

#include "lang/language.h"
#include "link/log.h"
#include "pages/bridge/CBridgeFinishDlg.h"
#include "pages/bridge/CBridgeIPSetDlg.h"
#include "pages/bridge/CBridgeSecureDlg.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"

namespace cpe {
namespace {

constexpr QSize kDialogSize(720, 500); // the survey page is 700 x 330
constexpr int kBodyTop = 44;
constexpr int kFooter = 58;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
constexpr const char* kButtonImage = "btn_pie.bmp";

// Without a survey table the wizard still opens; the security page then starts from zeros.
class NoSurveyStore final : public ISurveyStore {
public:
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
    : CTDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      look_(services.look ? *services.look : ShellLook{}) {
    setObjectName("CBridgeConfigDlg");
    setModal(true);
    resize(kDialogSize);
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

    close_ = DecorateDialog(look_, CPE_TR("Device bridge"), this);
    connect(close_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::reject);
    security_ = new CBridgeSecureDlg(look_, form_->security());
    ip_ = new CBridgeIPSetDlg(look_, form_->ip());
    finish_ = new CBridgeFinishDlg(look_);
    AddPage(BridgeWizardForm::kSurveyPage, surveyPage ? surveyPage : new QWidget);
    AddPage(BridgeWizardForm::kSecurityPage, security_);
    AddPage(BridgeWizardForm::kIpPage, ip_);
    AddPage(BridgeWizardForm::kFinishPage, finish_);

    const int top = height() - kFooter + (kFooter - kButtonHeight) / 2;
    const int middle = width() / 2;
    back_ = MakeDialogButton(look_, CPE_TR("Back"),
                             QRect(middle - kButtonWidth - 10, top, kButtonWidth, kButtonHeight), this,
                             kButtonImage);
    back_->setObjectName("button1001");
    next_ = MakeDialogButton(look_, CPE_TR("Next"), QRect(middle + 10, top, kButtonWidth, kButtonHeight),
                             this, kButtonImage);
    next_->setObjectName("button1074");
    AddLine(QLine(1, height() - kFooter, width() - 2, height() - kFooter));
    SetLineColor(look_.lineColor, 1);
    connect(back_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnBack);
    connect(next_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnNext);
    ShowCurrentPage();
}

CBridgeConfigDlg::~CBridgeConfigDlg() = default;

void CBridgeConfigDlg::AddPage(int index, QWidget* page) {
    page->setParent(this);
    page->setGeometry(1, kBodyTop, width() - 2, height() - kBodyTop - kFooter);
    page->hide();
    pages_[static_cast<std::size_t>(index)] = page;
}

void CBridgeConfigDlg::ShowCurrentPage() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->setVisible(static_cast<int>(i) == form_->page());
    }
    back_->setVisible(form_->backVisible());
    next_->setEnabled(form_->nextEnabled());
    next_->SetText(Tr(form_->nextText()));
}

void CBridgeConfigDlg::SetNextEnabled(bool enabled) {
    form_->SetSurveyNextEnabled(enabled);
    next_->setEnabled(form_->nextEnabled());
}

void CBridgeConfigDlg::OnNext() {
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
    form_->Close();
    CTDialog::reject();
}

} // namespace cpe
