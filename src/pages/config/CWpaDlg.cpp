/*
 * Builds the RADIUS page of the wireless tab as a two-column grid of captions and controls. It
 * holds the tab's form by reference. Each control's change signal writes straight into
 * form_.state().radius, without a refresh. Refresh copies that state back into the controls.
 * RegisterControls adds the five controls to the tab's widget array, so the tab can focus them
 * after a refusal.
 */
#include "pages/config/CWpaDlg.h"

#include "lang/language.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace cpe {
namespace {

using C = WirelessControl;

} // namespace

CWpaDlg::CWpaDlg(const ShellLook& look, CWirelessSetForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    setObjectName("CWpaDlg");
    auto* grid = new QGridLayout(this);
    // The page sits inside the tab's rows, so it adds no margin of its own.
    grid->setContentsMargins(0, 0, 0, 0);
    cipher_ = MakeTabCombo(this);
    cipher_->setObjectName("radiusCipher");
    server_ = new CIpAddressCtrl(this);
    server_->setObjectName("radiusServer");
    port_ = MakeTabEdit(wireless_limit::kRadiusPort, true, this);
    port_->setObjectName("radiusPort");
    key_ = MakeTabEdit(wireless_limit::kRadiusKey, false, this);
    key_->setObjectName("radiusKey");
    keyTime_ = MakeTabEdit(wireless_limit::kKeyTime, true, this);
    keyTime_->setObjectName("radiusKeyTime");
    const std::pair<const char*, QWidget*> rows[] = {{CPE_TR("Encryption_Type"), cipher_},
                                                     {CPE_TR("Radius_server_ip"), server_},
                                                     {CPE_TR("Radius_port"), port_},
                                                     {CPE_TR("Radius_Key"), key_},
                                                     {CPE_TR("Radius_Key_time"), keyTime_}};
    // row advances only after the control is placed, so each caption and its control share a row;
    // the five rows are 0 to 4.
    int row = 0;
    for (const auto& [key, widget] : rows) {
        grid->addWidget(MakeTabLabel(look, key, this), row, 0);
        grid->addWidget(widget, row++, 1);
    }
    // Only the control column grows with the page; the captions keep their width.
    grid->setColumnStretch(1, 1);
    // The captured reference points into the form owned by the tab that is this page's parent.
    RadiusPageState& radius = form_.state().radius;
    connect(cipher_, &QComboBox::currentIndexChanged, this,
            [&radius](int index) { radius.cipher.selected = index; });
    connect(server_, &CIpAddressCtrl::addressChanged, this,
            [&radius](const IpBytes& ip) { radius.server = ip; });
    connect(port_, &QLineEdit::textChanged, this,
            [&radius](const QString& t) { radius.port = t.toStdU32String(); });
    connect(key_, &QLineEdit::textChanged, this,
            [&radius](const QString& t) { radius.key = t.toStdU32String(); });
    connect(keyTime_, &QLineEdit::textChanged, this,
            [&radius](const QString& t) { radius.keyTime = t.toStdU32String(); });
}

void CWpaDlg::Refresh() {
    const RadiusPageState& radius = form_.state().radius;
    FillCombo(cipher_, radius.cipher);
    // The address is set only when it differs, so an unchanged address is left as it is in the
    // control.
    if (server_->address() != radius.server) {
        server_->setAddress(radius.server);
    }
    SetEditText(port_, radius.port);
    SetEditText(key_, radius.key);
    SetEditText(keyTime_, radius.keyTime);
}

// Only the inner controls are stored here; the tab registers the page itself under kRadiusPage.
void CWpaDlg::RegisterControls(WirelessWidgets& widgets) const {
    widgets[static_cast<std::size_t>(C::kRadiusCipher)] = cipher_;
    widgets[static_cast<std::size_t>(C::kRadiusServer)] = server_;
    widgets[static_cast<std::size_t>(C::kRadiusPort)] = port_;
    widgets[static_cast<std::size_t>(C::kRadiusKey)] = key_;
    widgets[static_cast<std::size_t>(C::kRadiusKeyTime)] = keyTime_;
}

} // namespace cpe
