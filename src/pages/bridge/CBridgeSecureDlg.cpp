#include "pages/bridge/CBridgeSecureDlg.h"

#include "lang/language.h"
#include "pages/common/CWepDlg.h"
#include "pages/common/tab_view_parts.h"
#include "pages/common/wireless_view_parts.h"
#include "shell/widgets/CTEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace cpe {
namespace {

using C = BridgeSecureControl;

constexpr int kMargin = 24;
constexpr int kRowSpacing = 8;

QComboBox* Combo(const char* name, QWidget* parent) {
    QComboBox* combo = MakeTabCombo(parent);
    combo->setObjectName(name);
    return combo;
}

} // namespace

CBridgeSecureDlg::CBridgeSecureDlg(const ShellLook& look, CBridgeSecureForm& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    PrepareTabBody(look, this, "CBridgeSecureDlg");
    BuildRows(look);
    AlignTabLabels(this);
    ConnectEvents();
    Refresh();
}

void CBridgeSecureDlg::BuildRows(const ShellLook& look) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(kRowSpacing);
    int row = 0;
    auto addRow = [&](const char* key, QWidget* widget) {
        QLabel* label = MakeTabLabel(look, key, this);
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1);
        ++row;
        return label;
    };
    CTEdit* ssid = MakeTabEdit(wireless_limit::kSsid, false, this);
    ssid->setObjectName("ssid");
    addRow(CPE_TR("BridgeSSID"), ssid);
    QComboBox* channel = Combo("channel", this);
    addRow(CPE_TR("Channel"), channel);
    QComboBox* bandwidth = Combo("bandwidth", this);
    Register(C::kBandwidthLabel, addRow(CPE_TR("BandWidth"), bandwidth));
    QComboBox* security = Combo("security", this);
    addRow(CPE_TR("SecureMode"), security);

    // The key group and the WEP page share one place; the security mode shows one of them.
    QWidget* keyGroup = BuildKeyGroup(look);
    wep_ = new CWepDlg(look, form_.state().wep, this);
    for (QWidget* page : {keyGroup, static_cast<QWidget*>(wep_)}) {
        grid->addWidget(page, row, 0, 1, 2, Qt::AlignTop);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    Register(C::kSsid, ssid);
    Register(C::kChannel, channel);
    Register(C::kBandwidth, bandwidth);
    Register(C::kSecurity, security);
    Register(C::kWepPage, wep_);
}

QWidget* CBridgeSecureDlg::BuildKeyGroup(const ShellLook& look) {
    auto* group = new QWidget(this);
    group->setObjectName("keyGroup");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kRowSpacing);
    QLabel* cipherLabel = MakeTabLabel(look, CPE_TR("Encryption_Type"), group);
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
        radio->setAttribute(Qt::WA_TranslucentBackground);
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
    QLabel* keyLabel = MakeTabLabel(look, CPE_TR("WirelessKey"), group);
    CTEdit* key = MakeTabEdit(wireless_limit::kKey, false, group);
    key->setObjectName("key");
    grid->addWidget(keyLabel, 1, 0);
    grid->addWidget(key, 1, 1);
    // The key interval stays "0" and is never shown; the device takes no other value here.
    QLabel* keyTimeLabel = MakeTabLabel(look, CPE_TR("Key_time"), group);
    CTEdit* keyTime = MakeTabEdit(wireless_limit::kKeyTime, true, group);
    keyTime->setObjectName("keyTime");
    grid->addWidget(keyTimeLabel, 2, 0);
    grid->addWidget(keyTime, 2, 1);
    grid->setColumnStretch(1, 1);
    Register(C::kCipherLabel, cipherLabel);
    Register(C::kKeyLabel, keyLabel);
    Register(C::kKey, key);
    Register(C::kKeyTimeLabel, keyTimeLabel);
    Register(C::kKeyTime, keyTime);
    return group;
}

void CBridgeSecureDlg::ConnectEvents() {
    BridgeSecureState& s = form_.state();
    connect(Widget<QComboBox>(C::kBandwidth), &QComboBox::currentIndexChanged, this, [this](int index) {
        form_.OnBandwidthSelected(index);
        Refresh();
    });
    connect(Widget<QComboBox>(C::kSecurity), &QComboBox::currentIndexChanged, this, [this](int index) {
        form_.OnSecuritySelected(index);
        Refresh();
    });
    connect(Widget<QComboBox>(C::kChannel), &QComboBox::currentIndexChanged, this,
            [&s](int index) { s.channel.selected = index; });
    const std::pair<C, std::u32string*> edits[] = {
        {C::kSsid, &s.ssid}, {C::kKey, &s.key}, {C::kKeyTime, &s.keyTime}};
    for (const auto& [control, text] : edits) {
        connect(Widget<CTEdit>(control), &QLineEdit::textChanged, this,
                [text](const QString& value) { *text = value.toStdU32String(); });
    }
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
    auto* aes = Widget<QRadioButton>(C::kCipherAes);
    aes->group()->setExclusive(false);
    for (auto [control, cipher] :
         {std::pair{C::kCipherAes, PskCipher::kAes}, std::pair{C::kCipherTkip, PskCipher::kTkip},
          std::pair{C::kCipherBoth, PskCipher::kTkipAes}}) {
        Widget<QRadioButton>(control)->setChecked(s.cipher == cipher);
    }
    aes->group()->setExclusive(true);
    wep_->Refresh();
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i]) {
            ApplyFlags(widgets_[i], form_.flags(static_cast<C>(i)));
        }
    }
}

} // namespace cpe
