/*
 * Drives the bridge survey form and the bridge page form through fakes and checks timing, list
 * content, sorting, ticking, wizard launch and outcome reporting. Timers never fire by themselves:
 * tests call OnTimer directly, so a tick is one call, and FakeTimers only records what was started
 * or stopped. Survey answers are simulated by adding rows to the fake store and setting
 * link.surveyComplete. The page tests replace the wizard with a lambda that records the device and
 * chooses Save or close. The last test swaps in AnsweringLink, so the verification after a bridge
 * answer runs against devices that reply.
 */
#include "forms/bridge/BridgePageForm.h"
#include "forms/bridge/BridgeSurveyForm.h"
#include "forms/bridge/survey_texts.h"
#include "forms/requests/config_bridge.h"
#include "link/log.h"
#include "unit/forms/answering_link.h"
#include "unit/forms/status_fakes.h"
#include "unit/forms/survey_fakes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace cpe::test {
namespace {

// One BridgeSurveyForm wired to fakes. Tick calls the timer handler directly, each call standing
// for one second of the 1000 ms period.
class SurveyFormTest : public ::testing::Test {
protected:
    FakeSurveyStore store;
    FakeLink link;
    FakeRequester requester;
    FakeTimers timers;
    BridgeSurveyForm form{store, link, requester, timers};

    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            form.OnTimer(BridgeSurveyForm::kSurveyTimer);
        }
    }
    // Reads the first text of each row in displayed order; the tests treat that text as the SSID.
    std::vector<std::string> Ssids() const {
        std::vector<std::string> out;
        for (const SurveyRow& row : form.rows()) {
            out.push_back(row.texts[0]);
        }
        return out;
    }
};

// A row stored before the start must be gone, and exactly one request must have been sent. The
// timer must repeat every second and Next must start disabled.
TEST_F(SurveyFormTest, StartClearsTheTableRequestsOnceAndTicksEverySecond) {
    store.Add(1, -50);
    form.StartSurvey();
    EXPECT_TRUE(store.rows.empty());
    EXPECT_EQ(store.clears, 1);
    EXPECT_EQ(requester.requests, 1);
    EXPECT_TRUE(form.scanning());
    EXPECT_FALSE(form.nextEnabled());
    EXPECT_EQ(form.ticks(), 0);
    ASSERT_TRUE(timers.running(BridgeSurveyForm::kSurveyTimer));
    EXPECT_EQ(timers.timer(BridgeSurveyForm::kSurveyTimer).periodMs, 1000);
    EXPECT_FALSE(timers.timer(BridgeSurveyForm::kSurveyTimer).singleShot);
}

// Rows stay hidden while the completion flag is unset, even with two of them stored. On the third
// tick the flag is seen and the list fills strongest first: -40, -60, -80.
TEST_F(SurveyFormTest, AnswerInTwoDatagramsFillsAtTheFirstTickAfterTheSecond) {
    form.StartSurvey();
    Tick();
    store.Add(1, -80); // datagram 0 of 2
    store.Add(2, -40);
    Tick();
    EXPECT_TRUE(form.scanning());
    EXPECT_TRUE(form.rows().empty());
    store.Add(3, -60); // datagram 1 of 2: the link sets the flag after storing it
    link.surveyComplete = true;
    Tick();
    EXPECT_FALSE(form.scanning());
    EXPECT_FALSE(timers.running(BridgeSurveyForm::kSurveyTimer));
    EXPECT_EQ(Ssids(), (std::vector<std::string>{"ap-2", "ap-3", "ap-1"}));
    EXPECT_EQ(form.ticks(), 3);
}

