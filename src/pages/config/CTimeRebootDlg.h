#pragma once

#include "forms/common/page_services.h"
#include "forms/config/CTimeRebootForm.h"
#include "shell/window/ShellLook.h"

#include <QWidget>
#include <array>

class QCheckBox;

namespace cpe {

class CTEdit;

// The scheduled reboot tab (142) of the configuration dialog over CTimeRebootForm. The dialog
// calls Collect on Save.
class CTimeRebootDlg : public QWidget {
    Q_OBJECT
public:
    CTimeRebootDlg(const ShellLook& look, std::uint32_t reported, IOperatorMessages& messages,
                   QWidget* parent = nullptr);

    CTimeRebootForm& form() { return form_; }
    QWidget* control(RebootControl c) const { return widgets_[static_cast<std::size_t>(c)]; }

    bool Collect(RebootTabResult& result);
    void Refresh();

private:
    void Build(const ShellLook& look);
    QCheckBox* Box(RebootControl c) const;
    CTEdit* Edit(RebootControl c) const;

    CTimeRebootForm form_;
    IOperatorMessages& messages_;
    std::array<QWidget*, kRebootControlCount> widgets_{};
};

} // namespace cpe
