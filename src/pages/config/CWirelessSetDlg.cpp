#include "pages/config/CWirelessSetDlg.h"

#include "lang/language.h"
#include "pages/common/wireless_view_parts.h"
#include "pages/config/CWpaDlg.h"
#include "shell/widgets/CTEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace cpe {
namespace {

using C = WirelessControl;

constexpr int kRowSpacing = 6;
constexpr int kMargin = 16;

QComboBox* Combo(const char* name, QWidget* parent) {
    QComboBox* combo = MakeTabCombo(parent);
    combo->setObjectName(name);
    return combo;
}

} // namespace

CWirelessSetDlg::CWirelessSetDlg(const ShellLook& look, const ap_info_stu& record,
                                 IOperatorMessages& messages, QWidget* parent)
    : QWidget(parent), form_(record), messages_(messages) {
    setObjectName("CWirelessSetDlg");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look.childBk);
    setPalette(pal);
    BuildRadioRows(look);
    AlignTabLabels(this);
    ConnectEvents();
    Refresh();
}

void CWirelessSetDlg::Register(WirelessControl c, QWidget* widget) {
    widgets_[static_cast<std::size_t>(c)] = widget;
}

void CWirelessSetDlg::BuildRadioRows(const ShellLook& look) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(kRowSpacing);
    int row = 0;
    auto addRow = [&](const char* key, QWidget* widget, QWidget* extra = nullptr) {
        QLabel* label = MakeTabLabel(look, key, this);
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1);
        if (extra) {
            grid->addWidget(extra, row, 2);
        }
        ++row;
        return label;
    };

    CTEdit* ssid = MakeTabEdit(wireless_limit::kSsid, false, this);
    ssid->setObjectName("ssid");
    auto* hide = new QCheckBox(Tr(CPE_TR("Wireless_ssid_hide")), this);
    hide->setObjectName("ssidHide");
    hide->setFont(look.StaticFont());
    addRow(CPE_TR("Wireless_ssid"), ssid, hide);
    auto* dfs = new QCheckBox(this);
    dfs->setObjectName("dfs");
    Register(C::kDfsLabel, addRow(CPE_TR("DFS"), dfs));
    grid->setAlignment(dfs, Qt::AlignLeft); // the box alone, so a click beside it does nothing
    QComboBox* networkMode = Combo("networkMode", this);
    addRow(CPE_TR("NetMode"), networkMode);
    QComboBox* bandwidth = Combo("bandwidth", this);
    addRow(CPE_TR("BandWidth"), bandwidth);
    CTEdit* power = MakeTabEdit(wireless_limit::kPower, true, this);
    power->setObjectName("power");
    powerRange_ = new QLabel(this);
    powerRange_->setObjectName("powerRange");
    powerRange_->setFont(look.StaticFont());
    addRow(CPE_TR("Wireless_power"), power, powerRange_);
    QComboBox* country = Combo("country", this);
    addRow(CPE_TR("Wireless_country"), country);
    QComboBox* channel = Combo("channel", this);
    addRow(CPE_TR("Wireless_channel"), channel);
    QComboBox* extension = Combo("extension", this);
    addRow(CPE_TR("ExpandChannel"), extension);
    QComboBox* security = Combo("security", this);
    addRow(CPE_TR("Wireless_secureMode"), security);

    // The key group and the two pages share one place; the security mode shows one of them.
    QWidget* keyGroup = BuildKeyGroup(look);
    wep_ = new CWepDlg(look, form_, this);
    radius_ = new CWpaDlg(look, form_, this);
    for (QWidget* page : {keyGroup, static_cast<QWidget*>(wep_), static_cast<QWidget*>(radius_)}) {
        grid->addWidget(page, row, 0, 1, 2, Qt::AlignTop);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    Register(C::kSsid, ssid);
    Register(C::kSsidHide, hide);
    Register(C::kDfs, dfs);
    Register(C::kNetworkMode, networkMode);
    Register(C::kBandwidth, bandwidth);
    Register(C::kPower, power);
    Register(C::kCountry, country);
    Register(C::kChannel, channel);
    Register(C::kExtension, extension);
    Register(C::kSecurity, security);
    Register(C::kWepPage, wep_);
    Register(C::kRadiusPage, radius_);
    wep_->RegisterControls(widgets_);
    radius_->RegisterControls(widgets_);
}

