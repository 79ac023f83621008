// The status page's changes end with each device's answer and a fresh report: the store takes the
// report, the list is read again and the notice under the title counts the devices that confirmed.
#include "forms/status/CIpsetMutilForm.h"
#include "forms/status/StatusPageForm.h"
#include "forms/status/SwitchSetForm.h"
#include "unit/forms/answering_link.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

using namespace test;

// Members are built in declaration order, so store exists before the AnsweringLink that reads it,
// and every fake exists before the page that takes them by reference; reordering them would hand
// the page unbuilt objects.
class StatusOutcomeTest : public ::testing::Test {
protected:
    FakeStore store;
    AnsweringLink link{&store};
    FakeMessages messages;
    FakeHost host;
    FakeTimers timers;
    StatusPageForm page{store, link, messages, host, timers};

    void Fleet(int devices) {
        for (int n = 0; n < devices; ++n) {
            const ap_info_stu device = Device(n, 6);
            store.rows.push_back(device);
            link.devices[device.mac()] = device;
        }
        page.list().RefreshCurrentPage();
    }
    // Queues every stored row in store order, the queue shape the batch forms take.
    std::vector<SelectionRecord> Queue() const {
        std::vector<SelectionRecord> queue;
        for (const ap_info_stu& r : store.rows) {
            queue.push_back({r.ip(), r.mac(), r.ap_type()});
        }
        return queue;
    }
    // The page's timer takes the outcome the worker left: the notice, and the list read again.
    const DeviceListForm::Notice& Told() {
        // Checks that the worker armed the outcome timer, fires it once, then expects it stopped
        // and the list read at least once more before handing back the notice.
        EXPECT_TRUE(timers.running(StatusPageForm::kOutcomeTimer));
        const std::size_t reads = store.queries.size();
        page.OnTimer(StatusPageForm::kOutcomeTimer);
        EXPECT_FALSE(timers.running(StatusPageForm::kOutcomeTimer));
        EXPECT_GT(store.queries.size(), reads) << "the list is read again";
        return page.list().notice();
    }
};

