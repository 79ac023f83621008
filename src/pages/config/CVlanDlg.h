#pragma once

#include "forms/config/CVlanForm.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace cpe {

class CTEdit;

// The VLAN tab (157) of the configuration dialog over CVlanForm: the switch, the identifiers the
// model has and the trunk port. The dialog calls Collect on Save.
class CVlanDlg : public QWidget {
    Q_OBJECT
public:
    CVlanDlg(const ShellLook& look, const ap_info_stu& record, IOperatorMessages& messages,
             QWidget* parent = nullptr);

    CVlanForm& form() { return form_; }
    QWidget* control(VlanControl c) const { return widgets_[static_cast<std::size_t>(c)]; }
    QLabel* portLabel() const { return portLabel_; }

    bool Collect(VlanTabResult& result);
    // Mirrors the form into the widgets.
    void Refresh();

private:
    CTEdit* Edit(VlanControl c) const;
    std::string* Field(VlanControl c);
    void Build(const ShellLook& look);

    CVlanForm form_;
    IOperatorMessages& messages_;
    std::array<QWidget*, kVlanControlCount> widgets_{};
    std::array<QLabel*, kVlanControlCount> labels_{};
    QLabel* portLabel_ = nullptr;
};

} // namespace cpe
