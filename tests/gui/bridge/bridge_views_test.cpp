/*
 * Widget tests for the bridge list page and the access-point survey page, wired to fakes for the
 * store, link, messages, survey store and requester. Modal dialogs never block. The fixture's
 * runDialog hands each dialog to the test's answer callback, which drives the survey page inside
 * it and returns a result. Survey results are produced by hand: the test fills the fake survey
 * store, sets the link's surveyComplete flag, then calls OnTimer directly, so no real timer has to
 * fire.
 */
#include "lang/language.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/bridge/CBridgeSearcgAPDlg.h"
#include "pages/bridge/SurveyListModel.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTPicture.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/survey_fakes.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// The bridge page and the survey page wired to their forms: the survey starts on the first
// display only, the signal marks and ticks reach the grid, "Next" follows the tick, and the
// stand-in wizard dialog hosts the survey page and empties the table when it closes.
namespace cpe {
namespace {

using namespace cpe::test;

// The binary directory comes from CPE_BIN_DIR when it is set, otherwise from the build default.
// The look keeps the lcid LoadLanguage reports, so it matches the language actually loaded.
// Loading changes the global language, which is why TearDown reloads English.
ShellLook TestLook(std::uint32_t lcid = kLcidEnglishUs) {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
    return look;
}

// Fields vary with n. Odd n get 33, even n get 14. Multiples of 3 get ssid "roof", the others
// "field-n". The channel is 0 when n is a multiple of 4, else 36 + 4·(n%4). For example, Sample(3)
// has 33, "roof" and channel 36 + 12 = 48.
ap_info_stu Sample(int n, int status = 1) {
    ap_info_stu r = Device(n, n % 2 ? 33 : 14, n % 3 ? 2 : 1, status);
    r.set_ssid(n % 3 ? "field-" + std::to_string(n) : "roof");
    r.set_channel(static_cast<std::uint8_t>(n % 4 == 0 ? 0 : 36 + 4 * (n % 4)));
    return r;
}

// Access points around a station: strong to weak, Chinese names among them.
void FillSurvey(FakeSurveyStore& store) {
    const char* names[] = {"Village-Net-07",
                           "\xe6\x9d\x91\xe5\xa7\x94\xe4\xbc\x9a\xe6\x97\xa0\xe7\xba\xbf",
                           "Warehouse-5G",
                           "Clinic Guest",
                           "\xe5\x86\x9c\xe5\x9c\xba\xe7\x9b\x91\xe6\x8e\xa7",
                           "Quarry-Link",
                           "School_WLAN",
                           "Yard-AP"};
    // Row i gets id i+1, a signal value of -40 - 7·i and channel i+2. That puts the strongest row,
    // -40, first and the weakest, -89, last, over channels 2 through 9.
    for (int i = 0; i < 8; ++i) {
        store.Add(i + 1, -40 - 7 * i, i + 2 == 11 ? 12 : i + 2, names[i]);
    }
}

class BridgeViewsTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    FakeSurveyStore survey;
    FakeRequester requester;
    // Set by each test. When it is empty, every modal dialog is treated as rejected.
    std::function<int(QDialog&)> answer;

    void TearDown() override { LoadLanguage(TestLook().appDir, kLcidEnglishUs); }

    PageServices Services() {
        PageServices s{&link, &store, &messages, {}, {}, {}};
        s.survey = &survey;
        // answer is read when the dialog runs, not when Services is called, so tests can set it
        // after building the page.
        s.runDialog = [this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); };
        return s;
    }
};