// Without the flag, the thirtieth tick ends the survey and shows whatever is stored, -55 before
// -70. Next stays disabled because nothing is ticked.
TEST_F(SurveyFormTest, OnlyTheSecondDatagramLostShowsTheFirstAfterThirtyTicks) {
    form.StartSurvey();
    store.Add(1, -70);
    store.Add(2, -55);
    Tick(29);
    EXPECT_TRUE(form.scanning());
    EXPECT_TRUE(form.rows().empty());
    Tick();
    EXPECT_FALSE(form.scanning());
    EXPECT_EQ(Ssids(), (std::vector<std::string>{"ap-2", "ap-1"}));
    EXPECT_FALSE(form.nextEnabled());
}

// Timer calls after the end must be ignored, so ticks() stays at 30 and no row or tick appears.
TEST_F(SurveyFormTest, SilentDeviceLeavesAnEmptyListAndNextDisabledAfterThirtyTicks) {
    form.StartSurvey();
    Tick(30);
    EXPECT_FALSE(form.scanning());
    EXPECT_FALSE(timers.running(BridgeSurveyForm::kSurveyTimer));
    EXPECT_TRUE(form.rows().empty());
    EXPECT_FALSE(form.nextEnabled());
    EXPECT_EQ(form.TickedApMac(), "");
    Tick(5); // a late tick after the end changes nothing
    EXPECT_EQ(form.ticks(), 30);
}

// For codes 33, 81, 286 and 287, the form resends at each of the first 29 ticks, 1 + 29 = 30
// requests in all; other codes send only the start request. The same form runs every case, so
// StartSurvey must fully restart a finished survey.
TEST_F(SurveyFormTest, SomeDeviceTypesAreAskedAgainEveryTick) {
    struct Case {
        int typeCode;
        int requestsAfterThirtyTicks;
    } cases[] = {{33, 1 + 29}, {81, 30}, {286, 30}, {287, 30}, {14, 1}, {0, 1}, {32, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode);
        requester.typeCode = c.typeCode;
        requester.requests = 0;
        form.StartSurvey();
        Tick(30); // the thirtieth tick ends the survey and sends nothing
        EXPECT_EQ(requester.requests, c.requestsAfterThirtyTicks);
    }
}

// Start plus ticks 1 and 2 give 3 requests for type 33. The third tick sees the flag, ends the
// survey and sends nothing.
TEST_F(SurveyFormTest, CompleteFlagStopsTheResending) {
    requester.typeCode = 33;
    form.StartSurvey();
    Tick(2);
    link.surveyComplete = true;
    Tick();
    EXPECT_EQ(requester.requests, 3);
    EXPECT_FALSE(form.scanning());
}

TEST_F(SurveyFormTest, CompleteFlagOfTheSurveyBeforeCountsOnlyOnceTheRequestIsSent) {
    link.surveyComplete = true; // left by the survey before
    requester.sent = false;
    form.StartSurvey();
    Tick();
    EXPECT_TRUE(form.scanning());
    requester.sent = true; // sending clears the flag; the answer's last datagram sets it again
    Tick();
    EXPECT_FALSE(form.scanning());
}

// Signals of -75 and below give image 1, -74 to -60 give 3, and -59 and above give 5; each
// boundary and both int8 extremes are checked. Codes 0 to 9 map to the texts in order. Any other
// code, negative included, falls back to a text that is not among those ten.
TEST(SurveyTexts, SignalMarksAndSecurityTexts) {
    const std::pair<int, int> signals[] = {{-128, 1}, {-90, 1}, {-75, 1}, {-74, 3},
                                           {-60, 3},  {-59, 5}, {-30, 5}, {127, 5}};
    for (const auto& [signal, image] : signals) {
        EXPECT_EQ(SignalImageIndex(static_cast<std::int8_t>(signal)), image) << signal;
    }
    const char* texts[] = {"None",
                           "WEP",
                           "WPA-PSK/AES",
                           "WPA-PSK/TKIP",
                           "WPA2-PSK/AES",
                           "WPA2-PSK/TKIP",
                           "WPA2-PSK/TKIP&AES",
                           "WPA/WPA2-PSK/AES",
                           "WPA/WPA2-PSK/TKIP",
                           "WPA/WPA2-PSK/TKIP&AES"};
    for (int code = 0; code < 10; ++code) {
        EXPECT_EQ(SurveySecurityText(code), texts[code]) << code;
    }
    for (int code : {10, 12, 255, -1}) {
        EXPECT_EQ(SurveySecurityText(code), "WPA-PSK/TKIP&AES") << code;
    }
}

