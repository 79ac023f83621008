#pragma once

#include "forms/config/CIPSetForm.h"
#include "pages/common/tab_view_parts.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

namespace cpe {

class CIpAddressCtrl;
class CTEdit;

// The IP tab (143) of the configuration dialog: five address controls and the device name over
// CIPSetForm. The dialog calls Collect on Save.
class CIPSetDlg : public QWidget {
    Q_OBJECT
public:
    CIPSetDlg(const ShellLook& look, const ap_info_stu& record, IDeviceListStore& store,
              IOperatorMessages& messages, QWidget* parent = nullptr);

    CIPSetForm& form() { return form_; }
    CIpAddressCtrl* address(IpControl c) const { return addresses_[static_cast<std::size_t>(c)]; }
    CTEdit* nameEdit() const { return name_; }

    // Save's collector: copies the controls into the form; a refusal is shown, focused, false.
    bool Collect(IpTabResult& result);

private:
    CIPSetForm form_;
    IOperatorMessages& messages_;
    AddressControls addresses_{};
    CTEdit* name_ = nullptr;
};

} // namespace cpe
