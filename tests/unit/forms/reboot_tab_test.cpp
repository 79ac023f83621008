/*
 * Tests the timed reboot tab, which turns a packed schedule word into checkbox and text state and
 * rebuilds a four-byte payload on Collect. Collect either fills a result with the payload and a
 * changed flag or returns a refusal whose text the tests compare; the two helpers below wrap those
 * outcomes.
 */
#include "forms/config/CTimeRebootForm.h"

#include <gtest/gtest.h>

namespace cpe::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using C = RebootControl;

// Byte 0 on/off, byte 1 the days, bytes 2 and 3 the minute of the day, low byte first.
constexpr std::uint32_t Schedule(std::uint8_t on, std::uint8_t days, std::uint16_t minutes) {
    // Packs the word so its bytes, low first, match the payload. For example, Schedule(1, 0xFE,
    // 270) gives 1, 0xFE, 0x0E, 0x01, since 270 is 0x010E.
    return on | (static_cast<std::uint32_t>(days) << 8) | (static_cast<std::uint32_t>(minutes) << 16);
}

Bytes Collected(CTimeRebootForm& form, bool* changed = nullptr) {
    RebootTabResult result;
    // Fails the test if Collect refuses, then copies out the payload bytes.
    EXPECT_FALSE(form.Collect(result));
    if (changed) {
        *changed = result.changed;
    }
    return {result.payload.begin(), result.payload.end()};
}

std::string Refusal(CTimeRebootForm& form) {
    RebootTabResult result;
    const auto refusal = form.Collect(result);
    return refusal ? refusal->text : "";
}

TEST(RebootTabTest, OpensEveryDayAtHalfPastFour) {
    CTimeRebootForm form(Schedule(1, 0xFE, 270));
    EXPECT_TRUE(form.state().enabled);
    EXPECT_TRUE(form.state().everyday);
    for (bool day : form.state().days) {
        EXPECT_TRUE(day);
    }
    EXPECT_TRUE(form.flags(C::kDay0).enabled);
    EXPECT_EQ(form.state().hour, "4");
    EXPECT_EQ(form.state().minute, "30");
    bool changed = true;
    // An untouched form collects the bytes it was given and reports no change. Bit i+1 of the day
    // byte is day i, so 0xFE sets all seven days. On opening, the day boxes stay enabled even with
    // everyday set.
    EXPECT_EQ(Collected(form, &changed), (Bytes{1, 0xFE, 0x0E, 0x01}));
    EXPECT_FALSE(changed);
}

TEST(RebootTabTest, AnOffScheduleOpensDisabledAndSendsNothingWhenLeftAlone) {
    CTimeRebootForm form(Schedule(0, 0x0A, 61));
    EXPECT_FALSE(form.state().enabled);
    EXPECT_FALSE(form.flags(C::kHour).enabled);
    EXPECT_FALSE(form.flags(C::kEveryday).enabled);
    EXPECT_TRUE(form.state().days[0]); // Monday
    EXPECT_TRUE(form.state().days[2]); // Wednesday
    EXPECT_FALSE(form.state().days[1]);
    bool changed = true;
    // While disabled, the time and everyday controls are locked, but the days still load from the
    // bits (0x0A is bits 1 and 3), and minute 61 passes back unchanged.
    EXPECT_EQ(Collected(form, &changed), (Bytes{0, 0x0A, 61, 0}));
    EXPECT_FALSE(changed);
}

TEST(RebootTabTest, SwitchingOffKeepsTheReportedDaysAndTime) {
    CTimeRebootForm form(Schedule(1, 0x14, 600));
    form.state().hour = ""; // not checked once off
    form.OnEnableClicked(false);
    bool changed = false;
    // Only the on byte changes. Days 0x14 and minute 600 (0x0258) come from the opened word, not
    // from the cleared hour field.
    EXPECT_EQ(Collected(form, &changed), (Bytes{0, 0x14, 0x58, 0x02}));
    EXPECT_TRUE(changed);
}

TEST(RebootTabTest, TimeAndDaysAreRebuiltFromTheControls) {
    CTimeRebootForm form(Schedule(0, 0, 0));
    form.OnEnableClicked(true);
    form.state().hour = "23";
    form.state().minute = "59";
    form.state().days[6] = true; // Sunday
    form.state().days[0] = true; // Monday
    bool changed = false;
    // 23:59 is minute 1439, which is 0x059F. Days 0 and 6 set bits 1 and 7, which gives 0x82.
    EXPECT_EQ(Collected(form, &changed), (Bytes{1, 0x82, 0x9F, 0x05}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(form.lastCollected(), (RebootPayload{1, 0x82, 0x9F, 0x05}));
}

TEST(RebootTabTest, EverydayChecksAndLocksTheDays) {
    CTimeRebootForm form(Schedule(1, 0x02, 0));
    form.OnEverydayClicked(true);
    EXPECT_FALSE(form.flags(C::kDay0).enabled);
    EXPECT_EQ(Collected(form)[1], 0xFE);
    form.OnEverydayClicked(false);
    EXPECT_TRUE(form.flags(C::kDay0).enabled);
    // Unchecking everyday clears the day boxes, so the Monday bit from the opened word is not
    // restored.
    EXPECT_FALSE(form.state().days[0]);
}

TEST(RebootTabTest, RefusalsInTheirOrder) {
    struct Case {
        const char* hour;
        const char* minute;
        bool anyDay;
        const char* message;
    };
    const Case cases[] = {
        {"24", "", false, "The time can not be empty!"},
        {"", "0", true, "The time can not be empty!"},
        {"24", "0", false, "The time is error!"},
        {"1", "60", true, "The time is error!"},
        {"99999999999999999999", "0", true, "The time is error!"},
        {"1", "0", false, "Please selectting the day that you want to reboot!"},
    };
    for (const Case& c : cases) {
        CTimeRebootForm form(Schedule(1, 0, 0));
        form.state().hour = c.hour;
        form.state().minute = c.minute;
        form.state().days[3] = c.anyDay;
        // An empty time is reported before an out-of-range time, which is reported before a
        // missing day. An hour too long for an integer counts as an out-of-range time.
        EXPECT_EQ(Refusal(form), c.message) << c.hour << ":" << c.minute;
    }
}

} // namespace
} // namespace cpe::test
