#pragma once

#include "forms/common/page_services.h" // IOperatorMessages
#include "forms/config/CWirelessSetForm.h"
#include "pages/common/CWepDlg.h"
#include "shell/window/ShellLook.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace cpe {

class CTEdit;
class CWpaDlg;

// The wireless tab (144) of the configuration dialog: a view over CWirelessSetForm with the WEP
// and RADIUS pages over the pre-shared key group. The dialog calls Collect on Save.
class CWirelessSetDlg : public QWidget {
    Q_OBJECT
public:
    CWirelessSetDlg(const ShellLook& look, const ap_info_stu& record, IOperatorMessages& messages,
                    QWidget* parent = nullptr);

    CWirelessSetForm& form() { return form_; }
    // The widget of a control (a page's too), for tests and the focus after a refusal.
    QWidget* control(WirelessControl c) const { return widgets_[static_cast<std::size_t>(c)]; }
    CWepDlg* wepPage() const { return wep_; }
    CWpaDlg* radiusPage() const { return radius_; }
    QLabel* powerRange() const { return powerRange_; }

    // Save's collector: on a refusal shows the message, puts the focus on the control and
    // returns false.
    bool Collect(WirelessRequest& request);
    // Mirrors the form into the widgets.
    void Refresh();

private:
    void BuildRadioRows(const ShellLook& look);
    void Register(WirelessControl c, QWidget* widget);
    void ConnectEvents();
    template <typename T>
    T* Widget(WirelessControl c) const {
        return static_cast<T*>(control(c));
    }

    CWirelessSetForm form_;
    IOperatorMessages& messages_;
    WirelessWidgets widgets_{};
    QLabel* powerRange_ = nullptr;
    CWepDlg* wep_ = nullptr;
    CWpaDlg* radius_ = nullptr;
};

} // namespace cpe
