#include "pages/config/CIPSetDlg.h"

#include "forms/rules/address_rules.h"
#include "forms/rules/character_rules.h"
#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTEdit.h"

#include <QGridLayout>
#include <QLabel>

namespace cpe {
namespace {

constexpr int kMargin = 16;
constexpr int kRowSpacing = 8;

} // namespace

CIPSetDlg::CIPSetDlg(const ShellLook& look, const ap_info_stu& record, IDeviceListStore& store,
                     IOperatorMessages& messages, QWidget* parent)
    : QWidget(parent), form_(record, store), messages_(messages) {
    PrepareTabBody(look, this, "CIPSetDlg");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(kRowSpacing);
    const char* keys[kIpAddressControls] = {CPE_TR("IP_Address"), CPE_TR("Sub_Network"), CPE_TR("Gate_Way"),
                                            CPE_TR("Major_Dns"), CPE_TR("Dns")};
    const char* names[kIpAddressControls] = {"ip", "mask", "gateway", "dns1", "dns2"};
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        QLabel* label = MakeTabLabel(look, keys[i], this);
        auto* control = new CIpAddressCtrl(this);
        control->setObjectName(names[i]);
        control->setAccessibleName(label->text());
        const auto bytes = ParseDottedAddress(form_.state().addresses[i]);
        control->setAddress(bytes.value_or(IpBytes{}));
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(control, static_cast<int>(i), 1, Qt::AlignLeft);
        addresses_[i] = control;
    }
    const int nameRow = static_cast<int>(kIpAddressControls);
    QLabel* nameLabel = MakeTabLabel(look, CPE_TR("Wireless_location"), this);
    name_ = MakeTabEdit(static_cast<int>(kNameByteLimit), false, this);
    name_->setObjectName("name");
    name_->setText(QString::fromStdU32String(form_.state().name));
    name_->setAccessibleName(nameLabel->text());
    grid->addWidget(nameLabel, nameRow, 0);
    grid->addWidget(name_, nameRow, 1);
    grid->setRowStretch(nameRow + 1, 1);
    grid->setColumnStretch(1, 1);
    AlignTabLabels(this);
}

bool CIPSetDlg::Collect(IpTabResult& result) {
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        form_.state().addresses[i] = addresses_[i]->dottedText();
    }
    form_.state().name = name_->text().toStdU32String();
    const auto refusal = form_.Collect(result);
    if (!refusal) {
        return true;
    }
    ShowRefusal(messages_, *refusal, name_);
    return false;
}

} // namespace cpe
