/*
 * Drives the wireless tab (CWirelessSetDlg) through its real widgets, starting from records built
 * by test::WirelessRecord. The fixture's interceptor captures every OperatorMessageBox message
 * into `shown`, so nothing pops up and each test can check text, icon and caption. The tests cover
 * the channel list rebuilt by country and DFS, Collect refusing an out-of-range power, security
 * modes swapping pages, station mode locking everything but power, and CIpAddressCtrl typing. A
 * last pass saves screenshots per language and security mode, and TearDown reloads English so a
 * language switch cannot leak into the next test.
 */
#include "lang/language.h"
#include "pages/common/QtPageServices.h"
#include "pages/config/CWirelessSetDlg.h"
#include "pages/config/CWpaDlg.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTEdit.h"
#include "unit/forms/wireless_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using C = WirelessControl;

// Language packs resolve from appDir, which is taken from CPE_BIN_DIR when set and from the
// build-time default otherwise.
ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    return look;
}

// Keeps item order, so comparisons check both content and order; an empty combo yields an empty
// list.
QStringList Texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Types into whichever field of the control has the focus, as a keyboard would.
void TypeAddress(CIpAddressCtrl& ip, const QString& text) {
    // Each character goes to whichever field holds focus at that moment, so the control's own
    // moves between fields are exercised. Field 0 takes a key when nothing has focus.
    ip.field(0)->setFocus();
    for (QChar c : text) {
        QWidget* target = ip.focusWidget() ? ip.focusWidget() : ip.field(0);
        QTest::keyClick(target, c.toLatin1());
    }
}

// One captured operator message.
struct Shown {
    QString text;
    MessageIcon icon;
    bool applicationCaption;
};

class WirelessTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures `this`, so TearDown must remove the interceptor before the fixture
        // dies.
        OperatorMessageBox::SetInterceptor([this](const QString& text, MessageIcon icon, bool caption) {
            shown.push_back({text, icon, caption});
        });
    }
    void TearDown() override {
        OperatorMessageBox::SetInterceptor(nullptr);
        // Screenshots loads Chinese; reloading English keeps later tests on the English strings
        // they compare against.
        LoadLanguage(TestLook().appDir, kLcidEnglishUs);
    }
    // Only valid for controls that are combo boxes; static_cast does no check.
    QComboBox* Combo(CWirelessSetDlg& tab, C c) { return static_cast<QComboBox*>(tab.control(c)); }

    QWidget window;
    // Declared after `window` so the parent exists when the message box is built from &window.
    OperatorMessageBox messages{&window};
    std::vector<Shown> shown;
};

TEST_F(WirelessTabTest, CountryAndDfsRebuildTheChannelCombo) {
    LoadLanguage(TestLook().appDir, kLcidEnglishUs);
    CWirelessSetDlg tab(TestLook(), test::WirelessRecord(14, 1, test::kCodeAustralia, 2, 0, 36), messages,
                        &window);
    window.show();
    QComboBox* channel = Combo(tab, C::kChannel);
    EXPECT_EQ(Texts(channel),
              QStringList({"Auto", "36", "40", "44", "48", "149", "153", "157", "161", "165"}));
    EXPECT_EQ(channel->currentText(), "36");
    // The DFS box is visible here, with the Australian record and the window shown.
    EXPECT_TRUE(tab.control(C::kDfs)->isVisible());

    // Index 10 is Germany, which the next line checks; the change alone narrows the list to four
    // channels.
    Combo(tab, C::kCountry)->setCurrentIndex(10); // Germany
    EXPECT_EQ(Combo(tab, C::kCountry)->currentText(), "Germany");
    EXPECT_EQ(Texts(channel), QStringList({"Auto", "36", "40", "44", "48"}));

    // Ticking DFS adds the 100–140 channels, and the selected 36 survives the rebuild with 36 as
    // its item data.
    QTest::mouseClick(tab.control(C::kDfs), Qt::LeftButton);
    EXPECT_TRUE(static_cast<QCheckBox*>(tab.control(C::kDfs))->isChecked());
    EXPECT_EQ(Texts(channel), QStringList({"Auto", "36", "40", "44", "48", "100", "104", "108", "112", "116",
                                           "132", "136", "140"}));
    EXPECT_EQ(channel->currentText(), "36");
    EXPECT_EQ(channel->currentData().toInt(), 36);

    WirelessRequest request;
    // Collect succeeds and writes the country code to payload[3] and the DFS tick to
    // extension[12], then flags the request as changed.
    ASSERT_TRUE(tab.Collect(request));
    EXPECT_EQ(request.payload[3], test::kCodeGermany);
    EXPECT_EQ(request.extension[12], 1);
    EXPECT_TRUE(request.changed);
}

