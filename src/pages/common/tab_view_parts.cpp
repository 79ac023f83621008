/*
 * Lays out the rows of tabs and wizard pages and moves IP addresses between forms and widgets.
 * TabRows fills a grid on the tab row by row, with labels in column 0, controls in column 1 and an
 * optional extra cell in column 2. AddAddressRows uses it for the five address controls.
 * ShowAddresses and ReadAddresses then copy dotted texts into those controls and back, index by
 * index. PrepareTabBody and ShowRefusal give a tab its background and show a refusal's message.
 */
#include "pages/common/tab_view_parts.h"

#include "forms/rules/address_rules.h"
#include "lang/language.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CIpAddressCtrl.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace cpe {

void PrepareTabBody(const ShellLook& look, QWidget* tab, const char* objectName) {
    tab->setObjectName(objectName);
    // Without autoFillBackground, the palette's Window colour would not be painted behind the tab.
    tab->setAutoFillBackground(true);
    QPalette pal = tab->palette();
    pal.setColor(QPalette::Window, look.childBk);
    tab->setPalette(pal);
}

void ShowRefusal(IOperatorMessages& messages, const TabRefusal& refusal, QWidget* focus) {
    messages.ShowMessage(refusal.text, refusal.icon, refusal.applicationCaption);
    // The message is shown first, and then focus moves, but only when the caller gave a widget and
    // the refusal names a field.
    if (focus && refusal.focus != TabRefusal::kNoFocus) {
        focus->setFocus();
    }
}

TabRows::TabRows(const ShellLook& look, QWidget* tab, int margin, int rowSpacing)
    : look_(look), tab_(tab), grid_(new QGridLayout(tab)) {
    grid_->setContentsMargins(margin, margin, margin, margin);
    grid_->setVerticalSpacing(rowSpacing);
}

QLabel* TabRows::Add(const char* key, QWidget* control, QWidget* extra, Qt::Alignment alignment) {
    QLabel* label = MakeTabLabel(look_, key, tab_);
    grid_->addWidget(label, row_, 0);
    grid_->addWidget(control, row_, 1, alignment);
    if (extra) {
        grid_->addWidget(extra, row_, 2);
    }
    ++row_;
    return label;
}

void TabRows::AddWide(QWidget* widget) {
    // Takes one row across columns 0 and 1 and moves row_ past it.
    grid_->addWidget(widget, row_++, 0, 1, 2);
}

void TabRows::AddShared(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) {
        // Every widget goes into the same cell, spanning both columns and aligned to the top. row_
        // is not advanced, so the tab must show only one of them at a time.
        grid_->addWidget(widget, row_, 0, 1, 2, Qt::AlignTop);
    }
    // Stretch gives the leftover height to the shared row itself, because row_ still points at it.
    Stretch();
}

void TabRows::Stretch() {
    // The stretch goes on row_, the first row not yet filled. That keeps the filled rows packed at
    // the top.
    grid_->setRowStretch(row_, 1);
    grid_->setColumnStretch(1, 1);
}

AddressControls AddAddressRows(TabRows& rows, QWidget* tab) {
    // The label keys and object names are listed in the same index order as AddressControls, so
    // controls[i] pairs with keys[i].
    const char* keys[kIpAddressControls] = {CPE_TR("IP_Address"), CPE_TR("Sub_Network"), CPE_TR("Gate_Way"),
                                            CPE_TR("Major_Dns"), CPE_TR("Dns")};
    const char* names[kIpAddressControls] = {"ip", "mask", "gateway", "dns1", "dns2"};
    AddressControls controls{};
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        auto* control = new CIpAddressCtrl(tab);
        control->setObjectName(names[i]);
        // The accessible name comes from the label's translated text.
        control->setAccessibleName(rows.Add(keys[i], control, nullptr, Qt::AlignLeft)->text());
        controls[i] = control;
    }
    return controls;
}

void ShowAddresses(const AddressControls& controls, const AddressTexts& texts) {
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        // A text that does not parse shows as a default-built IpBytes.
        controls[i]->setAddress(ParseDottedAddress(texts[i]).value_or(IpBytes{}));
    }
}

void ReadAddresses(const AddressControls& controls, AddressTexts& texts) {
    for (std::size_t i = 0; i < kIpAddressControls; ++i) {
        texts[i] = controls[i]->dottedText();
    }
}

} // namespace cpe