// Rows are found by their third text, the MAC, because the display order follows signal. The third
// Add argument is the security code: 0 shows "None" and 12 shows the fallback. The non-ASCII SSID
// must pass through unchanged.
TEST_F(SurveyFormTest, RowsCarryTheirTextsAndSignalMarks) {
    form.StartSurvey();
    store.Add(1, -75, 12, "\xe6\x9d\x91\xe5\xa7\x94\xe4\xbc\x9a");
    store.Add(2, -74, 0);
    store.Add(3, -60, 9);
    store.Add(4, -59, 4);
    link.surveyComplete = true;
    Tick();
    ASSERT_EQ(form.rows().size(), 4u);
    std::map<std::string, const SurveyRow*> byMac;
    for (const SurveyRow& row : form.rows()) {
        byMac[row.texts[2]] = &row;
    }
    const SurveyRow& weak = *byMac.at("06:1f:00:00:00:01");
    EXPECT_EQ(weak.texts, (std::array<std::string, 4>{"\xe6\x9d\x91\xe5\xa7\x94\xe4\xbc\x9a", "1",
                                                      "06:1f:00:00:00:01", "WPA-PSK/TKIP&AES"}));
    EXPECT_EQ(weak.signalImage, 1);
    EXPECT_EQ(byMac.at("06:1f:00:00:00:02")->signalImage, 3);
    EXPECT_EQ(byMac.at("06:1f:00:00:00:03")->signalImage, 3);
    EXPECT_EQ(byMac.at("06:1f:00:00:00:04")->signalImage, 5);
    EXPECT_EQ(byMac.at("06:1f:00:00:00:02")->texts[3], "None");
}

// The first fill asks the store for signal order, descending. The direction flips on every header
// click whatever the column: column 5 ascends, then column 2 descends. Columns 0 and 6 have no key
// and must leave the last sort request as it was.
TEST_F(SurveyFormTest, FirstFillIsStrongestFirstAndTheFirstHeaderClickAscends) {
    form.StartSurvey();
    store.Add(1, -80);
    store.Add(2, -40);
    store.Add(3, -65);
    link.surveyComplete = true;
    Tick();
    EXPECT_EQ(store.lastKey, kSurveyBySignal);
    EXPECT_FALSE(store.lastAscending);
    EXPECT_EQ(Ssids(), (std::vector<std::string>{"ap-2", "ap-3", "ap-1"}));

    form.OnHeaderClicked(5);
    EXPECT_TRUE(store.lastAscending);
    EXPECT_EQ(Ssids(), (std::vector<std::string>{"ap-1", "ap-3", "ap-2"}));
    form.OnHeaderClicked(2); // the direction alternates whatever the column
    EXPECT_EQ(store.lastKey, kSurveyByChannel);
    EXPECT_FALSE(store.lastAscending);
    EXPECT_EQ(form.sortColumn(), 2);
    const struct {
        int column, key;
    } keys[] = {{1, kSurveyBySsid}, {3, kSurveyByMac}, {4, kSurveyBySecureMode}};
    for (const auto& k : keys) {
        form.OnHeaderClicked(k.column);
        EXPECT_EQ(store.lastKey, k.key) << k.column;
    }
    const int key = store.lastKey;
    const bool ascending = store.lastAscending;
    form.OnHeaderClicked(0);
    form.OnHeaderClicked(6);
    EXPECT_EQ(store.lastKey, key);
    EXPECT_EQ(store.lastAscending, ascending);
}

