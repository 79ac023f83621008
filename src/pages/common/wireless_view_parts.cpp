/*
 * Builds the shared widgets of the wireless tab and its pages, and copies the form's state into
 * them. Labels made by MakeTabLabel carry a property so that AlignTabLabels can find them and make
 * them equally wide. FillCombo, ApplyFlags, SetEditText and ShowCipher copy state from the form
 * onto the widgets without raising change signals. MirrorEdit and the group's radio callback carry
 * the operator's input back. BuildPskGroup lays out the cipher radios and the key rows, and the
 * header templates use PskGroupWidgets to file those widgets under each editor's control enum.
 */
#include "pages/common/wireless_view_parts.h"

#include "lang/language.h"
#include "shell/widgets/CTEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace cpe {
namespace {

constexpr int kComboWidth = 190;
constexpr int kEditWidth = 190;

// Marks the labels made by MakeTabLabel, so that AlignTabLabels leaves any other label alone.
constexpr const char* kTabLabelProperty = "tabLabel";

} // namespace

void AlignTabLabels(QWidget* tab) {
    int width = 0;
    // findChildren searches the whole tree under the tab, so labels on nested pages are aligned
    // too.
    const QList<QLabel*> labels = tab->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->property(kTabLabelProperty).toBool()) {
            width = std::max(width, label->sizeHint().width());
        }
    }
    // A second pass is needed, because the widest label is only known once every label has been
    // measured.
    for (QLabel* label : labels) {
        if (label->property(kTabLabelProperty).toBool()) {
            label->setMinimumWidth(width);
        }
    }
}

void FillCombo(QComboBox* combo, const ComboList& list, bool asWritten) {
    // Blocks the combo's signals while it is refilled, so that clearing and adding items do not
    // report selection changes to the page.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const ComboItem& item : list.items) {
        // Each item keeps its data as the item's user data, whatever text is shown for it.
        combo->addItem(asWritten ? Qs(item.key) : Qs(TranslateText(item.key)), item.data);
    }
    // Index -1 leaves the combo with no selection.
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

QComboBox* MakeTabCombo(QWidget* parent, const char* objectName) {
    auto* combo = new QComboBox(parent);
    combo->setMinimumWidth(kComboWidth);
    if (objectName) {
        combo->setObjectName(objectName);
    }
    return combo;
}

void MirrorEdit(CTEdit* edit, std::u32string& text) {
    // `text` is captured by reference, so it must outlive the edit. The connection uses the edit
    // as its context and ends when the edit is destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [&text](const QString& value) { text = value.toStdU32String(); });
}

PskGroup BuildPskGroup(const ShellLook& look, const PskGroupLayout& layout, QWidget* tab,
                       std::function<void(PskCipher)> onCipher) {
    PskGroup g;
    g.group = new QWidget(tab);
    g.group->setObjectName("keyGroup");
    auto* grid = new QGridLayout(g.group);
    grid->setContentsMargins(0, 0, 0, 0);
    // A negative spacing keeps the style's own spacing between rows.
    if (layout.rowSpacing >= 0) {
        grid->setVerticalSpacing(layout.rowSpacing);
    }
    g.cipherLabel = MakeTabLabel(look, layout.cipherKey, g.group);
    grid->addWidget(g.cipherLabel, 0, 0);
    auto* radios = new QHBoxLayout;
    auto* buttons = new QButtonGroup(g.group);
    // In Qt button text, "&&" shows as a single "&", not as a shortcut mark.
    const char* cipherKeys[] = {CPE_TR("AES"), CPE_TR("TKIP"), CPE_TR("TKIP&&AES")};
    for (int id = 0; id < static_cast<int>(g.ciphers.size()); ++id) {
        auto* radio = new QRadioButton(Tr(cipherKeys[id]), g.group);
        radio->setObjectName(QString("cipher%1").arg(id));
        radio->setFont(look.StaticFont());
        radio->setAttribute(Qt::WA_TranslucentBackground);
        // The button id is the radio's index, and it is cast straight to PskCipher, so index 0 is
        // AES, 1 is TKIP and 2 is both.
        buttons->addButton(radio, id);
        radios->addWidget(radio);
        g.ciphers[static_cast<std::size_t>(id)] = radio;
    }
    radios->addStretch();
    grid->addLayout(radios, 0, 1);
    // idClicked is sent only for clicks, not for setChecked, so ShowCipher does not call back into
    // onCipher.
    QObject::connect(buttons, &QButtonGroup::idClicked, g.group,
                     [onCipher = std::move(onCipher)](int id) { onCipher(static_cast<PskCipher>(id)); });
    struct EditRow {
        const char* key;
        int maxLength;
        bool digitsOnly;
        const char* name;
        // These members are references into g, so filling a row in the loop sets g's own label and
        // edit pointers.
        QLabel*& label;
        CTEdit*& edit;
    };
    EditRow key{layout.keyKey, wireless_limit::kKey, false, "key", g.keyLabel, g.key};
    EditRow keyTime{layout.keyTimeKey, wireless_limit::kKeyTime, true, "keyTime", g.keyTimeLabel, g.keyTime};
    // Made in row order, so the Tab key walks down the rows.
    int row = 1;
    // keyFirst chooses which row comes first. Since the widgets are made in that order, the Tab
    // order follows it too.
    for (EditRow* edit : {layout.keyFirst ? &key : &keyTime, layout.keyFirst ? &keyTime : &key}) {
        edit->label = MakeTabLabel(look, edit->key, g.group);
        edit->edit = MakeTabEdit(edit->maxLength, edit->digitsOnly, g.group);
        edit->edit->setObjectName(edit->name);
        grid->addWidget(edit->label, row, 0);
        grid->addWidget(edit->edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return g;
}

std::array<QWidget*, 8> PskGroupWidgets(const PskGroup& g) {
    return {g.cipherLabel, g.ciphers[0], g.ciphers[1],   g.ciphers[2],
            g.keyLabel,    g.key,        g.keyTimeLabel, g.keyTime};
}

void ShowCipher(const std::array<QWidget*, 3>& radios, PskCipher cipher) {
    auto* first = static_cast<QRadioButton*>(radios[0]);
    // An exclusive group will not let its ticked radio be unticked. Exclusivity is turned off
    // while the radios are set, so a cipher whose value is not 0, 1 or 2 can leave all three
    // unticked. This needs radios[0] to be in a button group.
    first->group()->setExclusive(false);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        static_cast<QRadioButton*>(radios[i])->setChecked(static_cast<int>(i) == static_cast<int>(cipher));
    }
    first->group()->setExclusive(true);
}

} // namespace cpe
