#include "pages/common/wireless_view_parts.h"

#include "lang/language.h"
#include "shell/widgets/CTEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

namespace cpe {
namespace {

constexpr int kComboWidth = 190;
constexpr int kEditWidth = 190;

constexpr const char* kTabLabelProperty = "tabLabel";

} // namespace

void AlignTabLabels(QWidget* tab) {
    int width = 0;
    const QList<QLabel*> labels = tab->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->property(kTabLabelProperty).toBool()) {
            width = std::max(width, label->sizeHint().width());
        }
    }
    for (QLabel* label : labels) {
        if (label->property(kTabLabelProperty).toBool()) {
            label->setMinimumWidth(width);
        }
    }
}

void FillCombo(QComboBox* combo, const ComboList& list, bool asWritten) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const ComboItem& item : list.items) {
        combo->addItem(asWritten ? Qs(item.key) : Qs(TranslateText(item.key)), item.data);
    }
    combo->setCurrentIndex(list.HasSelection() ? list.selected : -1);
}

void ApplyFlags(QWidget* widget, const ControlFlags& flags) {
    widget->setEnabled(flags.enabled);
    widget->setVisible(flags.visible);
}

void SetEditText(CTEdit* edit, const std::u32string& text) {
    const QString value = QString::fromStdU32String(text);
    if (edit->text() != value) {
        edit->setText(value);
    }
}

QLabel* MakeTabLabel(const ShellLook& look, const char* key, QWidget* parent) {
    auto* label = new QLabel(Tr(key), parent);
    label->setFont(look.StaticFont());
    label->setProperty(kTabLabelProperty, true);
    return label;
}

CTEdit* MakeTabEdit(int maxLength, bool digitsOnly, QWidget* parent) {
    auto* edit = new CTEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(kEditWidth);
    if (digitsOnly) {
        edit->SetCharacterClass(EditClass::Digits);
    }
    return edit;
}

QComboBox* MakeTabCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setMinimumWidth(kComboWidth);
    return combo;
}

} // namespace cpe
