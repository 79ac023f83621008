/*
 * Tests DeviceListForm's tick handling over 40 fake devices, where page 1 shows 30 of them. Ticks
 * are kept by MAC across a refresh of the same page, and cleared when the page, search, sort or
 * page size changes. It also tests the two column-width helpers, FitColumnWidths and
 * GrowTextColumns, through tables of wanted, minimum and available widths.
 */
#include "forms/common/DeviceListForm.h"
#include "forms/status/status_columns.h"
#include "unit/forms/status_fakes.h"

#include <functional>
#include <gtest/gtest.h>
#include <numeric>

// The list pattern every page shares: a refresh of the list the operator is looking at keeps the
// ticks, by MAC, even when the rows move; anything that shows another list starts without them.
namespace cpe {
namespace {

using namespace cpe::test;

class DeviceListFormTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    DeviceListForm list{store, link, StatusListColumns()};

    DeviceListFormTest() {
        for (int i = 1; i <= 40; ++i) {
            store.rows.push_back(Device(i));
        }
        list.RefreshPage(1);
    }
    std::vector<std::string> TickedMacs() {
        std::vector<std::string> macs;
        for (const SelectionRecord& r : list.TickedRows()) {
            macs.push_back(r.mac);
        }
        return macs;
    }
};

TEST_F(DeviceListFormTest, RefreshOfTheSameListKeepsTheTicksByMac) {
    // Rows 0 and 2 hold Device(1) and Device(3).
    list.OnCheckClicked(0);
    list.OnCheckClicked(2);
    const std::vector<std::string> ticked = TickedMacs();
    ASSERT_EQ(ticked.size(), 2u);
    // A new device arrives in front of them: the ticks follow the devices, not the row numbers.
    store.rows.insert(store.rows.begin(), Device(77));
    list.RefreshCurrentPage();
    EXPECT_EQ(TickedMacs(), ticked);
    EXPECT_FALSE(list.rows()[0].ticked);
    // The new Device(77) takes row 0, and the ticked Device(1) moves to row 1 and stays ticked.
    EXPECT_TRUE(list.rows()[1].ticked);
    // A ticked device that went away is simply no longer there.
    store.rows.erase(store.rows.begin() + 1);
    list.RefreshCurrentPage();
    EXPECT_EQ(TickedMacs(), std::vector<std::string>{ticked[1]});
}

TEST_F(DeviceListFormTest, SelectAllSurvivesARefreshAndStillToggles) {
    list.OnHeaderClicked(0);
    ASSERT_TRUE(list.allSelected());
    list.RefreshCurrentPage();
    EXPECT_TRUE(list.allSelected());
    // 30, not 40: select-all ticks only the rows of the page shown.
    EXPECT_EQ(TickedMacs().size(), 30u);
    list.OnHeaderClicked(0);
    EXPECT_FALSE(list.allSelected());
    EXPECT_TRUE(TickedMacs().empty());
}

TEST_F(DeviceListFormTest, AnotherListStartsWithoutTicks) {
    // Each change is applied to a fresh form with everything selected, so one case cannot leave
    // ticks for the next. Header column 0 toggles select-all, and column 5 sorts.
    const std::pair<const char*, std::function<void(DeviceListForm&)>> cases[] = {
        {"page change", [](DeviceListForm& l) { l.RefreshPage(2); }},
        {"search text", [](DeviceListForm& l) { l.OnSearchTextChanged("dev1"); }},
        {"sort", [](DeviceListForm& l) { l.OnHeaderClicked(5); }},
        {"page size", [](DeviceListForm& l) { l.OnPageSizeChanged(0); }},
    };
    for (const auto& [what, change] : cases) {
        DeviceListForm fresh{store, link, StatusListColumns()};
        fresh.RefreshPage(1);
        fresh.OnHeaderClicked(0);
        change(fresh);
        EXPECT_FALSE(fresh.allSelected()) << what;
        for (const DeviceRow& row : fresh.rows()) {
            EXPECT_FALSE(row.ticked) << what;
        }
    }
}

} // namespace
} // namespace cpe

namespace cpe {
namespace {

// In the proportional case, the total of 350 must lose 100. The slack over the minimums is 50, 150
// and 0, so the cuts are 25, 75 and 0, giving 75, 125 and 50. In the rounding case, shares that do
// not divide evenly still add up to exactly 20.
TEST(FitColumnWidths, ShrinksTextColumnsTowardsTheirTitlesToFitTheGrid) {
    struct Case {
        const char* what;
        std::vector<int> wanted, minimum;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"fits as wanted", {30, 100, 70}, {30, 40, 70}, 300, {30, 100, 70}},
        {"exactly fits", {30, 100, 70}, {30, 40, 70}, 200, {30, 100, 70}},
        {"shrinks only the slack", {30, 100, 70}, {30, 40, 70}, 170, {30, 70, 70}},
        {"in proportion to slack", {100, 200, 50}, {50, 50, 50}, 250, {75, 125, 50}},
        {"scrolls when even the minimums do not fit", {30, 100, 70}, {30, 90, 70}, 150, {30, 100, 70}},
        {"rounding remainder given out", {10, 11, 12}, {0, 0, 0}, 20, {7, 6, 7}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = FitColumnWidths(c.wanted, c.minimum, c.available);
        EXPECT_EQ(widths, c.expected) << c.what;
        // When even the minimums exceed the space, the widths stay as wanted and the grid scrolls,
        // so the total is only bounded when the minimums fit.
        if (std::accumulate(c.minimum.begin(), c.minimum.end(), 0) <= c.available) { // then it fits
            EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.available) << c.what;
        }
    }
}

// In the first case, 150 extra is split 100:50 over the text columns. In the rounding case, 11
// extra over two equal columns is 5 each, and the leftover 1 goes to the last text column. Widths
// are never reduced when the sum already exceeds the space.
TEST(GrowTextColumns, TheWidthBeyondTheSumGoesToTextColumns) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        std::vector<bool> text;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"text columns in proportion", {30, 100, 50}, {false, true, true}, 330, {30, 200, 100}},
        {"the rounding to the last text column", {10, 10, 10}, {true, true, false}, 41, {15, 16, 10}},
        {"no room to give", {30, 100}, {false, true}, 120, {30, 100}},
        {"no text column", {30, 40}, {false, false}, 200, {30, 40}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrowTextColumns(c.widths, c.text, c.available), c.expected) << c.what;
    }
}

} // namespace
} // namespace cpe
