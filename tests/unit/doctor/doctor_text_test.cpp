/*
 * Tests DoctorText rendering, where %1, %2 and so on in the format string are replaced by the
 * matching value, along with the helpers that turn a CheckResult into a report line and pick out
 * the first problem.
 */
#include "doctor/doctor_check.h"

#include <gtest/gtest.h>

namespace cpe::doctor {
namespace {

TEST(DoctorText, PlaceholdersTakeTheirValuesInAnyOrder) {
    struct Case {
        DoctorText text;
        std::string expected;
    };
    // A placeholder with no value is left as written, and a % that is not followed by a digit
    // stays literal.
    const Case cases[] = {
        {{"UDP port %1 is held", {"9785"}}, "UDP port 9785 is held"},
        {{"%2 then %1", {"a", "b"}}, "b then a"},
        {{"%1%1", {"x"}}, "xx"},
        {{"no value for %2", {"x"}}, "no value for %2"},
        {{"100% sure, %", {}}, "100% sure, %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderText(c.text), c.expected) << c.text.format;
    }
}

TEST(DoctorText, TranslationIsAppliedToTheTemplateNotTheValues) {
    // The translated template's %1 is replaced by the value, which is itself the text %1; it is
    // not expanded again, so it shows unchanged.
    const DoctorText text{"UDP port %1 is held", {"%1"}};
    const auto translate = [](std::string_view key) {
        return key == "UDP port %1 is held" ? std::string("端口 %1 被占用") : std::string(key);
    };
    EXPECT_EQ(RenderText(text, translate), "端口 %1 被占用");
}

TEST(DoctorText, LineNamesLevelCheckAndFix) {
    const CheckResult result{
        CheckLevel::Fail, "ports", {"UDP port %1 is held", {"9786"}}, {"run: %1", {"ss -ulpn"}}};
    // The check name is padded to a fixed column, and the remedy follows " -- fix: " only when it
    // is not empty.
    EXPECT_EQ(RenderLine(result), "FAIL ports       UDP port 9786 is held -- fix: run: ss -ulpn");
    const CheckResult pass{CheckLevel::Pass, "ports", {"free"}, {}};
    EXPECT_EQ(RenderLine(pass), "PASS ports       free");
}

TEST(DoctorText, FirstProblemPrefersAFailOverAnEarlierWarning) {
    // FirstProblem returns the first Fail if there is one, otherwise the first Warn, otherwise
    // null; AnyFailed looks only for Fail.
    std::vector<CheckResult> results{{CheckLevel::Pass, "a", {"a"}, {}},
                                     {CheckLevel::Warn, "b", {"b"}, {}},
                                     {CheckLevel::Fail, "c", {"c"}, {}},
                                     {CheckLevel::Fail, "d", {"d"}, {}}};
    ASSERT_NE(FirstProblem(results), nullptr);
    EXPECT_EQ(FirstProblem(results)->check, "c");
    EXPECT_TRUE(AnyFailed(results));

    results.erase(results.begin() + 2, results.end());
    EXPECT_EQ(FirstProblem(results)->check, "b");
    EXPECT_FALSE(AnyFailed(results));

    results.erase(results.begin() + 1);
    EXPECT_EQ(FirstProblem(results), nullptr);
}

} // namespace
} // namespace cpe::doctor
