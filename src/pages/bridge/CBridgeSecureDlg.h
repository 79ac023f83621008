#pragma once

#include "forms/bridge/CBridgeSecureForm.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

namespace cpe {

class CWepDlg;

// The bridge wizard's security page (147) over CBridgeSecureForm, with the WEP page embedded
// under the security list.
class CBridgeSecureDlg : public QWidget {
    Q_OBJECT
public:
    CBridgeSecureDlg(const ShellLook& look, CBridgeSecureForm& form, QWidget* parent = nullptr);

    QWidget* control(BridgeSecureControl c) const { return widgets_[static_cast<std::size_t>(c)]; }
    CWepDlg* wepPage() const { return wep_; }

    // Mirrors the form into the widgets (after the wizard initialised it).
    void Refresh();

private:
    void BuildRows(const ShellLook& look);
    void ConnectEvents();
    void Register(BridgeSecureControl c, QWidget* widget) { widgets_[static_cast<std::size_t>(c)] = widget; }
    template <typename T>
    T* Widget(BridgeSecureControl c) const {
        return static_cast<T*>(control(c));
    }

    CBridgeSecureForm& form_;
    std::array<QWidget*, kBridgeSecureControlCount> widgets_{};
    CWepDlg* wep_ = nullptr;
};

} // namespace cpe
