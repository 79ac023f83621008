#pragma once

#include "forms/config/CWirelessSetForm.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

class QComboBox;

namespace cpe {

class CTEdit;

using WirelessWidgets = std::array<QWidget*, kWirelessControlCount>;

// The WEP page of the wireless tab and of the bridge wizard's security page: authentication,
// default key and the four keys with their types. It shows a form's WEP state and writes the
// operator's entries back into it.
class CWepDlg : public QWidget {
    Q_OBJECT
public:
    CWepDlg(const ShellLook& look, CWirelessSetForm& form, QWidget* parent);
    CWepDlg(const ShellLook& look, WepPageState& wep, QWidget* parent);

    void Refresh();
    // Puts the page's widgets into the tab's control map.
    void RegisterControls(WirelessWidgets& widgets) const;

    QComboBox* authCombo() const { return auth_; }
    QComboBox* defaultKeyCombo() const { return defaultKey_; }
    CTEdit* keyEdit(int index) const { return keys_[static_cast<std::size_t>(index)]; }
    QComboBox* typeCombo(int index) const { return types_[static_cast<std::size_t>(index)]; }

private:
    WepPageState& wep_;
    QComboBox* auth_ = nullptr;
    QComboBox* defaultKey_ = nullptr;
    std::array<CTEdit*, 4> keys_{};
    std::array<QComboBox*, 4> types_{};
};

} // namespace cpe
