#pragma once

#include "forms/rules/wireless_controls.h"
#include "shell/window/ShellLook.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

class QComboBox;
class QLabel;
class QRadioButton;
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
QComboBox* MakeTabCombo(QWidget* parent, const char* objectName = nullptr);
// Gives every label made by MakeTabLabel under `tab` the width of the widest, so the rows of the
// tab and of its pages line up whatever the language.
void AlignTabLabels(QWidget* tab);
// Keeps `text` equal to what the operator types into `edit`.
void MirrorEdit(CTEdit* edit, std::u32string& text);

// The pre-shared key group the wireless tab and the bridge wizard's security page show under
// their security list: the cipher radios in one row, then the key and the key interval, each
// editor with its own labels and row order.
struct PskGroupLayout {
    const char* cipherKey;
    const char* keyKey;
    const char* keyTimeKey;
    bool keyFirst;  // the key's row above the key interval's
    int rowSpacing; // between the rows; -1 for the style's
};
struct PskGroup {
    QWidget* group = nullptr;
    QLabel* cipherLabel = nullptr;
    std::array<QRadioButton*, 3> ciphers{}; // AES, TKIP, both: ids as PskCipher
    QLabel* keyLabel = nullptr;
    CTEdit* key = nullptr;
    QLabel* keyTimeLabel = nullptr;
    CTEdit* keyTime = nullptr;
};
// `onCipher` hears the operator's clicks on the radios.
PskGroup BuildPskGroup(const ShellLook& look, const PskGroupLayout& layout, QWidget* tab,
                       std::function<void(PskCipher)> onCipher);
// Ticks the radio of `cipher`, or none for PskCipher::kNone.
void ShowCipher(const std::array<QWidget*, 3>& radios, PskCipher cipher);

// The group's widgets in the order of RegisterPskGroup's controls.
std::array<QWidget*, 8> PskGroupWidgets(const PskGroup& g);

// Both editors' control enums name the group's controls alike; these map them.
template <typename Control, std::size_t N>
void RegisterPskGroup(const PskGroup& g, std::array<QWidget*, N>& widgets) {
    constexpr Control controls[] = {Control::kCipherLabel,  Control::kCipherAes, Control::kCipherTkip,
                                    Control::kCipherBoth,   Control::kKeyLabel,  Control::kKey,
                                    Control::kKeyTimeLabel, Control::kKeyTime};
    const std::array<QWidget*, 8> members = PskGroupWidgets(g);
    for (std::size_t i = 0; i < members.size(); ++i) {
        widgets[static_cast<std::size_t>(controls[i])] = members[i];
    }
}
template <typename Control, std::size_t N>
std::array<QWidget*, 3> CipherRadios(const std::array<QWidget*, N>& widgets) {
    return {widgets[static_cast<std::size_t>(Control::kCipherAes)],
            widgets[static_cast<std::size_t>(Control::kCipherTkip)],
            widgets[static_cast<std::size_t>(Control::kCipherBoth)]};
}
// Applies the form's flags of every control that has a widget.
template <typename Control, std::size_t N, typename Form>
void ApplyFormFlags(const std::array<QWidget*, N>& widgets, const Form& form) {
    for (std::size_t i = 0; i < N; ++i) {
        if (widgets[i]) {
            ApplyFlags(widgets[i], form.flags(static_cast<Control>(i)));
        }
    }
}

} // namespace cpe