TEST_F(WirelessTabTest, RefusalShowsTheMessageAndFocusesTheControl) {
    CWirelessSetDlg tab(TestLook(), test::WirelessRecord(5, 0, test::kCodeUs, 4, 1, 6), messages, &window);
    auto* power = static_cast<CTEdit*>(tab.control(C::kPower));
    EXPECT_EQ(power->text(), "20");
    // The range label shows the bounds that Collect enforces below.
    EXPECT_EQ(tab.powerRange()->text(), "(8-26)");
    power->setText("27");
    WirelessRequest request;
    // 27 is above 26, so Collect fails with one warning box, gives focus to the power edit and
    // leaves the typed text.
    EXPECT_FALSE(tab.Collect(request));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Power value range:8-26");
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(shown[0].applicationCaption);
    EXPECT_EQ(tab.focusWidget(), power);
    EXPECT_EQ(power->text(), "27"); // the entry stays
}

TEST_F(WirelessTabTest, SecurityModeShowsItsPage) {
    CWirelessSetDlg tab(TestLook(), test::WirelessRecord(10, 1, test::kCodeUs, 1, 0, 36), messages, &window);
    window.show();
    QComboBox* security = Combo(tab, C::kSecurity);
    // findData selects by item data, not position: data 6 shows the RADIUS page and hides the WEP
    // page and key, while data 2 brings the key back and disables kCipherBoth.
    security->setCurrentIndex(security->findData(6));
    EXPECT_TRUE(tab.radiusPage()->isVisible());
    EXPECT_FALSE(tab.wepPage()->isVisible());
    EXPECT_FALSE(tab.control(C::kKey)->isVisible());
    TypeAddress(*tab.radiusPage()->serverAddress(), "10.20.0.59");
    // The typed server address reaches the form state without any Collect.
    EXPECT_EQ(tab.form().state().radius.server, (IpBytes{10, 20, 0, 59}));
    security->setCurrentIndex(security->findData(2));
    EXPECT_TRUE(tab.control(C::kKey)->isVisible());
    EXPECT_FALSE(tab.control(C::kCipherBoth)->isEnabled());
}

TEST_F(WirelessTabTest, StationKeepsOnlyThePowerEditable) {
    ap_info_stu station = test::WirelessRecord(5, 0, test::kCodeUs, 4, 1, 6);
    // Work mode 2 turns the record into a station.
    station.set_work_mode(2);
    CWirelessSetDlg tab(TestLook(), station, messages, &window);
    EXPECT_TRUE(tab.control(C::kPower)->isEnabled());
    EXPECT_FALSE(tab.control(C::kSsid)->isEnabled());
    EXPECT_FALSE(tab.control(C::kChannel)->isEnabled());
}

TEST(IpAddressCtrlTest, TypingMovesAcrossTheFields) {
    CIpAddressCtrl ip;
    ip.show();
    TypeAddress(ip, "192.168.1.20");
    EXPECT_EQ(ip.address(), (IpBytes{192, 168, 1, 20}));
    ip.clear();
    EXPECT_TRUE(ip.isBlank());
    // The third digit is refused because 300 exceeds an octet.
    QTest::keyClicks(ip.field(0), "300");
    EXPECT_EQ(ip.field(0)->text(), "30"); // 300 is no octet
    ip.setAddress({10, 0, 0, 1});
    EXPECT_EQ(ip.field(3)->text(), "1");
}

TEST_F(WirelessTabTest, Screenshots) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Case {
        std::uint32_t lcid;
        int secureMode;
        const char* file;
    };
    for (const Case& c :
         {Case{kLcidEnglishUs, 3, "wireless_tab.png"}, Case{kLcidChineseSimplified, 3, "wireless_tab_zh.png"},
          Case{kLcidEnglishUs, 1, "wireless_tab_wep.png"},
          Case{kLcidChineseSimplified, 6, "wireless_tab_radius_zh.png"}}) {
        // Stops the loop if the requested pack did not load, since otherwise the shot would be in
        // the wrong language.
        ASSERT_EQ(LoadLanguage(TestLook().appDir, c.lcid).lcid, c.lcid);
        ap_info_stu record = test::WirelessRecord(14, 1, test::kCodeUs, 2, 0, 36);
        record.set_ssid("Field-Net-007");
        record.set_secure_mode(static_cast<std::uint8_t>(c.secureMode));
        record.set_wpapsk_key_value("correct horse battery");
        record.set_wpapsk_key_time(3600);
        record.set_wpa_radius_ip("10.20.0.5");
        record.set_wpa_radius_port(1812);
        // No parent, so the tab is its own top-level window at a fixed size for comparable shots.
        CWirelessSetDlg tab(TestLook(), record, messages, nullptr);
        tab.resize(460, 470);
        tab.show();
        // Lets layout and painting finish before grab().
        QTest::qWait(10);
        const bool chinese = c.lcid == kLcidChineseSimplified;
        // The country name is in English only under the English pack.
        EXPECT_EQ(Combo(tab, C::kCountry)->currentText() == "United States", !chinese);
        EXPECT_TRUE(tab.grab().save(dir + "/" + c.file));
    }
}

} // namespace
} // namespace cpe
