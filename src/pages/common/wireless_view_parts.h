#pragma once

#include "forms/rules/wireless_controls.h"
#include "shell/window/ShellLook.h"

class QComboBox;
class QLabel;
class QWidget;

namespace cpe {

class CTEdit;

// Pieces the wireless tab and its pages share: lists mirrored from the form's rows, flags applied
// to widgets, and the labels and edits of the tab's look.
// Rows are shown through the language lookup unless `asWritten` (lists whose items are fixed
// names, like the bridge wizard's security and bandwidth lists).
void FillCombo(QComboBox* combo, const ComboList& list, bool asWritten = false);
void ApplyFlags(QWidget* widget, const ControlFlags& flags);
// Sets the text only when it differs, so the cursor of an edit being typed in stays put.
void SetEditText(CTEdit* edit, const std::u32string& text);
QLabel* MakeTabLabel(const ShellLook& look, const char* key, QWidget* parent);
CTEdit* MakeTabEdit(int maxLength, bool digitsOnly, QWidget* parent);
QComboBox* MakeTabCombo(QWidget* parent);
// Gives every label made by MakeTabLabel under `tab` the width of the widest, so the rows of the
// tab and of its pages line up whatever the language.
void AlignTabLabels(QWidget* tab);

} // namespace cpe
