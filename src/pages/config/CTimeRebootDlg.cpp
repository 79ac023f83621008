/*
 * Builds the scheduled reboot tab: an enable box, hour and minute edits, seven day boxes and an
 * Everyday box, each stored in widgets_ at its RebootControl index. The edits and day boxes write
 * straight into the form's state. Enable and Everyday go through the form and then Refresh, which
 * pushes the whole state and each control's flags back onto the widgets. Collect leaves the
 * judging to CTimeRebootForm and shows any refusal.
 */
#include "pages/config/CTimeRebootDlg.h"

#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace cpe {
namespace {

using C = RebootControl;

constexpr int kMargin = 16;
constexpr int kRowSpacing = 8;
constexpr int kTimeDigits = 2;
constexpr int kDayColumns = 3;

std::size_t At(C c) {
    return static_cast<std::size_t>(c);
}

// Day(d) is kDay0 + d, so the day controls must be consecutive in RebootControl; for example,
// Day(6) is kDay0 + 6, the Sunday box.
C Day(std::size_t day) {
    return static_cast<C>(static_cast<std::size_t>(C::kDay0) + day);
}

} // namespace

CTimeRebootDlg::CTimeRebootDlg(const ShellLook& look, std::uint32_t reported, IOperatorMessages& messages,
                               QWidget* parent)
    : QWidget(parent), form_(reported), messages_(messages) {
    PrepareTabBody(look, this, "CTimeRebootDlg");
    Build(look);
    AlignTabLabels(this);
    Refresh();
}

void CTimeRebootDlg::Build(const ShellLook& look) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(kRowSpacing);
    // Every box made through this lambda is registered in widgets_, so Box and Refresh can find it
    // later by its control.
    auto box = [&](C c, const char* key, const char* name, QWidget* parent) {
        auto* check = new QCheckBox(Tr(key), parent);
        check->setObjectName(name);
        check->setFont(look.StaticFont());
        widgets_[At(c)] = check;
        return check;
    };
    QCheckBox* enable = box(C::kEnable, CPE_TR("Enable"), "enable", this);
    grid->addWidget(MakeTabLabel(look, CPE_TR("Time_to_restart"), this), 0, 0);
    grid->addWidget(enable, 0, 1, Qt::AlignLeft);
    // Only enable and Everyday call Refresh after their form handler, so any state or flags the
    // form changes reach the other widgets; the day boxes and edits write a single field and skip
    // it.
    connect(enable, &QCheckBox::clicked, this, [this](bool on) {
        form_.OnEnableClicked(on);
        Refresh();
    });

    auto* time = new QWidget(this);
    auto* timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(0, 0, 0, 0);
    const char* units[] = {CPE_TR("Hour"), CPE_TR("Minutes")};
    const C edits[] = {C::kHour, C::kMinute};
    for (int i = 0; i < 2; ++i) {
        CTEdit* edit = MakeTabEdit(kTimeDigits, true, time);
        edit->setMinimumWidth(48);
        edit->setMaximumWidth(56);
        edit->setObjectName(i == 0 ? "hour" : "minute");
        edit->setAccessibleName(Tr(units[i]));
        widgets_[At(edits[i])] = edit;
        timeRow->addWidget(edit);
        auto* unit = new QLabel(Tr(units[i]), time);
        unit->setFont(look.StaticFont());
        timeRow->addWidget(unit);
        // The lambda holds a pointer into form_'s state; form_ is a member of this widget, and the
        // connection's context object is this, so the pointer lives as long as the connection.
        std::string* field = i == 0 ? &form_.state().hour : &form_.state().minute;
        // textEdited fires only on user edits, not on setText, so Refresh's writes do not loop
        // back into the state.
        connect(edit, &QLineEdit::textEdited, this,
                [field](const QString& text) { *field = EditDigits(text); });
    }
    timeRow->addStretch(1);
    grid->addWidget(MakeTabLabel(look, CPE_TR("Restart_time"), this), 1, 0);
    grid->addWidget(time, 1, 1);

    auto* days = new QWidget(this);
    auto* dayGrid = new QGridLayout(days);
    dayGrid->setContentsMargins(0, 0, 0, 0);
    // These keys serve both as the translated box texts and as the boxes' object names.
    const char* dayKeys[kWeekDays] = {CPE_TR("Monday"),   CPE_TR("Tuesday"), CPE_TR("Wednesday"),
                                      CPE_TR("Thursday"), CPE_TR("Friday"),  CPE_TR("Saturday"),
                                      CPE_TR("Sunday")};
    for (std::size_t day = 0; day < kWeekDays; ++day) {
        QCheckBox* check = box(Day(day), dayKeys[day], dayKeys[day], days);
        // With three columns, Monday to Wednesday fill row 0, Thursday to Saturday fill row 1, and
        // Sunday (day 6: 6/3 = 2, 6%3 = 0) lands at row 2, column 0.
        dayGrid->addWidget(check, static_cast<int>(day) / kDayColumns, static_cast<int>(day) % kDayColumns);
        connect(check, &QCheckBox::clicked, this, [this, day](bool on) { form_.state().days[day] = on; });
    }
    QCheckBox* everyday = box(C::kEveryday, CPE_TR("Everyday"), "Everyday", days);
    // Everyday goes next to Sunday in row 2, column 1.
    dayGrid->addWidget(everyday, 2, 1);
    connect(everyday, &QCheckBox::clicked, this, [this](bool on) {
        form_.OnEverydayClicked(on);
        Refresh();
    });
    QLabel* dateLabel = MakeTabLabel(look, CPE_TR("Date"), this);
    grid->addWidget(dateLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(days, 2, 1);
    // Row 3 takes the spare height so the rows stay packed at the top, and column 1 takes the
    // spare width.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

// static_cast does no check, so c must name a control that Build made as a QCheckBox.
QCheckBox* CTimeRebootDlg::Box(RebootControl c) const {
    return static_cast<QCheckBox*>(control(c));
}

CTEdit* CTimeRebootDlg::Edit(RebootControl c) const {
    return static_cast<CTEdit*>(control(c));
}

void CTimeRebootDlg::Refresh() {
    const RebootTabState& s = form_.state();
    Box(C::kEnable)->setChecked(s.enabled);
    Box(C::kEveryday)->setChecked(s.everyday);
    for (std::size_t day = 0; day < kWeekDays; ++day) {
        Box(Day(day))->setChecked(s.days[day]);
    }
    // Each edit is set only when its text differs, so the cursor of an edit being typed in is not
    // reset.
    for (auto [c, text] : {std::pair{C::kHour, &s.hour}, std::pair{C::kMinute, &s.minute}}) {
        const QString value = QString::fromStdString(*text);
        if (Edit(c)->text() != value) {
            Edit(c)->setText(value);
        }
    }
    // Unlike the VLAN tab, there is no null check here, so every RebootControl index up to
    // kRebootControlCount must hold a widget made in Build.
    for (std::size_t i = 0; i < kRebootControlCount; ++i) {
        ApplyFlags(widgets_[i], form_.flags(static_cast<C>(i)));
    }
}

bool CTimeRebootDlg::Collect(RebootTabResult& result) {
    const auto refusal = form_.Collect(result);
    if (!refusal) {
        return true;
    }
    // A reboot refusal is shown with no widget to focus.
    ShowRefusal(messages_, *refusal, nullptr);
    return false;
}

} // namespace cpe
