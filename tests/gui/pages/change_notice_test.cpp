// The notice under the page title after each change of the status and bridge pages, as it
// renders in English and Chinese: the count in the online colour when every device confirmed,
// each device that did not and why in the failure colour (screenshots in build/screenshots/).
#include "lang/language.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/status/CIpsetMutilDlg.h"
#include "pages/status/CStatusDlg.h"
#include "pages/status/CSwitchSetMultiDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "unit/forms/answering_link.h"
#include "unit/forms/survey_fakes.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace cpe {
namespace {

using namespace cpe::test;

// Same steps as the upgrade test's Look(): the binary folder from CPE_BIN_DIR or the build
// default, and the lcid LoadLanguage reports. It also switches the global language, so strings
// translated afterwards come out in `lcid`.
ShellLook NoticeLook(std::uint32_t lcid) {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
    return look;
}

class ChangeNoticeTest : public ::testing::Test {
protected:
    FakeStore store;
    // Answers requests from the contents of `store`. Its `devices`, `refusing` and `unchanging`
    // sets decide which devices confirm a change.
    AnsweringLink link{&store};
    FakeMessages messages;
    FakeStatus status;
    FakeSurveyStore survey;
    // Scripts the page's modal dialogs. When it is empty, every dialog is rejected without being
    // shown.
    std::function<int(QDialog&)> answer;

    // The tests load Chinese along the way, so English is restored for the tests after them.
    void TearDown() override { LoadLanguage(NoticeLook(kLcidEnglishUs).appDir, kLcidEnglishUs); }

    PageServices Services() {
        PageServices s{&link, &store, &messages, {}, {}, {}};
        s.status = &status;
        s.survey = &survey;
        s.runDialog = [this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); };
        return s;
    }
    // Each language pass starts from the same four devices, with store and link agreeing by mac
    // and nobody refusing. Without this, the second pass would see the first pass's renames and
    // refusals.
    void Fleet() {
        store.rows.clear();
        link.devices.clear();
        link.refusing.clear();
        for (int n = 0; n < 4; ++n) {
            ap_info_stu device = Device(n, 6);
            // Every device gets its own SSID, so the rows differ in the screenshots.
            device.set_ssid("field-" + std::to_string(n));
            store.rows.push_back(device);
            link.devices[device.mac()] = device;
        }
    }
    // Runs the page's timers until its notice tells something, within a bounded wait.
    template <typename Page>
    QString AwaitNotice(Page& page, DeviceListForm& list, int timer) {
        // Stops at the first non-empty notice, or after 500 polls of 10 ms (about five seconds).
        // Callers clear the notice first, so the poll waits for the new one.
        for (int poll = 0; poll < 500 && list.notice().text.empty(); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            page.OnTimer(timer);
        }
        // The label may end in an ellipsis; the tooltip holds the whole notice.
        const QLabel* label = page.panel()->noticeLabel();
        const QString shown = label->text();
        // When the label is elided, its trailing U+2026 is dropped and the rest must open the
        // tooltip. Either way, the tooltip has to hold what the label shows.
        EXPECT_TRUE(label->toolTip().startsWith(shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown))
            << shown.toStdString();
        return label->toolTip();
    }
    void Save(QWidget& page, const QString& name, std::uint32_t lcid) {
        const QString dir = QString(CPE_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        page.show();
        QTest::qWait(10);
        const QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        EXPECT_TRUE(page.grab().save(dir + "/notice_" + name + suffix + ".png")) << name.toStdString();
    }
};

TEST_F(ChangeNoticeTest, StatusPageChangesEndWithTheirNoticeInBothLanguages) {
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        SCOPED_TRACE(lcid);
        const ShellLook look = NoticeLook(lcid);
        // Translated after the language is loaded. snprintf then fills it, e.g. 4 and 4 give "4 of
        // 4 devices confirmed the change" in English.
        const std::string confirmed = TranslateText("%d of %d devices confirmed the change");
        Fleet();
        CStatusDlg page(look, Services(), nullptr);
        page.resize(1100, 560);
        page.RefreshList();
        DeviceListForm& list = page.form().list();

        // Set IP over the whole fleet: every device answers from its new address.
        page.OnHeaderClicked(0);
        answer = [](QDialog& d) {
            auto& dialog = dynamic_cast<CIpsetMutilDlg&>(d);
            dialog.field(CIpsetMutilDlg::kBegin)->setText("10.0.1.20");
            dialog.field(CIpsetMutilDlg::kEnd)->setText("10.0.1.40");
            dialog.field(CIpsetMutilDlg::kMask)->setText("255.255.0.0");
            dialog.field(CIpsetMutilDlg::kGateway)->setText("0.0.0.0");
            dialog.OnSave();
            return int(QDialog::Accepted);
        };
        page.OnSetIpClicked();
        // The worker must finish before polling, or the outcome timer could find nothing to
        // report.
        page.form().ipWorker().Join();
        char count[128];
        std::snprintf(count, sizeof count, confirmed.c_str(), 4, 4);
        EXPECT_EQ(AwaitNotice(page, list, StatusPageForm::kOutcomeTimer).toStdString(), count);
        EXPECT_EQ(list.rows()[0].record.ip(), "10.0.1.20");
        Save(page, "set_ip", lcid);

        // A switch that one device refuses: named, in the failure colour.
        list.SetNotice({});
        // One of the four refuses, so the count reads 3 of 4 and the notice names that device's
        // mac.
        link.refusing.insert(store.rows[1].mac());
        answer = [](QDialog& d) {
            auto& dialog = dynamic_cast<CSwitchSetMultiDlg&>(d);
            dialog.enableRadio()->click();
            dialog.saveButton()->click();
            return dialog.result();
        };
        page.OnSwitchClicked(SwitchKind::Airslot);
        page.form().switchWorker(SwitchKind::Airslot).Join();
        const QString refused = AwaitNotice(page, list, StatusPageForm::kOutcomeTimer);
        std::snprintf(count, sizeof count, confirmed.c_str(), 3, 4);
        EXPECT_TRUE(refused.startsWith(QString::fromStdString(count))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QString::fromStdString(store.rows[1].mac()))) << refused.toStdString();
        // The failure colour is checked in the label's style sheet as an rgb(r,g,b) triple from
        // the look.
        EXPECT_TRUE(page.panel()->noticeLabel()->styleSheet().contains(QString("rgb(%1,%2,%3)")
                                                                           .arg(look.textFailColor.red())
                                                                           .arg(look.textFailColor.green())
                                                                           .arg(look.textFailColor.blue())));
        Save(page, "switch_refused", lcid);

