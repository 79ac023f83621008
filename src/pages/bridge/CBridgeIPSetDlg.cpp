#include "pages/bridge/CBridgeIPSetDlg.h"

#include "forms/rules/address_rules.h"
#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CIpAddressCtrl.h"

#include <QGridLayout>
#include <QLabel>

namespace cpe {
namespace {

constexpr int kMargin = 24;
constexpr int kRowSpacing = 10;

} // namespace

CBridgeIPSetDlg::CBridgeIPSetDlg(const ShellLook& look, CBridgeIPSetForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    PrepareTabBody(look, this, "CBridgeIPSetDlg");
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
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(control, static_cast<int>(i), 1, Qt::AlignLeft);
        addresses_[i] = control;
    }
    const int hintRow = static_cast<int>(kIpAddressControls);
    auto* hint = new QLabel(Tr(CPE_TR("Toptip")), this);
    hint->setObjectName("toptip");
    hint->setFont(look.StaticFont());
    hint->setWordWrap(true);
    hint->setStyleSheet(QString("color: %1").arg(look.staticTextNumberColor.name()));
    grid->addWidget(hint, hintRow, 0, 1, 2);
    grid->setRowStretch(hintRow + 1, 1);
    grid->setColumnStretch(1, 1);
    AlignTabLabels(this);
    Refresh();
}

void CBridgeIPSetDlg::Refresh() {
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        addresses_[i]->setAddress(ParseDottedAddress(form_.addresses()[i]).value_or(IpBytes{}));
    }
}

void CBridgeIPSetDlg::Store() {
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        form_.addresses()[i] = addresses_[i]->dottedText();
    }
}

} // namespace cpe
