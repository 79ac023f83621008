/*
 * Lays out WEP settings in a grid over a WepPageState: the authentication and default-key lists,
 * then four rows of key text and key type. Each widget writes into the state as it changes, and
 * Refresh writes the state back into every widget. RegisterControls publishes the widgets under
 * WirelessControl slots for a page that handles them together.
 */
#include "pages/common/CWepDlg.h"

#include "lang/language.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace cpe {
namespace {

using C = WirelessControl;

constexpr int kTypeComboWidth = 90;
constexpr int kKeyEditWidth = 100; // with its type list, the row stays as wide as the others

// Key slots are taken to run on from kWepKey0, so key i maps to kWepKey0 + i; type slots run the
// same way from kWepType0.
C KeyControl(std::size_t i) {
    return static_cast<C>(static_cast<int>(C::kWepKey0) + static_cast<int>(i));
}
C TypeControl(std::size_t i) {
    return static_cast<C>(static_cast<int>(C::kWepType0) + static_cast<int>(i));
}

} // namespace

// The wireless-form constructor delegates to the state one, so both share one layout over the
// form's wep state.
CWepDlg::CWepDlg(const ShellLook& look, CWirelessSetForm& form, QWidget* parent)
    : CWepDlg(look, form.state().wep, parent) {}

CWepDlg::CWepDlg(const ShellLook& look, WepPageState& wep, QWidget* parent) : QWidget(parent), wep_(wep) {
    setObjectName("CWepDlg");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(MakeTabLabel(look, CPE_TR("Encryption_Type"), this), 0, 0);
    auth_ = MakeTabCombo(this);
    auth_->setObjectName("wepAuth");
    grid->addWidget(auth_, 0, 1, 1, 2);
    grid->addWidget(MakeTabLabel(look, CPE_TR("Default_key"), this), 1, 0);
    defaultKey_ = MakeTabCombo(this);
    defaultKey_->setObjectName("wepDefaultKey");
    grid->addWidget(defaultKey_, 1, 1, 1, 2);
    const char* labels[] = {CPE_TR("Key1"), CPE_TR("Key2"), CPE_TR("Key3"), CPE_TR("Key4")};
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // Key rows start at grid row 2, under the two list rows, so key 3 sits in row 5.
        const int row = 2 + static_cast<int>(i);
        grid->addWidget(MakeTabLabel(look, labels[i], this), row, 0);
        keys_[i] = MakeTabEdit(wireless_limit::kWepKey, false, this);
        keys_[i]->setObjectName(QString("wepKey%1").arg(i));
        keys_[i]->setMinimumWidth(kKeyEditWidth);
        grid->addWidget(keys_[i], row, 1);
        types_[i] = MakeTabCombo(this);
        types_[i]->setMinimumWidth(kTypeComboWidth);
        types_[i]->setObjectName(QString("wepType%1").arg(i));
        grid->addWidget(types_[i], row, 2);
        connect(keys_[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { wep_.keys[i] = text.toStdU32String(); });
        connect(types_[i], &QComboBox::currentIndexChanged, this,
                [this, i](int index) { wep_.types[i].selected = index; });
    }
    // Column 1 takes the spare width, so the key edits grow while the label and type columns keep
    // their size.
    grid->setColumnStretch(1, 1);
    connect(auth_, &QComboBox::currentIndexChanged, this, [this](int index) { wep_.auth.selected = index; });
    connect(defaultKey_, &QComboBox::currentIndexChanged, this,
            [this](int index) { wep_.defaultKey.selected = index; });
}

void CWepDlg::Refresh() {
    // Reading through a const reference keeps Refresh from changing the state it shows.
    const WepPageState& wep = wep_;
    FillCombo(auth_, wep.auth);
    FillCombo(defaultKey_, wep.defaultKey);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        SetEditText(keys_[i], wep.keys[i]);
        FillCombo(types_[i], wep.types[i]);
    }
}

void CWepDlg::RegisterControls(WirelessWidgets& widgets) const {
    widgets[static_cast<std::size_t>(C::kWepAuth)] = auth_;
    widgets[static_cast<std::size_t>(C::kWepDefaultKey)] = defaultKey_;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // The same loop index places each key and its type in matching slots.
        widgets[static_cast<std::size_t>(KeyControl(i))] = keys_[i];
        widgets[static_cast<std::size_t>(TypeControl(i))] = types_[i];
    }
}

} // namespace cpe