// Only column 0 ticks, and at most one row holds the tick; ticking another row moves it, and
// clicking the ticked row clears it. A row index past the list is ignored. Re-sorting rebuilds the
// list without a tick.
TEST_F(SurveyFormTest, OneTickAtMostAndNextFollowsIt) {
    form.StartSurvey();
    store.Add(1, -40);
    store.Add(2, -50);
    store.Add(3, -60);
    link.surveyComplete = true;
    Tick();
    form.OnCellClicked(0, 1); // not the check cell
    EXPECT_FALSE(form.nextEnabled());
    form.OnCellClicked(0, 0);
    EXPECT_TRUE(form.nextEnabled());
    EXPECT_EQ(form.TickedApMac(), "06:1f:00:00:00:01");
    form.OnCellClicked(1, 0); // row 2 while row 1 is ticked
    EXPECT_FALSE(form.rows()[0].ticked);
    EXPECT_TRUE(form.rows()[1].ticked);
    EXPECT_TRUE(form.nextEnabled());
    EXPECT_EQ(form.TickedApMac(), "06:1f:00:00:00:02");
    form.OnCellClicked(1, 0); // untick row 2
    EXPECT_FALSE(form.nextEnabled());
    EXPECT_EQ(form.TickedApMac(), "");
    form.OnCellClicked(7, 0); // no such row
    EXPECT_FALSE(form.nextEnabled());

    form.OnCellClicked(2, 0);
    form.OnHeaderClicked(1); // a new list has no tick
    EXPECT_FALSE(form.nextEnabled());
    EXPECT_EQ(form.TickedApMac(), "");
}

// The wizard launcher lambda records the device, whether auto refresh was on while it ran, and the
// status read at launch. It returns a BridgeSave only when saveWizard is set. The outcome callback
// records each text with its failure flag.
class BridgePageTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeHost host;
    FakeTimers timers;
    FakeMessages messages;
    BridgePageForm page{store, link, host, timers, messages};
    std::vector<ap_info_stu> wizards;
    bool refreshDuringWizard = true;
    bool saveWizard = false;
    int statusInWizard = -1;
    FakeStatus status;
    std::vector<std::pair<std::string, bool>> outcomes;

    void SetUp() override {
        page.SetWizardLauncher([this](const ap_info_stu& device) {
            wizards.push_back(device);
            refreshDuringWizard = host.autoRefresh;
            statusInWizard = status.GetApStatus(device.mac());
            return saveWizard ? std::optional<BridgeSave>(BridgeSave{}) : std::nullopt;
        });
        page.SetOutcomeShown(
            [this](const std::string& text, bool failure) { outcomes.emplace_back(text, failure); });
    }
};

// Operate must be the last of the eleven columns, index 10, which is the cell the other tests
// click to open the wizard.
TEST_F(BridgePageTest, ElevenColumnsWithStatusAndOperate) {
    const auto& columns = page.list().columns();
    ASSERT_EQ(columns.size(), 11u);
    const char* headers[] = {"Serial", "Location", "Type",       "IP",     "MAC",    "OperationMode",
                             "SSID",   "Channel",  "SecureMode", "Status", "Operate"};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_STREQ(columns[c].header, headers[c]);
    }
    EXPECT_EQ(page.operateColumn(), 10);
}

// The first query sorts by key 1, descending. Only store rows are listed; the searched device in
// link.searched adds no row. Column 9 sorts by key 13 ascending, and columns 0 and 10 must not
// query the store at all.
TEST_F(BridgePageTest, HeadersSortByTheirKeysAndSerialAndOperateDoNothing) {
    store.rows = {Device(1), Device(2, 5, 1, 0)};
    link.searched = {Device(9)};
    page.list().RefreshCurrentPage();
    EXPECT_EQ(store.queries.back().sortKey, 1);
    EXPECT_FALSE(store.queries.back().ascending);
    EXPECT_EQ(page.list().rows().size(), 2u) << "devices without a stored report are not listed";
    page.list().OnHeaderClicked(9);
    EXPECT_EQ(store.queries.back().sortKey, 13);
    EXPECT_TRUE(store.queries.back().ascending);
    const std::size_t queries = store.queries.size();
    page.list().OnHeaderClicked(0);
    page.list().OnHeaderClicked(10);
    EXPECT_EQ(store.queries.size(), queries);
}

