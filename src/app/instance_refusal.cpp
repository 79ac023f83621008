/*
 * Builds the operator's text for a single-instance lock held by another program, translated
 * through TranslateText, and sets up the warning box that shows it.
 */
#include "app/instance_refusal.h"

#include "doctor/doctor_check.h"
#include "lang/language.h"
#include "shell/widgets/message_box.h"

#include <QMessageBox>

namespace cpe {

std::string InstanceRefusalText(const std::optional<InstanceHolder>& holder) {
    // rfind with position 0 is a prefix test, so any holder whose program name starts with
    // cpe-assistant counts as a second console.
    if (!holder || holder->program.empty() || holder->program.rfind("cpe-assistant", 0) == 0) {
        return {};
    }
    const doctor::DoctorText what{
        CPE_TR("Korva CPE Assistant cannot start: %1 is using the device ports of this network."),
        {DescribeHolder(*holder)}};
    const doctor::DoctorText fix{CPE_TR("Stop it first: %1"), {StopCommand(*holder)}};
    return doctor::RenderText(what, TranslateText) + "\n" + doctor::RenderText(fix, TranslateText);
}

void PrepareRefusalBox(QMessageBox& box, const std::string& text) {
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QString());
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Ok);
    SkinMessageBox(box);
}

} // namespace cpe
