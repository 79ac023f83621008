/*
 * Declares the MAC entry dialog: ScanMacForm judges the typed text while the dialog only mirrors
 * its answers into the fields.
 */
#pragma once

#include "forms/status/ScanMacForm.h"
#include "shell/widgets/CTDialog.h"
#include "shell/window/ShellLook.h"

#include <array>
#include <optional>

class QLineEdit;

namespace cpe {

class CTButtonPicture;

// Dialog 161: six fields of two hexadecimal digits; OK gives the six bytes.
class ScanMacDlg : public CTDialog {
    Q_OBJECT
public:
    ScanMacDlg(const ShellLook& look, IOperatorMessages& messages, QWidget* parent);

    // at() throws for an index outside the field count instead of reading past the array.
    QLineEdit* field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    CTButtonPicture* okButton() const { return ok_; }
    const std::optional<MacBytes>& mac() const { return mac_; }
    void OnOk();

private:
    ScanMacForm form_;
    std::array<QLineEdit*, ScanMacForm::kFieldCount> fields_{};
    CTButtonPicture* ok_ = nullptr;
    // Set only by OnOk; stays empty until the form accepts.
    std::optional<MacBytes> mac_;

    void OnTextChanged(int index, const QString& text);
};

} // namespace cpe
