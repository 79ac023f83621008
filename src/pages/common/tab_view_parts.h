#pragma once

#include "forms/common/page_services.h"
#include "forms/rules/tab_refusal.h"
#include "shell/window/ShellLook.h"

#include <QString>
#include <string>

class QWidget;

namespace cpe {

class CTEdit;

// What the IP, VLAN and reboot tabs share: their white body and showing a refusal with its focus.
void PrepareTabBody(const ShellLook& look, QWidget* tab, const char* objectName);
// Shows the refusal's box and, when it names one, focuses `focus`.
void ShowRefusal(IOperatorMessages& messages, const TabRefusal& refusal, QWidget* focus);

inline std::string EditDigits(const QString& text) {
    return text.toStdString();
}

} // namespace cpe