// With 30 rows per page, device 31 stands alone on page 2, and its serial keeps counting across
// pages.
TEST_F(BridgePageTest, ThirtyOneDevicesPutOneRowNumbered31OnPage2) {
    for (int i = 1; i <= 31; ++i) {
        store.rows.push_back(Device(i));
    }
    page.list().RefreshPage(2);
    ASSERT_EQ(page.list().rows().size(), 1u);
    EXPECT_EQ(page.list().rows()[0].cells[0], "31");
    EXPECT_EQ(page.list().pageCount(), 2);
}

// Switch values 0 and 2 open the wizard. 1, 3 and 255 show one warning with the application
// caption instead. In both paths, auto refresh must end up on and the refresh timer running.
TEST_F(BridgePageTest, ModeSwitchDecidesWhetherTheWizardOpens) {
    const struct {
        int modeSwitch;
        bool opens;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeSwitch);
        ap_info_stu device = Device(4, 33);
        device.set_mode_btn_status(static_cast<std::uint8_t>(c.modeSwitch));
        store.rows = {device};
        page.list().RefreshCurrentPage();
        wizards.clear();
        messages.shown.clear();
        page.OnCellClicked(0, 10);
        EXPECT_EQ(wizards.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.last(), kModeSwitchRefusal);
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(messages.shown[0].applicationCaption);
        }
        EXPECT_TRUE(host.autoRefresh);
        EXPECT_TRUE(timers.running(BridgePageForm::kRefreshTimer));
    }
}

// After Save the answer's status is told as soon as the store holds it; an earlier outcome never
// passes for the new one, and a closed wizard leaves the old one standing.
TEST_F(BridgePageTest, SavedWizardTellsTheAnswerOnce) {
    // Each case sets a starting status, lets the wizard save or close, writes the answer at tick
    // ticksToAnswer (or never), then checks the single text told and the final status. The wizard
    // always sees 1, so a stale 2 in case four does not pass for success: nothing arrives,
    // kBridgeNoAnswer is told, and the status stays 1. A closed wizard tells nothing and the
    // status returns to the 3 it had before.
    page.SetStatusStore(status);
    const struct {
        int before;
        bool saved;
        int answer; // -1: no answer in the whole watch
        int ticksToAnswer;
        const char* told;
        bool failure;
        int after;
    } cases[] = {
        {1, true, 2, 0, "Bridge success", false, 2}, {2, true, 3, 3, "Bridge fail", true, 3},
        {3, true, 2, 1, "Bridge success", false, 2}, {2, true, -1, 0, kBridgeNoAnswer, true, 1},
        {3, false, -1, 0, nullptr, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told ? c.told : "closed");
        const ap_info_stu device = Device(4, 33);
        store.rows = {device};
        page.list().RefreshCurrentPage();
        status.SetStatus(device.mac(), c.before);
        outcomes.clear();
        saveWizard = c.saved;
        page.OnCellClicked(0, 10);
        EXPECT_EQ(statusInWizard, 1) << "the wizard starts from Online";
        // At most kOutcomeTicks + 1 ticks run, stopping once the page stops watching. The outcome
        // timer must be running before every tick.
        for (int tick = 0; page.watchingOutcome() && tick < BridgePageForm::kOutcomeTicks + 1; ++tick) {
            if (c.answer >= 0 && tick == c.ticksToAnswer) {
                status.SetStatus(device.mac(), c.answer);
            }
            EXPECT_TRUE(timers.running(BridgePageForm::kOutcomeTimer));
            page.OnTimer(BridgePageForm::kOutcomeTimer);
        }
        EXPECT_FALSE(page.watchingOutcome());
        EXPECT_FALSE(timers.running(BridgePageForm::kOutcomeTimer));
        if (c.told) {
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].first, c.told);
            EXPECT_EQ(outcomes[0].second, c.failure);
        } else {
            EXPECT_TRUE(outcomes.empty());
        }
        EXPECT_EQ(status.GetApStatus(device.mac()), c.after);
    }
}