TEST_F(BridgeViewsTest, SurveyPageSurveysOnItsFirstDisplayAndShowsTheMarks) {
    CBridgeSearcgAPDlg page(TestLook(), survey, link, requester);
    QSignalSpy next(&page, &CBridgeSearcgAPDlg::nextEnabledChanged);
    page.show();
    // The first show sends exactly one survey request and starts the survey timer.
    EXPECT_EQ(requester.requests, 1);
    EXPECT_TRUE(page.timers().isActive(BridgeSurveyForm::kSurveyTimer));
    EXPECT_FALSE(page.scanningLabel()->isHidden());
    EXPECT_TRUE(page.refreshButton()->isHidden());
    ASSERT_FALSE(next.isEmpty());
    EXPECT_FALSE(next.last().at(0).toBool());

    FillSurvey(survey);
    link.surveyComplete = true;
    // Calling the timer handler directly makes the completed survey reach the grid at once.
    page.OnTimer(BridgeSurveyForm::kSurveyTimer);
    EXPECT_TRUE(page.scanningLabel()->isHidden());
    EXPECT_FALSE(page.refreshButton()->isHidden());
    QAbstractItemModel* model = page.grid()->model();
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->columnCount(), 6);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "SSID");
    EXPECT_EQ(model->index(0, 1).data().toString(), "Village-Net-07");
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model->index(0, 5).data(Qt::DecorationRole).value<QPixmap>().isNull());

    page.OnCellClicked(model->index(2, 0));
    EXPECT_TRUE(next.last().at(0).toBool());
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The ticked access point is reported by the MAC in column 3 of the ticked row.
    EXPECT_EQ(page.TickedApMac(), model->index(2, 3).data().toString().toStdString());

    // "Back" in the wizard shows the page again as it was left.
    page.hide();
    page.show();
    // Showing the page again must not send another request or drop the tick.
    EXPECT_EQ(requester.requests, 1);
    EXPECT_FALSE(page.TickedApMac().empty());
    // Emitting the header signal stands for a click on column 5. The first ascending sort puts
    // Yard-AP first, the weakest signal at -89, and Next becomes disabled again.
    emit page.grid()->horizontalHeader()->sectionClicked(5);
    EXPECT_EQ(model->index(0, 1).data().toString(), "Yard-AP") << "the first click sorts ascending";
    EXPECT_FALSE(next.last().at(0).toBool());

    // Refresh sends a second request and empties the grid until new results arrive.
    QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(requester.requests, 2);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(BridgeViewsTest, OperateOpensTheSurveyInTheWizardDialogAndClosingEmptiesTheTable) {
    // device is the third row, index 2, which the Operate click below targets.
    ap_info_stu device = Sample(3);
    store.rows = {Sample(1), Sample(2, 0), device};
    CBridgeDlg page(TestLook(), Services(), nullptr);
    page.RefreshList();
    QAbstractItemModel* model = page.panel()->grid()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 11);
    EXPECT_FALSE(model->index(1, 10).data(Qt::DecorationRole).value<QPixmap>().isNull())
        << "every row, online or not, has the button";
    EXPECT_EQ(model->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), TestLook().textOnlineColor);
    EXPECT_EQ(model->index(1, 9).data(Qt::ForegroundRole).value<QColor>(), TestLook().textUnlineColor)
        << "\"Outline\" is drawn offline";

    bool nextEnabledAfterTick = false;
    // Runs inside the modal call. Join waits for the survey worker, so the request has been made
    // before the fake survey store is filled.
    answer = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("title")->text(), "Device bridge");
        auto* surveyPage = dialog.findChild<CBridgeSearcgAPDlg*>();
        auto* next = dialog.findChild<CTButtonPicture*>("button1074");
        EXPECT_TRUE(surveyPage && next);
        if (!surveyPage || !next) {
            return int(QDialog::Rejected);
        }
        dialog.show();
        page.form().surveyWorker().Join();
        FillSurvey(survey);
        link.surveyComplete = true;
        surveyPage->OnTimer(BridgeSurveyForm::kSurveyTimer);
        EXPECT_FALSE(next->isEnabled());
        surveyPage->OnCellClicked(surveyPage->grid()->model()->index(1, 0));
        nextEnabledAfterTick = next->isEnabled();
        dialog.reject();
        return int(QDialog::Rejected);
    };
    const int row = 2;
    page.OnCellClicked(model->index(row, 10));
    EXPECT_TRUE(nextEnabledAfterTick);
    // Closing the wizard empties the survey store, even though the dialog was rejected.
    EXPECT_TRUE(survey.rows.empty());
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 1u);
    // Exactly one message of type 6 goes to the clicked row's MAC, and the refresh timer is
    // started afterwards.
    EXPECT_EQ(sent[0].type, 6);
    EXPECT_EQ(sent[0].mac, page.form().list().rows()[row].record.mac());
    EXPECT_TRUE(page.timers().isActive(BridgePageForm::kRefreshTimer));
}

