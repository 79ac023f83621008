// After a switch change on the status page every device is asked for a fresh report: the list
// shows the new values without a new search, and the notice under the title counts the devices
// that confirmed, naming each that did not and why.
#include "pages/status/CSwitchSetMultiDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "status_page_fixture.h"
#include "store/vocabulary.h"

#include <QLabel>
#include <QRadioButton>
#include <set>

namespace cpe::e2e {
namespace {

using namespace std::chrono_literals;

class StatusTruthTest : public StatusPageFixture {
protected:
    DeviceListForm& list() { return page->form().list(); }

    void SearchUntilOnline(int devices) {
        page->OnSearchClicked();
        ASSERT_TRUE(
            TickUntil([&] { return list().onlineCount() == devices && SearchedRows() == 0; }, 30s, 300ms))
            << "online " << list().onlineCount();
        page->OnSearchClicked(); // Stop
    }
    // The devices the transparent-bridge switch applies to, by MAC.
    std::set<std::string> Eligible() {
        std::set<std::string> macs;
        for (const DeviceRow& row : list().rows()) {
            if (SwitchApplies(SwitchKind::TransparentBridge, row.record.ap_type(), row.record.work_mode())) {
                macs.insert(row.record.mac());
            }
        }
        return macs;
    }
    // Turns the transparent bridge on for every ticked device, then lets the page's timers run
    // until the notice tells the outcome.
    std::string SwitchOnAndAwaitNotice() {
        page->OnHeaderClicked(0); // tick every row
        answer = [](QDialog& d) {
            auto& dialog = dynamic_cast<CSwitchSetMultiDlg&>(d);
            dialog.enableRadio()->click();
            dialog.saveButton()->click();
            return dialog.result();
        };
        page->OnSwitchClicked(SwitchKind::TransparentBridge);
        page->form().switchWorker(SwitchKind::TransparentBridge).Join();
        WaitUntil([&] { return !list().notice().text.empty(); }, 10s);
        return list().notice().text;
    }
    // What the list shows in the switch's column now, by MAC, without a search.
    std::map<std::string, std::string> Shown() {
        std::map<std::string, std::string> shown;
        for (const DeviceRow& row : list().rows()) {
            shown[row.record.mac()] = list().Text(row, DeviceField::BridgeTransparent);
        }
        return shown;
    }
};

TEST_F(StatusTruthTest, SwitchedDevicesAreListedFromTheirFreshReports) {
    StartSim({"--loopback", "--devices", "8", "--seed", "11"});
    OpenPage(true);
    SearchUntilOnline(8);
    const std::set<std::string> eligible = Eligible();
    ASSERT_FALSE(eligible.empty()) << "the fleet has no device with the switch";

    const std::string n = std::to_string(eligible.size());
    EXPECT_EQ(SwitchOnAndAwaitNotice(), n + " of " + n + " devices confirmed the change");
    EXPECT_TRUE(list().notice().confirmed);
    QLabel* notice = page->panel()->noticeLabel();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(), list().notice().text);
    const std::map<std::string, std::string> shown = Shown();
    for (const std::string& mac : eligible) {
        const DeviceRow* row = nullptr;
        for (const DeviceRow& r : list().rows()) {
            row = r.record.mac() == mac ? &r : row;
        }
        ASSERT_NE(row, nullptr) << mac;
        EXPECT_EQ(row->record.bridge_transparent(), 1) << mac;
        EXPECT_EQ(shown.at(mac), GetBridgeTransparentText(row->record.ap_type(), row->record.work_mode(), 1));
    }
}

TEST_F(StatusTruthTest, DevicesThatRefuseAreNamedInTheFailureColour) {
    StartSim({"--loopback", "--devices", "4", "--seed", "11", "--fail", "18"});
    OpenPage(true);
    SearchUntilOnline(4);
    const std::set<std::string> eligible = Eligible();
    ASSERT_FALSE(eligible.empty());
    const std::map<std::string, std::string> before = Shown();

    const std::string told = SwitchOnAndAwaitNotice();
    EXPECT_EQ(told.rfind("0 of " + std::to_string(eligible.size()) + " devices confirmed the change; ", 0),
              0u)
        << told;
    for (const std::string& mac : eligible) {
        EXPECT_NE(told.find(mac + "): the device refused the change (type 18: 1)"), std::string::npos)
            << told;
    }
    EXPECT_FALSE(list().notice().confirmed);
    const QColor fail = look.textFailColor;
    EXPECT_TRUE(page->panel()->noticeLabel()->styleSheet().contains(
        QString("rgb(%1,%2,%3)").arg(fail.red()).arg(fail.green()).arg(fail.blue())));
    EXPECT_EQ(Shown(), before) << "nothing changed, nothing shown as changed";
}

} // namespace
} // namespace cpe::e2e