        // A rename in the grid.
        list.SetNotice({});
        link.refusing.clear();
        // Editing column 2 renames one device, so the count is 1 of 1.
        ASSERT_TRUE(page.model()->setData(page.model()->index(0, 2), "roof-1"));
        page.form().renameWorker().Join();
        std::snprintf(count, sizeof count, confirmed.c_str(), 1, 1);
        EXPECT_EQ(AwaitNotice(page, list, StatusPageForm::kOutcomeTimer).toStdString(), count);
        Save(page, "rename", lcid);

        // A device that takes a rename but still reports its old name: the difference is told
        // in the page's language.
        list.SetNotice({});
        // This device accepts the rename but keeps reporting "roof-1", the name from the previous
        // step.
        link.unchanging.insert(list.rows()[0].record.mac());
        ASSERT_TRUE(page.model()->setData(page.model()->index(0, 2), "roof-2"));
        page.form().renameWorker().Join();
        const QString differs = AwaitNotice(page, list, StatusPageForm::kOutcomeTimer);
        // Filled in the current language, so the check holds for English and Chinese alike.
        const std::string why = TranslateFilled("the report names it \"%s\"", {"roof-1"});
        EXPECT_TRUE(differs.contains(QString::fromStdString(why))) << differs.toStdString();
        Save(page, "rename_differs", lcid);
        link.unchanging.clear();
    }
}

TEST_F(ChangeNoticeTest, BridgePageTellsTheAnswerThenTheFreshReport) {
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        SCOPED_TRACE(lcid);
        const ShellLook look = NoticeLook(lcid);
        Fleet();
        CBridgeDlg page(look, Services(), nullptr);
        page.resize(1100, 560);
        page.RefreshList();
        const std::string mac = store.rows[0].mac();
        // The status changes while the dialog is closing, yet the dialog is still accepted. The
        // page must tell the device's answer, not the dialog's result.
        answer = [&](QDialog&) {
            status.SetStatus(mac, kApBridgeFail); // the device refused while the wizard closed
            return int(QDialog::Accepted);
        };
        // Clicking column 10 of the first row opens the bridge dialog for that device.
        page.OnCellClicked(page.panel()->grid()->model()->index(0, 10));
        EXPECT_EQ(page.panel()->noticeLabel()->text().toStdString(), GetApStatusText(kApBridgeFail));
        // The answer stands until the station's report has been judged.
        for (int poll = 0; poll < 500 && page.timers().isActive(BridgePageForm::kVerifyTimer); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            page.OnTimer(BridgePageForm::kVerifyTimer);
        }
        const QString told = page.panel()->noticeLabel()->text();
        // The fresh report's verdict is appended after "; ", and the answer stays in front.
        EXPECT_TRUE(told.startsWith(QString::fromStdString(GetApStatusText(kApBridgeFail) + "; ")))
            << told.toStdString();
        EXPECT_EQ(status.GetApStatus(mac), kApBridgeFail) << "the status column keeps the answer";
        Save(page, "bridge_fail", lcid);
    }
}

} // namespace
} // namespace cpe
