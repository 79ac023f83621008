// The bridge page against cpe-sim on loopback: "Operate" on a station opens the survey, whose
// answer arrives in several datagrams and lists every access point the station hears, strongest
// first; a station that never answers leaves an empty list and "Next" disabled after 30 ticks.
#include "PageFixture.h"
#include "link/AcTransmitManage.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/bridge/CBridgeSearcgAPDlg.h"
#include "pages/bridge/SurveyListModel.h"
#include "shell/widgets/CTButtonPicture.h"
#include "store/CSqlManagement.h"

#include <QTableView>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

// Written into the fleet file as survey_aps, and the survey event's entries must reach at least
// this many.
constexpr int kHeardForeign = 70; // more than two datagrams of 32

// The wizard's modal run is handled by `answer`, which OnSurvey sets before the Operate click
// opens the dialog.
class BridgeE2eTest : public PageFixture<CBridgeDlg> {
protected:
    // One station that hears many access points, and two more devices.
    void StartFleet(const std::vector<std::string>& extra = {}) {
        // A fleet of three devices: the station with fixed fields and survey_aps, then two empty
        // entries. Extra arguments are appended, such as --silent 6 in the silent-station test.
        const std::string fleet = PathIn("fleet.json");
        std::ofstream(fleet) << R"({"devices":[{"mac":"00:1a:2b:00:00:10","ap_type":14,"work_mode":2,)"
                             << R"("mode_btn_status":0,"survey_aps":)" << kHeardForeign << R"(},{},{}]})";
        std::vector<std::string> args = {"--loopback", "--fleet",          fleet, "--seed",
                                         "5",          "--survey-seconds", "0.2"};
        args.insert(args.end(), extra.begin(), extra.end());
        StartSim(args);
    }

    // Discovery until the station is stored; its row index.
    int DiscoverStation() {
        // Stays -1 until the station's MAC appears in the list, and -1 is returned on time-out;
        // callers ASSERT that the row is not negative. If the MAC appeared twice, the last row
        // would win.
        int row = -1;
        const bool found = DiscoverUntil(
            [&] {
                const auto& rows = page->form().list().rows();
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (rows[i].record.mac() == kStation) {
                        row = static_cast<int>(i);
                    }
                }
                return row >= 0;
            },
            30s);
        EXPECT_TRUE(found) << "the station was not discovered";
        return row;
    }

    // The survey request reached the station.
    bool SurveyRequested() {
        // Waits up to 10 s for an event with dir "rx", msg_type 6 and the station's MAC.
        return Events().WaitFor(
            [](const auto& lines) {
                for (const nlohmann::json& l : lines) {
                    if (l.value("dir", "") == "rx" && l.value("msg_type", 0) == 6 &&
                        l.value("mac", "") == kStation) {
                        return true;
                    }
                }
                return false;
            },
            10s);
    }

    // Answers the wizard with `look` at its survey page and Next button, then closes it.
    void OnSurvey(const std::function<void(QDialog&, CBridgeSearcgAPDlg*, CTButtonPicture*)>& look) {
        // `look` is copied into the closure. Both paths return Rejected, so the wizard closes
        // without bridging. The Next button is found by its object name "button1074".
        answer = [look](QDialog& dialog) {
            auto* survey = dialog.findChild<CBridgeSearcgAPDlg*>();
            auto* next = dialog.findChild<CTButtonPicture*>("button1074");
            if (!survey || !next) {
                ADD_FAILURE() << "no survey page in the wizard";
                return int(QDialog::Rejected);
            }
            look(dialog, survey, next);
            return int(QDialog::Rejected);
        };
    }

    static constexpr const char* kStation = "00:1a:2b:00:00:10";
};

