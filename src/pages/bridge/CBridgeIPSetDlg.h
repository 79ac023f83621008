#pragma once

#include "forms/bridge/CBridgeIPSetForm.h"
#include "pages/common/tab_view_parts.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

namespace cpe {

class CIpAddressCtrl;

// The bridge wizard's IP page (146): five address controls and a hint over CBridgeIPSetForm.
class CBridgeIPSetDlg : public QWidget {
    Q_OBJECT
public:
    CBridgeIPSetDlg(const ShellLook& look, CBridgeIPSetForm& form, QWidget* parent = nullptr);

    CIpAddressCtrl* address(IpControl c) const { return addresses_[static_cast<std::size_t>(c)]; }

    // Form to controls (after the wizard initialised it) and controls to form (before it collects).
    void Refresh();
    void Store();

private:
    CBridgeIPSetForm& form_;
    AddressControls addresses_{};
};

} // namespace cpe
