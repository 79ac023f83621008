/*
 * Shows the wizard's security settings from CBridgeSecureForm. The constructor builds the rows and
 * registers each widget in its BridgeSecureControl slot, then wires events and calls Refresh.
 * Bandwidth, security and cipher changes go to the form and end in Refresh, which rewrites every
 * widget from the form state and applies the form's flags. The channel list and the edits write
 * straight into the state.
 */
#include "pages/bridge/CBridgeSecureDlg.h"

#include "lang/language.h"
#include "pages/common/CWepDlg.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

#include <QComboBox>
#include <QLabel>

namespace cpe {
namespace {

using C = BridgeSecureControl;

constexpr int kMargin = 24;
constexpr int kRowSpacing = 8;

// The key group uses the same row spacing as the page's other rows.
constexpr PskGroupLayout kPskLayout{CPE_TR("Encryption_Type"), CPE_TR("WirelessKey"), CPE_TR("Key_time"),
                                    true, kRowSpacing};

} // namespace

CBridgeSecureDlg::CBridgeSecureDlg(const ShellLook& look, CBridgeSecureForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    PrepareTabBody(look, this, "CBridgeSecureDlg");
    // BuildRows fills the slots that ConnectEvents and Refresh look up through Widget. A slot
    // still empty there would be a null widget.
    BuildRows(look);
    AlignTabLabels(this);
    ConnectEvents();
    Refresh();
}

void CBridgeSecureDlg::BuildRows(const ShellLook& look) {
    TabRows rows(look, this, kMargin, kRowSpacing);
    CTEdit* ssid = MakeTabEdit(wireless_limit::kSsid, false, this);
    ssid->setObjectName("ssid");
    rows.Add(CPE_TR("BridgeSSID"), ssid);
    QComboBox* channel = MakeTabCombo(this, "channel");
    rows.Add(CPE_TR("Channel"), channel);
    QComboBox* bandwidth = MakeTabCombo(this, "bandwidth");
    // The bandwidth label gets its own slot, so the form's flags reach the label as well as its
    // list.
    Register(C::kBandwidthLabel, rows.Add(CPE_TR("BandWidth"), bandwidth));
    QComboBox* security = MakeTabCombo(this, "security");
    rows.Add(CPE_TR("SecureMode"), security);

    // The key group and the WEP page share one place; the security mode shows one of them.
    // The key interval stays "0" and is never shown; the device takes no other value here.
    const PskGroup keyGroup = BuildPskGroup(look, kPskLayout, this, [this](PskCipher cipher) {
        form_.OnCipherChecked(cipher);
        Refresh();
    });
    // The WEP page edits form_.state().wep directly, so its values reach the form without a
    // handler here.
    wep_ = new CWepDlg(look, form_.state().wep, this);
    rows.AddShared({keyGroup.group, wep_});
    // The key group's widgets go into their slots here; ConnectEvents reads the key and key-time
    // edits from them.
    RegisterPskGroup<C>(keyGroup, widgets_);
    const std::pair<C, QWidget*> controls[] = {{C::kSsid, ssid},
                                               {C::kChannel, channel},
                                               {C::kBandwidth, bandwidth},
                                               {C::kSecurity, security},
                                               {C::kWepPage, wep_}};
    for (const auto& [control, widget] : controls) {
        Register(control, widget);
    }
}

void CBridgeSecureDlg::ConnectEvents() {
    BridgeSecureState& s = form_.state();
    // Bandwidth and security changes go to the form first, then the whole page is redrawn from the
    // form's state.
    connect(Widget<QComboBox>(C::kBandwidth), &QComboBox::currentIndexChanged, this, [this](int index) {
        form_.OnBandwidthSelected(index);
        Refresh();
    });
    connect(Widget<QComboBox>(C::kSecurity), &QComboBox::currentIndexChanged, this, [this](int index) {
        form_.OnSecuritySelected(index);
        Refresh();
    });
    // The channel only records its index in the state; no redraw follows.
    connect(Widget<QComboBox>(C::kChannel), &QComboBox::currentIndexChanged, this,
            [&s](int index) { s.channel.selected = index; });
    MirrorEdit(Widget<CTEdit>(C::kSsid), s.ssid);
    MirrorEdit(Widget<CTEdit>(C::kKey), s.key);
    MirrorEdit(Widget<CTEdit>(C::kKeyTime), s.keyTime);
}

void CBridgeSecureDlg::Refresh() {
    const BridgeSecureState& s = form_.state();
    SetEditText(Widget<CTEdit>(C::kSsid), s.ssid);
    SetEditText(Widget<CTEdit>(C::kKey), s.key);
    SetEditText(Widget<CTEdit>(C::kKeyTime), s.keyTime);
    FillCombo(Widget<QComboBox>(C::kChannel), s.channel);
    // The security and bandwidth items are fixed names, shown as they are in every language.
    FillCombo(Widget<QComboBox>(C::kBandwidth), s.bandwidth, true);
    FillCombo(Widget<QComboBox>(C::kSecurity), s.security, true);
    ShowCipher(CipherRadios<C>(widgets_), s.cipher);
    // The WEP page redraws from the same state. The form's flags are applied last, so they settle
    // over widgets already filled.
    wep_->Refresh();
    ApplyFormFlags<C>(widgets_, form_);
}

} // namespace cpe