QWidget* CWirelessSetDlg::BuildKeyGroup(const ShellLook& look) {
    auto* group = new QWidget(this);
    group->setObjectName("keyGroup");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    QLabel* cipherLabel = MakeTabLabel(look, CPE_TR("Wireless_AutoType"), group);
    grid->addWidget(cipherLabel, 0, 0);
    auto* radios = new QHBoxLayout;
    auto* buttons = new QButtonGroup(group);
    const std::pair<C, const char*> cipherRows[] = {{C::kCipherAes, CPE_TR("AES")},
                                                    {C::kCipherTkip, CPE_TR("TKIP")},
                                                    {C::kCipherBoth, CPE_TR("TKIP&&AES")}};
    int id = 0;
    for (const auto& [control, key] : cipherRows) {
        auto* radio = new QRadioButton(Tr(key), group);
        radio->setObjectName(QString("cipher%1").arg(id));
        radio->setFont(look.StaticFont());
        buttons->addButton(radio, id++);
        radios->addWidget(radio);
        Register(control, radio);
    }
    radios->addStretch();
    grid->addLayout(radios, 0, 1);
    connect(buttons, &QButtonGroup::idClicked, this, [this](int cipher) {
        form_.OnCipherChecked(static_cast<PskCipher>(cipher));
        Refresh();
    });
    QLabel* keyTimeLabel = MakeTabLabel(look, CPE_TR("Wireless_Key_time"), group);
    CTEdit* keyTime = MakeTabEdit(wireless_limit::kKeyTime, true, group);
    keyTime->setObjectName("keyTime");
    grid->addWidget(keyTimeLabel, 1, 0);
    grid->addWidget(keyTime, 1, 1);
    QLabel* keyLabel = MakeTabLabel(look, CPE_TR("Wireless_Key"), group);
    CTEdit* key = MakeTabEdit(wireless_limit::kKey, false, group);
    key->setObjectName("key");
    grid->addWidget(keyLabel, 2, 0);
    grid->addWidget(key, 2, 1);
    grid->setColumnStretch(1, 1);
    Register(C::kCipherLabel, cipherLabel);
    Register(C::kKeyTimeLabel, keyTimeLabel);
    Register(C::kKeyTime, keyTime);
    Register(C::kKeyLabel, keyLabel);
    Register(C::kKey, key);
    return group;
}

void CWirelessSetDlg::ConnectEvents() {
    WirelessTabState& s = form_.state();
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
    connect(Widget<QComboBox>(C::kExtension), &QComboBox::currentIndexChanged, this,
            [&s](int index) { s.extension.selected = index; });
    connect(Widget<QCheckBox>(C::kDfs), &QCheckBox::clicked, this, [this](bool checked) {
        form_.OnDfsClicked(checked);
        Refresh();
    });
    connect(Widget<QCheckBox>(C::kSsidHide), &QCheckBox::toggled, this, [&s](bool on) { s.ssidHide = on; });
    const std::pair<C, std::u32string*> edits[] = {
        {C::kSsid, &s.ssid}, {C::kPower, &s.power}, {C::kKeyTime, &s.keyTime}, {C::kKey, &s.key}};
    for (const auto& [control, text] : edits) {
        connect(Widget<CTEdit>(control), &QLineEdit::textChanged, this,
                [text](const QString& value) { *text = value.toStdU32String(); });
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
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
    const std::pair<C, const ComboList*> combos[] = {
        {C::kNetworkMode, &s.networkMode}, {C::kBandwidth, &s.bandwidth}, {C::kCountry, &s.country},
        {C::kChannel, &s.channel},         {C::kExtension, &s.extension}, {C::kSecurity, &s.security}};
    for (const auto& [control, list] : combos) {
        FillCombo(Widget<QComboBox>(control), *list);
    }
    auto* aes = Widget<QRadioButton>(C::kCipherAes);
    aes->group()->setExclusive(false);
    for (auto [control, cipher] :
         {std::pair{C::kCipherAes, PskCipher::kAes}, std::pair{C::kCipherTkip, PskCipher::kTkip},
          std::pair{C::kCipherBoth, PskCipher::kTkipAes}}) {
        Widget<QRadioButton>(control)->setChecked(s.cipher == cipher);
    }
    aes->group()->setExclusive(true);
    powerRange_->setText(QString::fromStdString(s.powerRange));
    wep_->Refresh();
    radius_->Refresh();
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i]) {
            ApplyFlags(widgets_[i], form_.flags(static_cast<C>(i)));
        }
    }
}

bool CWirelessSetDlg::Collect(WirelessRequest& request) {
    WirelessRefusal refusal;
    if (form_.Collect(request, refusal)) {
        return true;
    }
    const std::string text = refusal.range ? refusal.OperatorText() : std::string(refusal.message);
    messages_.ShowMessage(text, MessageIcon::Warning, refusal.applicationCaption);
    if (QWidget* widget = control(refusal.focus)) {
        widget->setFocus();
    }
    return false;
}

} // namespace cpe
