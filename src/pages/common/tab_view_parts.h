#pragma once

#include "forms/common/page_services.h"
#include "forms/config/CIPSetForm.h" // kIpAddressControls
#include "forms/rules/tab_refusal.h"
#include "shell/window/ShellLook.h"

#include <QString>
#include <array>
#include <initializer_list>
#include <string>

class QGridLayout;
class QLabel;
class QWidget;

namespace cpe {

class CIpAddressCtrl;
class CTEdit;

// What the IP, VLAN and reboot tabs share: their white body and showing a refusal with its focus.
void PrepareTabBody(const ShellLook& look, QWidget* tab, const char* objectName);
// Shows the refusal's box and, when it names one, focuses `focus`.
void ShowRefusal(IOperatorMessages& messages, const TabRefusal& refusal, QWidget* focus);

// The rows of a tab or wizard page: a label column (see AlignTabLabels) and the controls beside it,
// with an optional third cell (a check box, a range). Row by row from the top.
class TabRows {
public:
    TabRows(const ShellLook& look, QWidget* tab, int margin, int rowSpacing);

    // A labelled row; returns the label.
    QLabel* Add(const char* key, QWidget* control, QWidget* extra = nullptr, Qt::Alignment alignment = {});
    // A row across the label and control columns.
    void AddWide(QWidget* widget);
    // Widgets that share the place under the rows, across both columns; the tab shows one of them
    // at a time. The place takes the height left (call last; no Stretch after it).
    void AddShared(std::initializer_list<QWidget*> widgets);
    // Gives the height left to the space under the rows and the width to the control column.
    void Stretch();

private:
    const ShellLook& look_;
    QWidget* tab_;
    QGridLayout* grid_;
    int row_ = 0;
};

// The five address rows both IP pages open with: address, mask, gateway and the two name servers.
using AddressControls = std::array<CIpAddressCtrl*, kIpAddressControls>;
using AddressTexts = std::array<std::u32string, kIpAddressControls>;
AddressControls AddAddressRows(TabRows& rows, QWidget* tab);
// Dotted texts to the controls (a text that is no address shows blank) and back.
void ShowAddresses(const AddressControls& controls, const AddressTexts& texts);
void ReadAddresses(const AddressControls& controls, AddressTexts& texts);

inline std::string EditDigits(const QString& text) {
    return text.toStdString();
}

} // namespace cpe
