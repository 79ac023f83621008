// The bridge wizard's dialog over its forms: the buttons follow the page, the survey page's word
// enables "Next", the pages show what the forms hold, Save sends and closes, the close button
// sends nothing. Writes screenshots of every page in English and Chinese.
#include "forms/bridge/bridge_messages.h"
#include "lang/language.h"
#include "pages/bridge/CBridgeConfigDlg.h"
#include "pages/bridge/CBridgeIPSetDlg.h"
#include "pages/bridge/CBridgeSecureDlg.h"
#include "pages/common/CWepDlg.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTEdit.h"
#include "shell/widgets/message_box.h"
#include "unit/forms/bridge_fakes.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using namespace test;
using C = BridgeSecureControl;

// Unlike the bridge views test, this does not load a language; SetUp and the screenshot loop load
// it.
ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    return look;
}

class BridgeWizardDialogTest : public ::testing::Test {
protected:
    // The store holds one device. The survey holds one access point under kSurveyedMac, whose
    // first argument decides the security shown: 6 gives WPA2-PSK, 1 gives the WEP page, per the
    // tests below.
    void SetUp() override {
        LoadLanguage(look.appDir, kLcidEnglishUs);
        services.link = &link;
        services.store = &store;
        services.messages = &messages;
        services.look = &look;
        services.survey = &survey;
        store.rows = {device};
        survey.rows[kSurveyedMac] = SurveyedAp(6, "Ridge-North");
    }
    void TearDown() override { LoadLanguage(look.appDir, kLcidEnglishUs); }

    // The dialog becomes the survey page's parent, as the first test checks, so the default new
    // QWidget is owned by the dialog. Showing at once is needed because the tests check
    // visibility.
    std::unique_ptr<CBridgeConfigDlg> Open(QWidget* surveyPage = new QWidget) {
        auto dialog =
            std::make_unique<CBridgeConfigDlg>(services, device, target, surveyPage, survey, nullptr);
        dialog->show();
        return dialog;
    }
    // Does what the survey page's tick would do: it records the ticked MAC in the fake and enables
    // Next.
    void Tick(CBridgeConfigDlg& dialog) {
        survey.ticked = kSurveyedMac;
        dialog.SetNextEnabled(true);
    }
    // The static_cast assumes the control is a CTEdit. selectAll followed by real key clicks
    // replaces any text already there.
    static void Type(QWidget* widget, const QString& text) {
        auto* edit = static_cast<CTEdit*>(widget);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    ShellLook look = TestLook();
    FakeLink link;
    FakeStore store;
    FakeSurvey survey;
    FakeMessages messages;
    PageServices services;
    ap_info_stu device = Station(14);
    BridgeTarget target{"10.0.0.20", "00:11:22:33:00:14", 14};
};

TEST_F(BridgeWizardDialogTest, ButtonsFollowThePagesAndSaveSendsOnce) {
    auto* surveyPage = new QLabel("survey");
    auto dialog = Open(surveyPage);
    EXPECT_EQ(surveyPage->parent(), dialog.get());
    EXPECT_TRUE(surveyPage->isVisible());
    EXPECT_FALSE(dialog->backButton()->isVisible());
    EXPECT_FALSE(dialog->nextButton()->isEnabled());
    Tick(*dialog);
    EXPECT_TRUE(dialog->nextButton()->isEnabled());
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->form().page(), BridgeWizardForm::kSecurityPage);
    EXPECT_FALSE(surveyPage->isVisible());
    EXPECT_TRUE(dialog->backButton()->isVisible());
    CBridgeSecureDlg* security = dialog->securityPage();
    EXPECT_EQ(static_cast<CTEdit*>(security->control(C::kSsid))->text(), "Ridge-North");
    EXPECT_EQ(static_cast<QComboBox*>(security->control(C::kSecurity))->currentText(), "WPA2-PSK");
    EXPECT_FALSE(security->control(C::kKeyTime)->isVisible());
    EXPECT_FALSE(security->wepPage()->isVisible());

    // Next with an empty key stays on the security page and shows the key-length message.
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton); // no key yet
    EXPECT_EQ(dialog->form().page(), BridgeWizardForm::kSecurityPage);
    EXPECT_EQ(messages.last(), "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!");
    Type(security->control(C::kKey), "ridge-secret");
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->form().page(), BridgeWizardForm::kIpPage);
    // The extra parentheses keep the braced list's commas from splitting the macro arguments.
    EXPECT_EQ(dialog->ipPage()->address(IpControl::kIp)->address(), (IpBytes{10, 0, 0, 20}));
    dialog->ipPage()->address(IpControl::kIp)->setAddress({10, 0, 0, 40});
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->form().page(), BridgeWizardForm::kFinishPage);
    EXPECT_EQ(dialog->nextButton()->text(), "Save");
    QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->ipPage()->address(IpControl::kIp)->address(), (IpBytes{10, 0, 0, 40})); // as left
    EXPECT_EQ(dialog->nextButton()->text(), "Next");
    // The first click goes from the IP page to the finish page; the second is Save, which accepts.
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The send runs on a worker, so it is joined before link.sent is read.
    dialog->form().JoinSend();
    ASSERT_EQ(link.sent().size(), 1u);
    const std::vector<std::uint8_t>& payload = link.sent()[0].payload;
    // In the sent payload, bytes 44 to 55 hold the 12-byte key typed earlier and byte 308 holds
    // the new last octet, 40.
    EXPECT_EQ(std::string(payload.begin() + 44, payload.begin() + 56), "ridge-secret");
    EXPECT_EQ(payload[308], 40);
    // A saved wizard empties the survey store.
    EXPECT_TRUE(survey.rows.empty());
}

