/*
 * Shows the IP settings of CBridgeIPSetForm in address controls above a wrapped hint. Values move
 * between the controls and the form only when Refresh or Store is called; an edit alone never
 * reaches the form.
 */
#include "pages/bridge/CBridgeIPSetDlg.h"

#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CIpAddressCtrl.h"

#include <QLabel>

namespace cpe {
namespace {

constexpr int kMargin = 24;
constexpr int kRowSpacing = 10;

} // namespace

CBridgeIPSetDlg::CBridgeIPSetDlg(const ShellLook& look, CBridgeIPSetForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    PrepareTabBody(look, this, "CBridgeIPSetDlg");
    TabRows rows(look, this, kMargin, kRowSpacing);
    addresses_ = AddAddressRows(rows, this);
    auto* hint = new QLabel(Tr(CPE_TR("Toptip")), this);
    hint->setObjectName("toptip");
    hint->setFont(look.StaticFont());
    hint->setWordWrap(true);
    hint->setStyleSheet(QString("color: %1").arg(look.staticTextNumberColor.name()));
    rows.AddWide(hint);
    rows.Stretch();
    AlignTabLabels(this);
    // Filling the controls here means the page shows the form's values even before the wizard
    // calls Refresh again.
    Refresh();
}

void CBridgeIPSetDlg::Refresh() {
    ShowAddresses(addresses_, form_.addresses());
}

void CBridgeIPSetDlg::Store() {
    ReadAddresses(addresses_, form_.addresses());
}

} // namespace cpe