TEST_F(BridgeE2eTest, StationSurveyListsEveryAccessPointItHearsStrongestFirst) {
    StartFleet();
    OpenPage();
    const int row = DiscoverStation();
    ASSERT_GE(row, 0);

    std::vector<std::int8_t> strengths;
    std::vector<std::string> macs;
    std::vector<std::string> ssids;
    bool nextAfterTick = false;
    OnSurvey([&](QDialog& dialog, CBridgeSearcgAPDlg* survey, CTButtonPicture* next) {
        dialog.show(); // the first display starts the survey
        EXPECT_TRUE(SurveyRequested());
        // survey_complete turns true once the last datagram has arrived. A single timer tick after
        // that ends scanning and fills the rows.
        EXPECT_TRUE(WaitUntil([&] { return link->survey_complete(); }, 10s))
            << "the last datagram never came";
        survey->OnTimer(BridgeSurveyForm::kSurveyTimer);
        EXPECT_FALSE(survey->form().scanning());
        for (const SurveyRow& r : survey->form().rows()) {
            strengths.push_back(r.ap.signal());
            macs.push_back(r.texts[2]);
            ssids.push_back(r.texts[0]);
        }
        // nextAfterTick records Next's state after the first row is selected.
        survey->OnCellClicked(survey->model()->index(0, 0));
        nextAfterTick = next->isEnabled();
    });
    // A click on the station's Operate cell opens the wizard, and the lambda runs during that
    // click.
    page->OnCellClicked(page->panel()->grid()->model()->index(row, page->form().operateColumn()));
    EXPECT_TRUE(messages.shown.empty());

    Events().Refresh();
    // Exactly one survey state event is expected. With 70 entries and 32 per datagram, at least 3
    // packets are needed, and the simulator must have sent one type-6 datagram per reported
    // packet.
    const auto surveys = Events().Matching({{"event", "state"}, {"mac", kStation}, {"what", "survey"}});
    ASSERT_EQ(surveys.size(), 1u);
    const std::size_t heard = surveys[0]["detail"].value("entries", 0);
    EXPECT_GE(surveys[0]["detail"].value("packets", 0), 3);
    EXPECT_GE(heard, static_cast<std::size_t>(kHeardForeign));
    EXPECT_EQ(Events().Count({{"dir", "tx"}, {"msg_type", 6}, {"mac", kStation}}),
              static_cast<std::size_t>(surveys[0]["detail"].value("packets", 0)));
    // One row per entry means nothing was lost between datagrams. is_sorted over the reversed
    // range checks that strengths never increase, and the set's size shows no MAC repeats.
    EXPECT_EQ(strengths.size(), heard) << "every access point of every datagram";
    EXPECT_TRUE(std::is_sorted(strengths.rbegin(), strengths.rend())) << "strongest first";
    EXPECT_EQ(std::set<std::string>(macs.begin(), macs.end()).size(), macs.size());
    // Names sent as UTF-8 Chinese come through the console code page whole.
    EXPECT_TRUE(std::any_of(ssids.begin(), ssids.end(), [](const std::string& ssid) {
        for (const char* name :
             {"\u6751\u59d4\u4f1a\u65e0\u7ebf-", "\u519c\u573a\u76d1\u63a7-", "\u52a0\u6cb9\u7ad9-"}) {
            if (ssid.rfind(name, 0) == 0) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(nextAfterTick);
    // Reads the stored survey table, which must be empty once the wizard has closed.
    std::vector<config_otherwl_basic> left;
    EXPECT_TRUE(store->GetOtherApList(0, left, true));
    EXPECT_TRUE(left.empty()) << "closing the wizard empties the survey table";
}

TEST_F(BridgeE2eTest, SilentStationLeavesAnEmptyListAndNextDisabledAfterThirtyTicks) {
    StartFleet({"--silent", "6"});
    OpenPage();
    const int row = DiscoverStation();
    ASSERT_GE(row, 0);

    bool nextEnabled = true;
    // Both start opposite to the expected values, so the checks fail if the lambda never ran.
    std::size_t rows = 99;
    OnSurvey([&](QDialog& dialog, CBridgeSearcgAPDlg* survey, CTButtonPicture* next) {
        dialog.show();
        EXPECT_TRUE(SurveyRequested());
        // Scanning must hold through every one of the kMaxTicks ticks and end only after the last.
        for (int tick = 1; tick <= BridgeSurveyForm::kMaxTicks; ++tick) {
            EXPECT_TRUE(survey->form().scanning()) << tick;
            survey->OnTimer(BridgeSurveyForm::kSurveyTimer);
        }
        EXPECT_FALSE(survey->form().scanning());
        rows = survey->form().rows().size();
        nextEnabled = next->isEnabled();
    });
    page->OnCellClicked(page->panel()->grid()->model()->index(row, page->form().operateColumn()));
    EXPECT_EQ(rows, 0u);
    EXPECT_FALSE(nextEnabled);
    Events().Refresh();
    // The silent station never sends a type-6 datagram.
    EXPECT_EQ(Events().Count({{"dir", "tx"}, {"msg_type", 6}}), 0u);
}

} // namespace
} // namespace cpe::e2e