// The wizard is the tabbed editor without its tab row: its pages fill the body from under the
// title band to the footer line, and the editor's current page is the form's.
TEST_F(BridgeWizardDialogTest, PagesFillTheEditorsBodyWithoutATabRow) {
    auto dialog = Open();
    ASSERT_EQ(dialog->tabCount(), 4);
    EXPECT_EQ(dialog->tabButton(0), nullptr);
    EXPECT_EQ(dialog->findChild<CTButtonPicture*>("tab0"), nullptr);
    // Each page must cover x 1 to width-1, from kTabTop down to just above the footer.
    const QRect body(1, CTabbedEditorDlg::kTabTop, dialog->width() - 2,
                     dialog->height() - CTabbedEditorDlg::kTabTop - CTabbedEditorDlg::kFooterHeight);
    for (int index = 0; index < dialog->tabCount(); ++index) {
        EXPECT_EQ(dialog->page(index)->geometry(), body) << index;
    }
    EXPECT_EQ(dialog->page(BridgeWizardForm::kSecurityPage), dialog->securityPage());
    EXPECT_EQ(dialog->page(BridgeWizardForm::kIpPage), dialog->ipPage());
    EXPECT_EQ(dialog->currentTab(), BridgeWizardForm::kSurveyPage);
    Tick(*dialog);
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->currentTab(), BridgeWizardForm::kSecurityPage);
    QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->currentTab(), BridgeWizardForm::kSurveyPage);
}

TEST_F(BridgeWizardDialogTest, TheWepPageShowsForAWepAccessPoint) {
    survey.rows[kSurveyedMac] = SurveyedAp(1, "Old-Wep");
    auto dialog = Open();
    Tick(*dialog);
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    CBridgeSecureDlg* security = dialog->securityPage();
    EXPECT_TRUE(security->wepPage()->isVisible());
    EXPECT_FALSE(security->control(C::kKey)->isVisible());
    Type(security->wepPage()->keyEdit(0), "abcdef");
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(messages.last(), "WEP key is invalid! Please enter 5 or 13 ASCII characters!");
    auto* securityCombo = static_cast<QComboBox*>(security->control(C::kSecurity));
    // Picking the entry whose data is 3 hides the WEP page and shows the key edit again.
    securityCombo->setCurrentIndex(securityCombo->findData(3));
    EXPECT_FALSE(security->wepPage()->isVisible());
    EXPECT_TRUE(security->control(C::kKey)->isVisible());
}

TEST_F(BridgeWizardDialogTest, TheCloseButtonSendsNothing) {
    auto dialog = Open();
    Tick(*dialog);
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    // The close button is pressed after one Next, so even with the security page reached nothing
    // is sent.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(survey.rows.empty());
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(BridgeWizardDialogTest, Screenshots) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const char* pages[] = {"survey", "security", "ip", "finish"};
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        // This assertion stops the Chinese captures from silently showing English text.
        ASSERT_EQ(LoadLanguage(look.appDir, lcid).lcid, lcid);
        const QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        // The previous pass saved its wizard, which emptied the survey store, so the row is put
        // back for each language.
        survey.rows[kSurveyedMac] = SurveyedAp(6, "Ridge-North");
        auto* standIn = new QLabel(Tr("SearchOtherAP"));
        standIn->setAlignment(Qt::AlignCenter);
        auto dialog = Open(standIn);
        Tick(*dialog);
        // Each page is grabbed before Next is pressed. A key is typed on the security page so Next
        // passes, and the click on the finish page saves.
        for (int page = 0; page < 4; ++page) {
            QTest::qWait(10);
            EXPECT_TRUE(dialog->grab().save(dir + "/bridge_wizard_" + pages[page] + suffix + ".png"));
            if (page == BridgeWizardForm::kSecurityPage) {
                Type(dialog->securityPage()->control(C::kKey), "ridge-secret");
            }
            QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        }
        survey.rows[kSurveyedMac] = SurveyedAp(1, "Old-Wep");
        auto wep = Open(new QWidget);
        Tick(*wep);
        QTest::mouseClick(wep->nextButton(), Qt::LeftButton);
        // Fixed names, not looked up: "None" stays "None" in Chinese too.
        EXPECT_EQ(static_cast<QComboBox*>(wep->securityPage()->control(C::kSecurity))->itemText(0), "None");
        QTest::qWait(10);
        EXPECT_TRUE(wep->grab().save(dir + "/bridge_wizard_security_wep" + suffix + ".png"));
        // The message boxes are skinned, shown and grabbed without exec, so no modal loop blocks
        // the test.
        for (const auto& [text, name] :
             {std::pair{"Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!", "refusal"},
              std::pair{bridge_message::kWepNotSupported, "refusal_wep"}}) {
            QMessageBox box(QMessageBox::Warning, QString(), Tr(text), QMessageBox::Ok);
            SkinMessageBox(box);
            box.show();
            EXPECT_TRUE(box.grab().save(dir + "/bridge_wizard_" + name + suffix + ".png"));
        }
    }
}

} // namespace
} // namespace cpe
