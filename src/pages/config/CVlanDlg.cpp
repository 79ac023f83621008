/*
 * Builds the VLAN tab as a two-column grid: an enable box, six four-digit ID edits and, just above
 * the port edit, a row of two radios that choose the trunk LAN. widgets_ and labels_ are indexed
 * by VlanControl, and Field maps each ID control to its string in the form's state. The edits
 * write into that state directly. Enable and the radios go through the form and then Refresh,
 * which rewrites the values, the trunk choice, the port label's text and each control's flags and
 * label visibility.
 */
#include "pages/config/CVlanDlg.h"

#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace cpe {
namespace {

using C = VlanControl;

constexpr int kMargin = 16;
constexpr int kRowSpacing = 8;
constexpr int kIdDigits = 4;

// This order sets the grid row order and indexes keys and names in Build, and it contains kPort,
// before which the trunk row is inserted.
constexpr C kIdEdits[] = {C::kManage, C::kWlan, C::kPvid, C::kPort, C::kLan3, C::kLan4};

std::size_t At(C c) {
    return static_cast<std::size_t>(c);
}

} // namespace

CVlanDlg::CVlanDlg(const ShellLook& look, const ap_info_stu& record, IOperatorMessages& messages,
                   QWidget* parent)
    : QWidget(parent), form_(record), messages_(messages) {
    PrepareTabBody(look, this, "CVlanDlg");
    Build(look);
    AlignTabLabels(this);
    Refresh();
}

void CVlanDlg::Build(const ShellLook& look) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(kRowSpacing);
    int row = 0;
    // addRow stores the widget and its label under the same VlanControl index and advances row, so
    // grid rows follow call order.
    auto addRow = [&](C c, const char* key, QWidget* widget) {
        QLabel* label = MakeTabLabel(look, key, this);
        // With a buddy set, the label's mnemonic moves focus to the widget.
        label->setBuddy(widget);
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1, Qt::AlignLeft);
        widgets_[At(c)] = widget;
        labels_[At(c)] = label;
        ++row;
        return label;
    };
    auto* enable = new QCheckBox(Tr(CPE_TR("Enable")), this);
    enable->setObjectName("enable");
    enable->setFont(look.StaticFont());
    addRow(C::kEnable, CPE_TR("VLAN configuration"), enable);
    connect(enable, &QCheckBox::clicked, this, [this](bool on) {
        form_.OnEnableClicked(on);
        Refresh();
    });

    auto* trunkBox = new QWidget(this);
    auto* trunkRow = new QHBoxLayout(trunkBox);
    trunkRow->setContentsMargins(0, 0, 0, 0);
    auto* lan1 = new QRadioButton(Tr(CPE_TR("LAN1")), trunkBox);
    auto* lan2 = new QRadioButton(Tr(CPE_TR("LAN2")), trunkBox);
    lan1->setObjectName("trunkLan1");
    lan2->setObjectName("trunkLan2");
    for (QRadioButton* radio : {lan1, lan2}) {
        radio->setFont(look.StaticFont());
        trunkRow->addWidget(radio);
    }
    // The button group keeps the two radios exclusive, and Refresh still sets both of them from
    // s.trunk.
    auto* group = new QButtonGroup(this);
    group->addButton(lan1);
    group->addButton(lan2);
    connect(lan1, &QRadioButton::clicked, this, [this] {
        form_.OnTrunkLan1Clicked();
        Refresh();
    });
    connect(lan2, &QRadioButton::clicked, this, [this] {
        form_.OnTrunkLan2Clicked();
        Refresh();
    });
    // The radios are stored under their own indexes without labels; the trunk row's label and
    // trunkBox are stored under kTrunkLabel by addRow.
    widgets_[At(C::kTrunkLan1)] = lan1;
    widgets_[At(C::kTrunkLan2)] = lan2;

    const char* keys[] = {CPE_TR("Manage VLAN"), CPE_TR("WLAN"), CPE_TR("PVID"),
                          CPE_TR("LAN2"),        CPE_TR("LAN3"), CPE_TR("LAN4")};
    const char* names[] = {"manage", "wlan", "pvid", "port", "lan3", "lan4"};
    for (std::size_t i = 0; i < std::size(kIdEdits); ++i) {
        const C c = kIdEdits[i];
        // At i = 3 the trunk row is added first, giving rows: enable 0, manage 1, wlan 2, pvid 3,
        // trunk 4, port 5, lan3 6, lan4 7.
        if (c == C::kPort) {
            addRow(C::kTrunkLabel, CPE_TR("Trunk口"), trunkBox);
        }
        CTEdit* edit = MakeTabEdit(kIdDigits, true, this);
        edit->setObjectName(names[i]);
        QLabel* label = addRow(c, keys[i], edit);
        edit->setAccessibleName(label->text());
        if (c == C::kPort) {
            // portLabel_ is kept because Refresh retitles it from s.portLabel; it starts with the
            // LAN2 key.
            portLabel_ = label;
        }
        connect(edit, &QLineEdit::textEdited, this,
                [this, c](const QString& text) { *Field(c) = EditDigits(text); });
    }
    // Here row is 8, one past lan4, so the empty row below takes the spare height.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

CTEdit* CVlanDlg::Edit(VlanControl c) const {
    return static_cast<CTEdit*>(control(c));
}

// Only the six ID controls have fields; any other control falls to default and gets lan4's field,
// so callers pass only members of kIdEdits.
std::string* CVlanDlg::Field(VlanControl c) {
    VlanTabState& s = form_.state();
    switch (c) {
    case C::kManage:
        return &s.manage;
    case C::kWlan:
        return &s.wlan;
    case C::kPvid:
        return &s.pvid;
    case C::kPort:
        return &s.port;
    case C::kLan3:
        return &s.lan3;
    default:
        return &s.lan4;
    }
}

void CVlanDlg::Refresh() {
    const VlanTabState& s = form_.state();
    static_cast<QCheckBox*>(control(C::kEnable))->setChecked(s.enabled);
    for (C c : kIdEdits) {
        const QString text = QString::fromStdString(*Field(c));
        // An edit is set only when its text differs, which keeps the cursor of an edit being typed
        // in; setText does not fire textEdited.
        if (Edit(c)->text() != text) {
            Edit(c)->setText(text);
        }
    }
    static_cast<QRadioButton*>(control(C::kTrunkLan1))->setChecked(s.trunk == TrunkPort::kLan1);
    static_cast<QRadioButton*>(control(C::kTrunkLan2))->setChecked(s.trunk == TrunkPort::kLan2);
    portLabel_->setText(Tr(s.portLabel));
    for (std::size_t i = 0; i < kVlanControlCount; ++i) {
        const ControlFlags& flags = form_.flags(static_cast<C>(i));
        // Both entries are null-checked because not every VlanControl index holds both a widget
        // and a label, as with the radios.
        if (widgets_[i]) {
            ApplyFlags(widgets_[i], flags);
        }
        if (labels_[i]) {
            // A label is shown or hidden by the same visible flag as its control.
            labels_[i]->setVisible(flags.visible);
        }
    }
}

bool CVlanDlg::Collect(VlanTabResult& result) {
    const auto refusal = form_.Collect(result);
    if (!refusal) {
        return true;
    }
    // refusal->focus holds a VlanControl index, or a negative value when no widget should take
    // focus.
    QWidget* focus = refusal->focus >= 0 ? control(static_cast<C>(refusal->focus)) : nullptr;
    ShowRefusal(messages_, *refusal, focus);
    return false;
}

} // namespace cpe