// A device whose record shows it offline still opens the wizard with its full record, SSID
// included, and becomes the target with its IP, MAC and type code 33.
TEST_F(BridgePageTest, OfflineDeviceOpensTheWizardWithItsRecordAndBecomesTheTarget) {
    ap_info_stu device = Device(5, 33, 2, 0);
    device.set_ssid("Yard");
    store.rows = {device};
    page.list().RefreshCurrentPage();
    page.OnCellClicked(0, 9); // not the "Operate" cell
    EXPECT_TRUE(wizards.empty());
    page.OnCellClicked(0, 10);
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0].ssid(), "Yard");
    EXPECT_EQ(page.target().ip, device.ip());
    EXPECT_EQ(page.target().mac, device.mac());
    EXPECT_EQ(page.target().typeCode, 33);
    EXPECT_EQ(page.TargetTypeCode(), 33);
}

// Auto refresh is off while the wizard runs and back on afterwards. A single-shot 2000 ms timer is
// started; when it fires, the store is queried once and the timer stops.
TEST_F(BridgePageTest, RefreshPausesWhileTheWizardRunsAndTheListIsReadTwoSecondsLater) {
    store.rows = {Device(6)};
    page.list().RefreshCurrentPage();
    page.OnCellClicked(0, 10);
    EXPECT_FALSE(refreshDuringWizard);
    EXPECT_TRUE(host.autoRefresh);
    ASSERT_TRUE(timers.running(BridgePageForm::kRefreshTimer));
    EXPECT_EQ(timers.timer(BridgePageForm::kRefreshTimer).periodMs, 2000);
    EXPECT_TRUE(timers.timer(BridgePageForm::kRefreshTimer).singleShot);
    const std::size_t before = store.queries.size();
    page.OnTimer(BridgePageForm::kRefreshTimer);
    EXPECT_FALSE(timers.running(BridgePageForm::kRefreshTimer));
    EXPECT_EQ(store.queries.size(), before + 1);
    EXPECT_FALSE(store.queries.back().ascending) << "a refresh keeps the direction of the last click";
}

// RequestSurvey sends on a worker, so Join must finish before link.sent() is read. Exactly one
// type 6 request goes out, with an empty payload, to the target's IP and MAC, with retransmission
// on.
TEST_F(BridgePageTest, SurveyRequestIsTypeSixWithoutPayloadToTheTarget) {
    store.rows = {Device(7, 286)};
    page.list().RefreshCurrentPage();
    page.OnCellClicked(0, 10);
    page.RequestSurvey();
    page.surveyWorker().Join();
    EXPECT_TRUE(page.RequestSent());
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 6);
    EXPECT_TRUE(sent[0].payload.empty());
    EXPECT_EQ(sent[0].ip, Device(7).ip());
    EXPECT_EQ(sent[0].mac, Device(7).mac());
    EXPECT_TRUE(sent[0].retransmit);
}

// The log goes to a folder named after this process. The log is closed and the folder removed
// before any assertion, because an ASSERT returns early. Each expected line must end in CRLF, and
// each search starts after the previous match, so the order of the lines is checked too.
TEST_F(BridgePageTest, ListReadsAndTheSurveyRequestAreLogged) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("cpe-bridge-log-" + std::to_string(::getpid()));
    ASSERT_TRUE(OpenLog(dir));
    store.rows = {Device(8, 33)};
    page.list().OnSearchTextChanged("dev");
    page.OnCellClicked(0, 10);
    page.RequestSurvey();
    page.surveyWorker().Join();
    std::ifstream in(LogFilePath(), std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    CloseLogForTests();
    std::filesystem::remove_all(dir);
    const std::string text = read.str();
    std::size_t at = 0;
    for (const std::string& line : std::vector<std::string>{
             "start UpdateListData(page:1, sort:0, col:3, content:dev)",
             "start UpdateShowList",
             "end UpdateShowList",
             "end UpdateListData(page:1, sort:0, col:3, content:dev)",
             "Start SearchApThreadFunc(ip, mac, msg_type:msg_type:KORVA_APSearchApRequest)",
             "End SearchApThreadFunc(ip:" + Device(8).ip() + ", mac:" + Device(8).mac() +
                 ") KORVA_APSearchApRequest",
         }) {
        const std::size_t found = text.find(line + "\r\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found + line.size();
    }
}

} // namespace
} // namespace cpe::test

