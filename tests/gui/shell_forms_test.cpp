/*
 * Tests the shell's form helpers as plain logic, with no widgets: pager labels, the wait dialog's
 * tick schedule, edit-character filtering, text placement and per-page refresh rules. Most tests
 * are case tables run in a loop, and each failure prints its case. Drive steps a WaitSchedule the
 * way a timer would and records which ticks asked for a release, a discovery pass or closing.
 */
#include "forms/common/page_ids.h"
#include "shell/forms/edit_filter.h"
#include "shell/forms/pager_labels.h"
#include "shell/forms/text_placement.h"
#include "shell/forms/wait_schedule.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

// The pager's ellipsis marker, given a short name so that the label tables line up.
constexpr int E = kPagerEllipsis;

// Up to seven pages, every number shows; beyond that there are seven slots with the first and last
// page always present. Current page 4 or lower shows pages 1 to 5, current page at count−3 or
// higher shows the last five, and otherwise the current page sits between its neighbours with an
// ellipsis on each side: 12 pages at page 8 gives 1 E 7 8 9 E 12. A count of 0 gives no labels.
TEST(PagerLabelsTest, LabelsForCountAndCurrentPage) {
    struct Case {
        int count, current;
        std::vector<int> labels;
    } cases[] = {
        {0, 1, {}},
        {1, 1, {1}},
        {7, 4, {1, 2, 3, 4, 5, 6, 7}},
        {8, 1, {1, 2, 3, 4, 5, E, 8}},
        {8, 4, {1, 2, 3, 4, 5, E, 8}},
        {8, 5, {1, E, 4, 5, 6, 7, 8}},
        {12, 5, {1, E, 4, 5, 6, E, 12}},
        {12, 6, {1, E, 5, 6, 7, E, 12}},
        {12, 8, {1, E, 7, 8, 9, E, 12}},
        {12, 9, {1, E, 8, 9, 10, 11, 12}},
        {12, 10, {1, E, 8, 9, 10, 11, 12}},
        {12, 12, {1, E, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PagerLabels(c.count, c.current), c.labels) << c.count << " pages, page " << c.current;
    }
}

// A label is selectable only if it is a page number other than the current one; the ellipsis never
// is.
TEST(PagerLabelsTest, OnlyOtherNumbersAreSelectable) {
    EXPECT_TRUE(PagerSelectable(3, 2));
    EXPECT_FALSE(PagerSelectable(2, 2));
    EXPECT_FALSE(PagerSelectable(E, 2));
}

struct WaitRun {
    std::vector<int> passTicks; // tick counter values at which a pass ran
    int unmanageCount = 0;
    // True when the step that releases devices also runs a discovery pass while no pass has been
    // recorded yet.
    bool unmanageBeforeFirstPass = false;
    int closedOnTick = 0; // number of Tick() calls until the dialog closed
};

// The 1000-tick cap ends a run whose schedule never closes. At tick closeAfterTicks, Close() is
// called instead of Tick(), as the close button would do; the default −1 never matches.
WaitRun Drive(int seconds, bool rediscover, int passes, int closeAfterTicks = -1) {
    WaitSchedule schedule(seconds, rediscover, passes);
    WaitRun run;
    for (int tick = 1; tick <= 1000 && !schedule.closed(); ++tick) {
        if (tick == closeAfterTicks) {
            schedule.Close();
            break;
        }
        const WaitSchedule::Step step = schedule.Tick();
        if (step.unmanage) {
            ++run.unmanageCount;
            run.unmanageBeforeFirstPass = step.discover && run.passTicks.empty();
        }
        if (step.discover) {
            run.passTicks.push_back(tick + 1); // the counter starts at 1
        }
        // Progress never passes the schedule's total, and it reaches the total exactly on the step
        // that closes.
        EXPECT_LE(step.progress, schedule.ticks());
        if (step.close) {
            EXPECT_EQ(step.progress, schedule.ticks());
            run.closedOnTick = tick;
        }
    }
    return run;
}

// Ticks are half-seconds, so 15 s is 30 ticks. Three passes six ticks apart end on the last one:
// 18, 24, 30. For 60 s (120 ticks), five passes start at 96.
TEST(WaitScheduleTest, PassesRunNearTheEndAfterOneRelease) {
    const WaitRun r15 = Drive(15, true, 3);
    EXPECT_EQ(r15.passTicks, (std::vector<int>{18, 24, 30}));
    EXPECT_EQ(r15.unmanageCount, 1);
    EXPECT_TRUE(r15.unmanageBeforeFirstPass);
    EXPECT_EQ(r15.closedOnTick, 29); // half a second before the nominal 15 s

    EXPECT_EQ(Drive(60, true, 3).passTicks, (std::vector<int>{108, 114, 120}));
    const WaitRun r60 = Drive(60, true, 5);
    EXPECT_EQ(r60.passTicks, (std::vector<int>{96, 102, 108, 114, 120}));
    EXPECT_EQ(r60.unmanageCount, 1);
    EXPECT_EQ(r60.closedOnTick, 119);
}

// With 2 s there are 4 ticks, and three passes six apart that end at 4 would begin before the
// first tick, so none run and nothing is released; the run still closes on loop tick 3.
TEST(WaitScheduleTest, NoPassesWhenOffClosedEarlyOrTooShort) {
    const WaitRun off = Drive(60, false, 3);
    EXPECT_TRUE(off.passTicks.empty());
    EXPECT_EQ(off.unmanageCount, 0);

    const WaitRun closed = Drive(15, true, 3, /*closeAfterTicks=*/10); // the close button after 5 s
    EXPECT_TRUE(closed.passTicks.empty());
    EXPECT_EQ(closed.unmanageCount, 0);

    const WaitRun shortRun = Drive(2, true, 3); // the first pass would fall before the first tick
    EXPECT_TRUE(shortRun.passTicks.empty());
    EXPECT_EQ(shortRun.unmanageCount, 0);
    EXPECT_EQ(shortRun.closedOnTick, 3);
}

TEST(WaitScheduleTest, TicksAfterClosingDoNothing) {
    WaitSchedule schedule(1, true, 1);
    EXPECT_TRUE(schedule.Tick().close); // T = 2: the first tick reaches it
    // Once closed, a further Tick returns a step that asks for nothing.
    const WaitSchedule::Step after = schedule.Tick();
    EXPECT_FALSE(after.close || after.discover || after.unmanage);
}

// Backspace, Ctrl+C and Ctrl+V pass every character class. A filter built with the third argument
// set refuses Ctrl+V and Ctrl+Z but still takes Backspace. The letters class refuses U+00E9, and
// the Any class accepts a CJK character unless it is listed as forbidden.
TEST(EditFilterTest, CharacterClassesForbiddenAndClipboard) {
    const EditFilter digits{EditClass::Digits};
    const EditFilter letters{EditClass::Letters};
    const EditFilter both{EditClass::DigitsAndLetters};
    // The second argument lists the forbidden characters: double quote, single quote and
    // backslash.
    const EditFilter any{EditClass::Any, U"\"'\\"};
    const EditFilter keyField{EditClass::Any, U"", true};
    struct Case {
        const EditFilter& filter;
        char32_t ch;
        bool accepted;
    } cases[] = {
        {digits, U'7', true},      {digits, U'-', false},     {digits, kBackspace, true},
        {digits, kCtrlV, true},    {digits, kCtrlC, true},    {digits, U'a', false},
        {letters, U'Q', true},     {letters, U'5', false},    {letters, U'\u00e9', false},
        {both, U'z', true},        {both, U'0', true},        {both, U'.', false},
        {any, U'\u4e2d', true},    {any, U'"', false},        {any, U'\\', false},
        {keyField, kCtrlV, false}, {keyField, kCtrlZ, false}, {keyField, kBackspace, true},
        {keyField, U'x', true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditAccepts(c.filter, c.ch), c.accepted)
            << "class " << static_cast<int>(c.filter.characterClass) << " char " << static_cast<int>(c.ch);
    }
}

// Each case places 40×20 text in a 100×40 box. Left and right sit margin plus 2 pixels in (4 gives
// x 6, and 100−40−6 = 54), centres are (100−40)/2 = 30 and (40−20)/2 = 10, and bottom gives y
// 40−20 = 20.
TEST(TextPlacementTest, SixPlacementsAndNoNegativePositions) {
    struct Case {
        int alignment, margin, x, y;
    } cases[] = {
        {kAlignLeft, 4, 6, 10},      {kAlignRight, 4, 54, 10},     {kAlignCenter, 0, 30, 10},
        {kAlignTopCenter, 0, 30, 0}, {kAlignBottomLeft, 0, 0, 20}, {kAlignBottomCenter, 0, 30, 20},
    };
    for (const Case& c : cases) {
        const TextOrigin o = PlaceText(c.alignment, c.margin, 40, 20, 100, 40);
        EXPECT_EQ(o.x, c.x) << c.alignment;
        EXPECT_EQ(o.y, c.y) << c.alignment;
    }
    // Text of 200×60 centred in 100×40 would start at (−50, −10); both coordinates are clamped to
    // 0.
    const TextOrigin wide = PlaceText(kAlignCenter, 0, 200, 60, 100, 40);
    EXPECT_EQ(wide.x, 0);
    EXPECT_EQ(wide.y, 0);
}

TEST(PageRulesTest, ThirtySecondRefreshSkipsOperationPages) {
    // The list pages refresh on the timer only when the second argument is true, and the operation
    // pages never do.
    for (int id : {kPageStatus, kPageManagement, kPageBridge}) {
        EXPECT_TRUE(RefreshesOnTimer(id, true)) << id;
        EXPECT_FALSE(RefreshesOnTimer(id, false)) << id;
    }
    for (int id : {kPageReboot, kPageUpgrade, kPageRestore, kPageInstallHelp, kPageSystemTool}) {
        EXPECT_FALSE(RefreshesOnTimer(id, true)) << id;
    }
    // The restore page has a device list even though it is an operation page.
    EXPECT_TRUE(HasDeviceList(kPageRestore));
    EXPECT_FALSE(HasDeviceList(kPageSystemTool));
    EXPECT_FALSE(HasDeviceList(kPageInstallHelp));
}

} // namespace
} // namespace cpe