// A saved wizard tells the device's answer beside the title at once; failures are red, in the
// notice and in the status cells.
TEST_F(BridgeViewsTest, SavedWizardTellsTheAnswerInTheFailureOrOnlineColour) {
    FakeStatus status;
    const ap_info_stu device = Sample(3);
    store.rows = {Sample(1, 3), Sample(2, 0), device};
    PageServices services = Services();
    services.status = &status;
    CBridgeDlg page(TestLook(), services, nullptr);
    page.RefreshList();
    QAbstractItemModel* model = page.panel()->grid()->model();
    // A stored status of 3 shows as "Bridge fail" in the fail colour.
    EXPECT_EQ(model->index(0, 9).data().toString(), "Bridge fail");
    EXPECT_EQ(model->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), TestLook().textFailColor);
    EXPECT_EQ(TestLook().textFailColor, QColor(216, 34, 40)) << "the pressed-text red by default";
    QLabel* notice = page.panel()->noticeLabel();
    EXPECT_TRUE(notice->isHidden());

    const struct {
        int answer;
        const char* told;
        QColor colour;
    } cases[] = {{3, "Bridge fail", TestLook().textFailColor},
                 {2, "Bridge success", TestLook().textOnlineColor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        // The status changes before the dialog returns, and the page reads it right after
        // Accepted, so the notice shows with no outcome timer running.
        answer = [&](QDialog&) {
            status.SetStatus(device.mac(), c.answer); // the device answered while the wizard closed
            return int(QDialog::Accepted);
        };
        page.OnCellClicked(model->index(2, 10));
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->text(), c.told);
        EXPECT_TRUE(notice->styleSheet().contains(
            QString("rgb(%1,%2,%3)").arg(c.colour.red()).arg(c.colour.green()).arg(c.colour.blue())));
        EXPECT_FALSE(page.timers().isActive(BridgePageForm::kOutcomeTimer));
    }
    answer = [&](QDialog&) { return int(QDialog::Rejected); };
    page.OnCellClicked(model->index(2, 10));
    EXPECT_TRUE(notice->isHidden()) << "a closed wizard leaves no outcome to tell";
    // Rejecting hides the notice but leaves status 2 from the last accepted case in the store.
    EXPECT_EQ(status.GetApStatus(device.mac()), 2) << "and the last one stands in the store";
}

// The pages as they render, in English and Chinese, for reviewers (build/screenshots/).
TEST_F(BridgeViewsTest, ScreenshotsOfTheBridgeAndSurveyPages) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (int i = 1; i <= 12; ++i) {
        // The status is 0 for multiples of 4, 2 for 5 and 10, and 1 for the rest, so all three
        // kinds appear in the screenshots.
        store.rows.push_back(Sample(i, i % 4 == 0 ? 0 : 1 + (i % 5 == 0 ? 1 : 0)));
    }
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        const ShellLook look = TestLook(lcid);
        QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        // On high-DPI screens the file names get an @2x suffix, so they do not overwrite
        // normal-density captures.
        if (qApp->devicePixelRatio() > 1.0) {
            suffix += "@2x";
        }
        auto save = [&](QWidget& w, const char* name) {
            w.show();
            // The short wait lets pending paint events run before the widget is grabbed.
            QTest::qWait(10);
            EXPECT_TRUE(w.grab().save(dir + "/" + name + suffix + ".png")) << name;
        };
        CBridgeDlg page(look, Services(), nullptr);
        page.RefreshList();
        save(page, "bridge_page");
        QScrollBar* across = page.panel()->grid()->horizontalScrollBar();
        across->setValue(across->maximum()); // the status and "Operate" columns
        save(page, "bridge_page_operate");

        answer = [&](QDialog& dialog) {
            auto* surveyPage = dialog.findChild<CBridgeSearcgAPDlg*>();
            dialog.show();
            page.form().surveyWorker().Join();
            save(dialog, "bridge_survey_scanning");
            FillSurvey(survey);
            link.surveyComplete = true;
            surveyPage->OnTimer(BridgeSurveyForm::kSurveyTimer);
            surveyPage->OnCellClicked(surveyPage->grid()->model()->index(1, 0));
            save(dialog, "bridge_survey");
            return int(QDialog::Rejected);
        };
        page.OnCellClicked(page.panel()->grid()->model()->index(0, 10));
        // Reset so the next language's survey starts out incomplete and the scanning capture shows
        // scanning again.
        link.surveyComplete = false;
    }
}

} // namespace
} // namespace cpe