namespace cpe::test {
namespace {

// After the answer is told, the station's fresh report (from its new address after a success)
// goes to the store and the notice says whether it confirms the bridge; the status column keeps
// the answer.
TEST(BridgeVerificationTest, TheStationsFreshReportConfirmsTheAnswer) {
    const std::string apMac = "00:aa:bb:cc:dd:01";
    const struct {
        int answer;
        const char* newIp;
        std::string told;
        bool confirmed;
    } cases[] = {
        {kApBridgeSuccess, "10.0.0.9", "Bridge success; 1 of 1 devices confirmed the change", true},
        {kApBridgeFail, "10.0.0.5",
         "Bridge fail; 0 of 1 devices confirmed the change; 10.0.0.5 (00:11:22:33:00:04): the device refused "
         "the change (type 7: Bridge fail)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        FakeStore store;
        AnsweringLink link(&store);
        FakeHost host;
        FakeTimers timers;
        FakeMessages messages;
        FakeStatus status;
        BridgePageForm page(store, link, host, timers, messages);
        page.SetStatusStore(status);
        std::vector<std::string> told;
        page.SetOutcomeShown([&](const std::string& text, bool) { told.push_back(text); });
        const ap_info_stu station = Device(4, 33);
        store.rows = {station};
        link.devices[station.mac()] = station;
        page.list().RefreshCurrentPage();
        // On success, the fake station switches to station mode, records the access point's MAC
        // and moves to the new address. On failure it keeps its record, and the expected text
        // shows that its address is 10.0.0.5. In both cases the status is set to the answer and
        // Save is returned.
        page.SetWizardLauncher([&](const ap_info_stu& device) {
            if (c.answer == kApBridgeSuccess) { // the station joins and takes its new address
                ap_info_stu& joined = link.devices[device.mac()];
                joined.set_bridge_work_mode(kBridgeStationMode);
                joined.set_bridge_mac(apMac);
                joined.set_ip(c.newIp);
            }
            status.SetStatus(device.mac(), c.answer);
            return std::optional<BridgeSave>(BridgeSave{apMac, "10.0.0.9"});
        });
        page.OnCellClicked(0, 10);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], GetApStatusText(c.answer)) << "the answer is told at once";
        // Verification runs on another thread, so the test polls up to 250 times at 20 ms, about 5
        // seconds, until the verify timer stops.
        for (int poll = 0; poll < 250 && timers.running(BridgePageForm::kVerifyTimer); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            page.OnTimer(BridgePageForm::kVerifyTimer);
        }
        EXPECT_FALSE(timers.running(BridgePageForm::kVerifyTimer));
        EXPECT_EQ(page.list().notice().text, c.told);
        EXPECT_EQ(page.list().notice().confirmed, c.confirmed);
        EXPECT_EQ(status.GetApStatus(station.mac()), c.answer);
        // AnsweringLink writes a store row only when a report request reaches the device at its
        // current address. The new address in the store shows the page asked the station where it
        // now is.
        EXPECT_EQ(store.rows[0].ip(), c.newIp) << "the store holds the fresh report";
        EXPECT_EQ(page.list().rows()[0].record.ip(), c.newIp);
    }
}

} // namespace
} // namespace cpe::test
