#include "pages/bridge/CBridgeDlg.h"

#include "lang/language.h"
#include "pages/bridge/CBridgeConfigDlg.h"
#include "pages/bridge/CBridgeSearcgAPDlg.h"
#include "pages/common/dialog_parts.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/translate_window.h"

#include <QBitmap>
#include <QTableView>

namespace cpe {
namespace {

constexpr QRect kOperateImage(0, 0, 50, 16);

// An empty survey table for a console without one.
class NoSurveyStore final : public ISurveyStore {
public:
    bool ClearOtherApInfo() override { return true; }
    bool GetOtherApList(int, std::vector<config_otherwl_basic>& list, bool) override {
        list.clear();
        return true;
    }
    bool GetOtherApInfo(const std::string&, config_otherwl_basic& record) override {
        record = config_otherwl_basic{};
        return true;
    }
};

ISurveyStore& SurveyStoreOf(const PageServices& services) {
    static NoSurveyStore none;
    return services.survey ? *services.survey : none;
}

} // namespace

QPixmap BridgeOperatePicture(const ShellLook& look) {
    QPixmap picture(look.LanguageSkin("bridge"));
    if (picture.isNull()) {
        return picture;
    }
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return picture.copy(kOperateImage.intersected(picture.rect()));
}

CBridgeDlg::CBridgeDlg(const ShellLook& look, PageServices services, CChildDlg* container)
    : OperateListPage(look, std::move(services), container, "page135") {
    form_ = std::make_unique<BridgePageForm>(*services_.store, *services_.link, *host_, *timers_, messages());
    form_->SetWizardLauncher([this](const ap_info_stu& device) { return RunWizard(device); });
    if (services_.status) {
        form_->SetStatusStore(*services_.status);
    }
    DeviceListPanel::Look panelLook;
    panelLook.title = CPE_TR("Device bridge");
    panelLook.picture = BridgeOperatePicture(look_);
    panelLook.statusInOnlineColour = true;
    BuildPanel(panelLook, BridgePageForm::kPageId, container);
    form_->SetOutcomeShown([this](const std::string& text, bool failure) {
        panel_->ShowNotice(QString::fromStdString(text), failure);
    });
}

void CBridgeDlg::OnCellClicked(const QModelIndex& index) {
    if (index.isValid()) {
        form_->OnCellClicked(index.row(), index.column());
    }
}

// The one place the wizard is built: the survey page is its first page.
std::optional<BridgeSave> CBridgeDlg::RunWizard(const ap_info_stu& device) {
    ISurveyStore& survey = SurveyStoreOf(services_);
    auto* surveyPage = new CBridgeSearcgAPDlg(look_, survey, *services_.link, *form_);
    PageServices services = services_;
    services.look = &look_;
    services.survey = &survey;
    services.messages = &messages();
    CBridgeConfigDlg wizard(services, device, form_->target(), surveyPage, *surveyPage, this);
    connect(surveyPage, &CBridgeSearcgAPDlg::nextEnabledChanged, &wizard, &CBridgeConfigDlg::SetNextEnabled);
    panel_->ShowNotice({}, false); // a new attempt: the last outcome no longer stands
    const bool accepted = services_.RunDialog(wizard) == QDialog::Accepted;
    // However the wizard ended, the next one starts from an empty table.
    survey.ClearOtherApInfo();
    if (!accepted) {
        return std::nullopt;
    }
    // A test may accept the dialog without walking it: the page still watches for the answer.
    return wizard.form().saved().value_or(BridgeSave{});
}

} // namespace cpe