TEST_F(StatusOutcomeTest, SwitchesAreCountedFromTheFreshReports) {
    const std::string second = Device(1, 6).mac();
    const std::string who = "10.0.0.2 (" + second + "): ";
    const struct {
        const char* why;
        // Member pointer to the AnsweringLink set the singled-out device joins; null means every
        // device answers and confirms.
        std::set<std::string> AnsweringLink::*set;
        std::string told;
    } cases[] = {
        {"all", nullptr, "3 of 3 devices confirmed the change"},
        {"refused", &AnsweringLink::refusing,
         "2 of 3 devices confirmed the change; " + who + "the device refused the change (type 19: 1)"},
        {"silent", &AnsweringLink::silent, "2 of 3 devices confirmed the change; " + who + "no answer"},
        {"unchanged", &AnsweringLink::unchanging,
         "2 of 3 devices confirmed the change; " + who +
             "the fresh report differs (not verified: the switch did not change)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case rebuilds the fleet from scratch, so rows and answers from the previous case
        // cannot leak into it.
        store.rows.clear();
        link.devices.clear();
        Fleet(3);
        if (c.set) {
            (link.*c.set).insert(second);
        }
        SwitchSetForm form(SwitchKind::Airslot, link, page.switchWorker(SwitchKind::Airslot), Queue(), 0,
                           nullptr, &page.outcome());
        form.ChooseEnable();
        form.Save();
        // Join waits for the worker, so its outcome is in place before Told fires the timer.
        page.switchWorker(SwitchKind::Airslot).Join();
        const DeviceListForm::Notice& notice = Told();
        EXPECT_EQ(notice.text, c.told);
        EXPECT_EQ(notice.confirmed, c.set == nullptr);
        // The rows show what the devices now hold, without a new search.
        for (const DeviceRow& row : page.list().rows()) {
            // Every row should now report the switch on, except the singled-out device in the
            // failing cases, which keeps 0.
            EXPECT_EQ(row.record.tdmaEn(), c.set && row.record.mac() == second ? 0 : 1) << row.record.mac();
        }
        if (c.set) {
            (link.*c.set).clear();
        }
    }
}

TEST_F(StatusOutcomeTest, BatchIpAsksEveryDeviceForItsReportAtItsNewAddress) {
    Fleet(3);
    link.unchanging.insert(Device(2, 6).mac()); // answers 0 but stays where it was
    CIpsetMutilForm form(link, messages, page.ipWorker(), Queue(), {}, &page.outcome());
    auto& f = form.fields();
    f = {U"10.0.1.254", U"10.0.2.10", U"255.255.0.0", U"0.0.0.0", U"0.0.0.0", U"0.0.0.0"};
    // Save must succeed; if it fails, the last operator message says why.
    ASSERT_TRUE(form.Save()) << messages.last();
    page.ipWorker().Join();

    const DeviceListForm::Notice& notice = Told();
    EXPECT_EQ(notice.text, "2 of 3 devices confirmed the change; 10.0.0.3 (" + Device(2, 6).mac() +
                               "): the fresh report differs (not verified: no report from 10.0.2.2)");
    EXPECT_FALSE(notice.confirmed);
    std::set<std::string> asked;
    for (const SentPacket& p : link.sent.sent()) {
        // Only report requests are collected, and the set folds repeats, so each asked address
        // counts once.
        if (p.type == KORVA_APConfigGetRequest) {
            asked.insert(p.ip);
        }
    }
    EXPECT_EQ(asked, (std::set<std::string>{"10.0.1.254", "10.0.2.1", "10.0.2.2"}));
    std::set<std::string> listed;
    for (const DeviceRow& row : page.list().rows()) {
        listed.insert(row.record.ip());
    }
    // The two devices that moved are listed at their new addresses; the unchanged one still shows
    // 10.0.0.3.
    EXPECT_EQ(listed, (std::set<std::string>{"10.0.1.254", "10.0.2.1", "10.0.0.3"}));
}

TEST_F(StatusOutcomeTest, ARenameIsConfirmedByTheReportedName) {
    Fleet(2);
    std::string shown;
    ASSERT_TRUE(page.BeginRename(1));
    ASSERT_EQ(page.EndRename(1, "roof-1", shown), StatusPageForm::RenameResult::Sent);
    page.renameWorker().Join();
    EXPECT_EQ(Told().text, "1 of 1 devices confirmed the change");
    EXPECT_EQ(store.rows[1].ap_name(), "roof-1");

    // From here on the device in row 0 refuses, so the second rename is counted as not confirmed.
    link.refusing.insert(store.rows[0].mac());
    ASSERT_TRUE(page.BeginRename(0));
    ASSERT_EQ(page.EndRename(0, "roof-2", shown), StatusPageForm::RenameResult::Sent);
    page.renameWorker().Join();
    const DeviceListForm::Notice& notice = Told();
    EXPECT_EQ(notice.text, "0 of 1 devices confirmed the change; 10.0.0.1 (" + store.rows[0].mac() +
                               "): the device refused the change (type 8: 1)");
    EXPECT_FALSE(notice.confirmed);
    EXPECT_EQ(page.list().rows()[0].record.ap_name(), "dev0") << "the list shows the name the device kept";
}

// A change replaced by a later one leaves nothing behind: only the later outcome is told.
TEST(ChangeOutcomeTest, OnlyTheLatestChangeIsTold) {
    FakeTimers timers;
    FakeStore store;
    FakeLink searched;
    DeviceListForm list(store, searched, {});
    // Timer id 7 is the one the test watches; each Begin hands out a fresh token for a change.
    ChangeOutcome outcome(timers, 7, 250);
    const std::uint64_t first = outcome.Begin();
    const std::uint64_t second = outcome.Begin();
    DeviceOutcome confirmed;
    confirmed.verified = true;
    outcome.Put(first, {DeviceOutcome{}});
    // Results put under a replaced token are not shown: ShowOn returns false and the timer stays
    // armed.
    EXPECT_FALSE(outcome.ShowOn(list));
    EXPECT_TRUE(timers.running(7));
    outcome.Put(second, {confirmed, confirmed});
    // The latest token's results are shown after the given prefix, and the timer is killed.
    EXPECT_TRUE(outcome.ShowOn(list, "Bridge success"));
    EXPECT_FALSE(timers.running(7));
    EXPECT_EQ(list.notice().text, "Bridge success; 2 of 2 devices confirmed the change");
    EXPECT_TRUE(list.notice().confirmed);
    // Nothing sent, nothing told: the notice of the last change stands.
    outcome.Put(outcome.Begin(), {});
    // An empty result still counts as shown, yet the notice keeps its earlier text.
    EXPECT_TRUE(outcome.ShowOn(list));
    EXPECT_EQ(list.notice().text, "Bridge success; 2 of 2 devices confirmed the change");
}

} // namespace
} // namespace cpe
