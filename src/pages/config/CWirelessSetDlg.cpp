/*
 * Builds the wireless tab's widgets over a CWirelessSetForm and keeps the two in step in both
 * directions. Each widget change is written into the form's state, and Refresh copies the whole
 * state back into the widgets. Controls are reached through widgets_, an array indexed by
 * WirelessControl. BuildRadioRows fills that array, including the WEP and RADIUS pages' own
 * controls, so ConnectEvents and Refresh must run after it. Collect hands Save's request to the
 * form; on a refusal it shows the message and moves the focus to the refused control.
 */
#include "pages/config/CWirelessSetDlg.h"

#include "lang/language.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "pages/config/CWpaDlg.h"
#include "shell/widgets/CTEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace cpe {
namespace {

using C = WirelessControl;

constexpr int kRowSpacing = 6;
constexpr int kMargin = 16;

// Captions of the pre-shared key group's three rows: automatic type, key and key time.
constexpr PskGroupLayout kPskLayout{CPE_TR("Wireless_AutoType"), CPE_TR("Wireless_Key"),
                                    CPE_TR("Wireless_Key_time"), false, -1};

} // namespace

CWirelessSetDlg::CWirelessSetDlg(const ShellLook& look, const ap_info_stu& record,
                                 IOperatorMessages& messages, QWidget* parent)
    : QWidget(parent), form_(record), messages_(messages) {
    PrepareTabBody(look, this, "CWirelessSetDlg");
    BuildRadioRows(look);
    AlignTabLabels(this);
    // ConnectEvents and Refresh look their widgets up in widgets_, so they must follow
    // BuildRadioRows; Refresh comes last so the widgets open on the record's values.
    ConnectEvents();
    Refresh();
}

// A slot holds one widget; registering the same control again replaces the earlier one.
void CWirelessSetDlg::Register(WirelessControl c, QWidget* widget) {
    widgets_[static_cast<std::size_t>(c)] = widget;
}

void CWirelessSetDlg::BuildRadioRows(const ShellLook& look) {
    TabRows rows(look, this, kMargin, kRowSpacing);
    CTEdit* ssid = MakeTabEdit(wireless_limit::kSsid, false, this);
    ssid->setObjectName("ssid");
    auto* hide = new QCheckBox(Tr(CPE_TR("Wireless_ssid_hide")), this);
    hide->setObjectName("ssidHide");
    hide->setFont(look.StaticFont());
    rows.Add(CPE_TR("Wireless_ssid"), ssid, hide);
    auto* dfs = new QCheckBox(this);
    dfs->setObjectName("dfs");
    // The box alone, so a click beside it does nothing.
    Register(C::kDfsLabel, rows.Add(CPE_TR("DFS"), dfs, nullptr, Qt::AlignLeft));
    QComboBox* networkMode = MakeTabCombo(this, "networkMode");
    rows.Add(CPE_TR("NetMode"), networkMode);
    QComboBox* bandwidth = MakeTabCombo(this, "bandwidth");
    rows.Add(CPE_TR("BandWidth"), bandwidth);
    CTEdit* power = MakeTabEdit(wireless_limit::kPower, true, this);
    power->setObjectName("power");
    // Kept as a member because Refresh rewrites its text from the state's powerRange on every
    // pass.
    powerRange_ = new QLabel(this);
    powerRange_->setObjectName("powerRange");
    powerRange_->setFont(look.StaticFont());
    rows.Add(CPE_TR("Wireless_power"), power, powerRange_);
    QComboBox* country = MakeTabCombo(this, "country");
    rows.Add(CPE_TR("Wireless_country"), country);
    QComboBox* channel = MakeTabCombo(this, "channel");
    rows.Add(CPE_TR("Wireless_channel"), channel);
    QComboBox* extension = MakeTabCombo(this, "extension");
    rows.Add(CPE_TR("ExpandChannel"), extension);
    QComboBox* security = MakeTabCombo(this, "security");
    rows.Add(CPE_TR("Wireless_secureMode"), security);

    // The key group and the two pages share one place; the security mode shows one of them.
    const PskGroup keyGroup = BuildPskGroup(look, kPskLayout, this, [this](PskCipher cipher) {
        // A cipher radio goes through the form first; the following Refresh then shows whatever
        // the form changed.
        form_.OnCipherChecked(cipher);
        Refresh();
    });
    // Both pages get the same form_ by reference, so they read and write the same state as this
    // tab.
    wep_ = new CWepDlg(look, form_, this);
    radius_ = new CWpaDlg(look, form_, this);
    rows.AddShared({keyGroup.group, wep_, radius_});
    RegisterPskGroup<C>(keyGroup, widgets_);

    // The pages are registered whole as well, so control(kWepPage) or control(kRadiusPage) returns
    // the page itself.
    const std::pair<C, QWidget*> controls[] = {{C::kSsid, ssid},
                                               {C::kSsidHide, hide},
                                               {C::kDfs, dfs},
                                               {C::kNetworkMode, networkMode},
                                               {C::kBandwidth, bandwidth},
                                               {C::kPower, power},
                                               {C::kCountry, country},
                                               {C::kChannel, channel},
                                               {C::kExtension, extension},
                                               {C::kSecurity, security},
                                               {C::kWepPage, wep_},
                                               {C::kRadiusPage, radius_}};
    for (const auto& [control, widget] : controls) {
        Register(control, widget);
    }
    // The pages add their inner controls to the same array, so a refusal that points at, say,
    // kRadiusPort can still be focused.
    wep_->RegisterControls(widgets_);
    radius_->RegisterControls(widgets_);
}

