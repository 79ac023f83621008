/*
 * Lays out the IP tab from CIPSetForm's state: the address rows, then the name edit, then a
 * stretch that keeps the rows at the top. Collect copies the controls back into that state and
 * lets the form decide whether to accept them.
 */
#include "pages/config/CIPSetDlg.h"

#include "forms/rules/character_rules.h"
#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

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
    TabRows rows(look, this, kMargin, kRowSpacing);
    addresses_ = AddAddressRows(rows, this);
    ShowAddresses(addresses_, form_.state().addresses);
    name_ = MakeTabEdit(static_cast<int>(kNameByteLimit), false, this);
    name_->setObjectName("name");
    name_->setText(QString::fromStdU32String(form_.state().name));
    // rows.Add returns the row's label, and its text becomes the edit's accessible name.
    name_->setAccessibleName(rows.Add(CPE_TR("Wireless_location"), name_)->text());
    rows.Stretch();
    AlignTabLabels(this);
}

bool CIPSetDlg::Collect(IpTabResult& result) {
    // The controls are read into the form's state before form_.Collect, so the form judges what is
    // on screen, not what was loaded.
    ReadAddresses(addresses_, form_.state().addresses);
    form_.state().name = name_->text().toStdU32String();
    const auto refusal = form_.Collect(result);
    if (!refusal) {
        return true;
    }
    // The name edit is passed as the widget for any refusal; the refusal's own content does not
    // choose the focus here.
    ShowRefusal(messages_, *refusal, name_);
    return false;
}

} // namespace cpe