void CWirelessSetDlg::ConnectEvents() {
    // The lambdas below capture this reference into form_, a member of this dialog; the
    // connections use this as their context, so they end with it.
    WirelessTabState& s = form_.state();
    // Binds a combo to a form handler through a member pointer: the new index goes to the handler,
    // then Refresh, because a choice there can reshape other lists.
    auto onCombo = [this](C c, void (CWirelessSetForm::*handler)(int)) {
        connect(Widget<QComboBox>(c), &QComboBox::currentIndexChanged, this, [this, handler](int index) {
            (form_.*handler)(index);
            Refresh();
        });
    };
    onCombo(C::kCountry, &CWirelessSetForm::OnCountrySelected);
    onCombo(C::kChannel, &CWirelessSetForm::OnChannelSelected);
    onCombo(C::kNetworkMode, &CWirelessSetForm::OnNetworkModeSelected);
    onCombo(C::kBandwidth, &CWirelessSetForm::OnBandwidthSelected);
    onCombo(C::kSecurity, &CWirelessSetForm::OnSecuritySelected);
    // The extension index is written straight into the state with no Refresh, so changing it never
    // rebuilds other widgets.
    connect(Widget<QComboBox>(C::kExtension), &QComboBox::currentIndexChanged, this,
            [&s](int index) { s.extension.selected = index; });
    // clicked fires only on a user click, not on the setChecked in Refresh, so mirroring the state
    // never calls OnDfsClicked again.
    connect(Widget<QCheckBox>(C::kDfs), &QCheckBox::clicked, this, [this](bool checked) {
        form_.OnDfsClicked(checked);
        Refresh();
    });
    connect(Widget<QCheckBox>(C::kSsidHide), &QCheckBox::toggled, this, [&s](bool on) { s.ssidHide = on; });
    // Each edit is tied to the state string it mirrors.
    const std::pair<C, std::u32string*> edits[] = {
        {C::kSsid, &s.ssid}, {C::kPower, &s.power}, {C::kKeyTime, &s.keyTime}, {C::kKey, &s.key}};
    for (const auto& [control, text] : edits) {
        MirrorEdit(Widget<CTEdit>(control), *text);
    }
}

void CWirelessSetDlg::Refresh() {
    const WirelessTabState& s = form_.state();
    SetEditText(Widget<CTEdit>(C::kSsid), s.ssid);
    SetEditText(Widget<CTEdit>(C::kPower), s.power);
    SetEditText(Widget<CTEdit>(C::kKeyTime), s.keyTime);
    SetEditText(Widget<CTEdit>(C::kKey), s.key);
    for (auto [id, checked] : {std::pair{C::kSsidHide, s.ssidHide}, std::pair{C::kDfs, s.dfs}}) {
        auto* box = Widget<QCheckBox>(id);
        // Blocks toggled while the box is set, so the ssidHide handler does not write the state
        // back into itself.
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
    const std::pair<C, const ComboList*> combos[] = {
        {C::kNetworkMode, &s.networkMode}, {C::kBandwidth, &s.bandwidth}, {C::kCountry, &s.country},
        {C::kChannel, &s.channel},         {C::kExtension, &s.extension}, {C::kSecurity, &s.security}};
    for (const auto& [control, list] : combos) {
        FillCombo(Widget<QComboBox>(control), *list);
    }
    ShowCipher(CipherRadios<C>(widgets_), s.cipher);
    powerRange_->setText(QString::fromStdString(s.powerRange));
    wep_->Refresh();
    radius_->Refresh();
    ApplyFormFlags<C>(widgets_, form_);
}

bool CWirelessSetDlg::Collect(WirelessRequest& request) {
    WirelessRefusal refusal;
    if (form_.Collect(request, refusal)) {
        return true;
    }
    // A range refusal builds its text through OperatorText; any other refusal shows its message as
    // it stands.
    const std::string text = refusal.range ? refusal.OperatorText() : std::string(refusal.message);
    messages_.ShowMessage(text, MessageIcon::Warning, refusal.applicationCaption);
    // A focus slot with no registered widget yields nullptr; the warning still shows, and no focus
    // moves.
    if (QWidget* widget = control(refusal.focus)) {
        widget->setFocus();
    }
    return false;
}

} // namespace cpe
