/*
 * Tests how Settings takes its values from a parsed ProfileFile. Settings starts from built-in
 * defaults, and Apply overwrites only the fields whose keys are present and acceptable. A rejected
 * value leaves the field as it was or puts a usable value in place, and is noted in ignored. The
 * tests cover the colour rule, LeadingInt's number reading, defaults for a missing file,
 * case-insensitive names, section scoping, the 128-character read buffer, and a check that the
 * shipped resources/Setting.ini lists every key with values equal to the defaults.
 */
#include "core/ProfileFile.h"
#include "core/Settings.h"
#include "unit/lang/temp_dir.h"

#include <gtest/gtest.h>

namespace cpe {
namespace {

// One ChildBkColor text, whether Apply takes it, and the colour it must give.
struct ColourCase {
    const char* text;
    bool taken;
    Rgb colour; // when taken
};

class ColourRuleTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourRuleTest, TakesOnlyThreePartsOfAtMost255) {
    const ColourCase& c = GetParam();
    Settings settings;
    // A start value unlike the default shows that a rejected text leaves the field untouched
    // rather than resetting it.
    settings.childBkColor = Rgb{1, 2, 3}; // the value before reading
    settings.Apply(ProfileFile::Parse(std::string("[Color]\nChildBkColor=") + c.text + "\n"));
    EXPECT_EQ(settings.childBkColor, (c.taken ? c.colour : Rgb{1, 2, 3})) << c.text;
    // Each rejected text adds exactly one entry to ignored, and an accepted one adds none.
    EXPECT_EQ(settings.ignored.size(), c.taken ? 0u : 1u) << c.text;
}

// Accepted: exactly three comma-separated decimals from 0 to 255, with blanks allowed around each.
// Rejected: two or four parts, 256 or 300, a sign, letters, an empty part, trailing letters, or
// empty text.
INSTANTIATE_TEST_SUITE_P(Cases, ColourRuleTest,
                         ::testing::Values(ColourCase{"10,20,30", true, {10, 20, 30}},
                                           ColourCase{"10,20", false, {}}, ColourCase{"10,20,300", false, {}},
                                           ColourCase{"255,255,255", true, {255, 255, 255}},
                                           ColourCase{"0,0,0", true, {0, 0, 0}},
                                           ColourCase{" 10 , 20 , 30 ", true, {10, 20, 30}},
                                           ColourCase{"10,20,30,40", false, {}},
                                           ColourCase{"256,0,0", false, {}}, ColourCase{"-1,0,0", false, {}},
                                           ColourCase{"a,b,c", false, {}}, ColourCase{"10,,30", false, {}},
                                           ColourCase{"10,20,30x", false, {}}, ColourCase{"", false, {}}));

struct IntCase {
    const char* text;
    int value;
};

// LeadingInt is a free function, checked on its own rather than through Settings.
class LeadingIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(LeadingIntTest, ReadsLeadingDecimalNumber) {
    EXPECT_EQ(LeadingInt(GetParam().text), GetParam().value);
}

// After leading blanks and an optional sign, digits are read up to the first non-digit, so "15px"
// gives 15, "1e3" gives 1 and "0x10" gives 0. No digits gives 0. Overflow clamps to the int
// limits, 2147483647 and -2147483648.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingIntTest,
                         ::testing::Values(IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"700", 700},
                                           IntCase{"15px", 15}, IntCase{"  42", 42}, IntCase{"-3", -3},
                                           IntCase{"+8", 8}, IntCase{"0x10", 0}, IntCase{"1e3", 1},
                                           IntCase{"99999999999999999999", 2147483647},
                                           IntCase{"-99999999999999999999", -2147483647 - 1}));

// Load on a path without a file gives every default listed below and reports nothing.
TEST(SettingsTest, MissingFileGivesEveryDefault) {
    test::TempDir dir;
    const Settings s = Settings::Load(dir.path() / "Setting.ini");
    EXPECT_EQ(s.childBkColor, (Rgb{255, 255, 255}));
    EXPECT_EQ(s.textDownColor, (Rgb{216, 34, 40}));
    EXPECT_EQ(s.lineColor, (Rgb{215, 215, 215}));
    EXPECT_EQ(s.staticTextNumberColor, (Rgb{142, 142, 142}));
    EXPECT_EQ(s.gridTitleTextColor, (Rgb{237, 112, 32}));
    EXPECT_EQ(s.gridTitleBkColor, (Rgb{221, 217, 196}));
    EXPECT_EQ(s.textUnlineColor, (Rgb{142, 142, 142}));
    EXPECT_EQ(s.textOnlineColor, (Rgb{0, 153, 0}));
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.gridTitleFontWeight, 700);
    EXPECT_EQ(s.buttonMenuFontHeight, 15);
    EXPECT_EQ(s.retransmissionMax, 3);
    EXPECT_EQ(s.retransmissionInterval, 2000);
    EXPECT_FALSE(s.loopback);
    EXPECT_FALSE(s.logHeartbeats);
    EXPECT_EQ(s.codePage, "");
    EXPECT_TRUE(s.ignored.empty());
}

TEST(SettingsTest, ReadsEveryKeyOfItsSection) {
    // The lambda lets the applied Settings be held as const.
    const Settings s = [] {
        Settings settings;
        // The names here are "[color]", "GRIDTEXTCOLOR" and "logheartbeats", spelled in other
        // cases than the keys expect, so a match shows that lookup ignores case.
        settings.Apply(
            ProfileFile::Parse("[color]\r\nGRIDTEXTCOLOR=1,2,3\r\nTextOnlineColor=4,5,6\r\n"
                               "[Font]\r\nFontName=Noto Sans CJK SC\r\nGridFontHeight=18\r\n"
                               "ButtonFontWeight=700\r\n"
                               "[Setting]\r\nretransmission_max=abc\r\nretransmission_interval=500\r\n"
                               "Loopback=1\r\nCodePage=GBK\r\nlogheartbeats=1\r\n"
                               // A key in the wrong section is not read.
                               "LineColor=9,9,9\r\n"));
        return settings;
    }();
    EXPECT_EQ(s.gridTextColor, (Rgb{1, 2, 3}));
    EXPECT_EQ(s.textOnlineColor, (Rgb{4, 5, 6}));
    // LineColor appears only under [Setting], so the colour keeps its default of 215,215,215.
    EXPECT_EQ(s.lineColor, (Rgb{215, 215, 215}));
    EXPECT_EQ(s.fontName, "Noto Sans CJK SC");
    EXPECT_EQ(s.gridFontHeight, 18);
    EXPECT_EQ(s.buttonFontWeight, 700);
    // "abc" has no leading digits, so LeadingInt yields 0.
    EXPECT_EQ(s.retransmissionMax, 0); // "abc": each request is sent once
    EXPECT_EQ(s.retransmissionInterval, 500);
    EXPECT_TRUE(s.loopback);
    EXPECT_EQ(s.codePage, "GBK");
    EXPECT_TRUE(s.logHeartbeats);
}

// Four values are unusable: -2 retransmissions becomes 0, an interval of 0 becomes 100, an unknown
// code page leaves codePage empty, and an empty FontName keeps Arial. ignored holds three entries
// afterwards.
TEST(SettingsTest, UnsafeValuesAreReplacedAndReported) {
    Settings s;
    s.Apply(ProfileFile::Parse("[Setting]\nretransmission_max=-2\nretransmission_interval=0\n"
                               "CodePage=NO-SUCH-CHARSET\n[Font]\nFontName=\n"));
    EXPECT_EQ(s.retransmissionMax, 0);
    EXPECT_EQ(s.retransmissionInterval, 100); // never a busy retransmission loop
    EXPECT_EQ(s.codePage, "");
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.ignored.size(), 3u);
}

// The cut matches GetString's default 128-character buffer: one position is lost, leaving 127.
TEST(SettingsTest, ValuesAreReadInto128CharacterBuffer) {
    // 127 characters are kept: a font name of 200 characters is cut.
    Settings s;
    s.Apply(ProfileFile::Parse("[Font]\nFontName=" + std::string(200, 'F') + "\n"));
    EXPECT_EQ(s.fontName, std::string(127, 'F'));
}

TEST(SettingsTest, ShippedFileListsEveryKeyWithItsDefault) {
    // CPE_SOURCE_DIR in the environment overrides the compile-time CPE_SOURCE_DIR_FALLBACK, so the
    // test can locate the source tree from a build elsewhere.
    const char* env = std::getenv("CPE_SOURCE_DIR");
    const std::filesystem::path source = env ? env : CPE_SOURCE_DIR_FALLBACK;
    const auto path = std::filesystem::path(source) / "resources" / "Setting.ini";
    const ProfileFile file = ProfileFile::Read(path);
    ASSERT_TRUE(file.exists());
    // Section and key pairs that must be present; HasKey checks only presence, not value.
    const char* keys[][2] = {
        {"Color", "ChildBkColor"},
        {"Font", "FontName"},
        {"Font", "ButtonMenuFontWeight"},
        {"Font", "ButtonMenuFontHeight"},
        {"Color", "ButtonMenuFontColor"},
        {"Font", "ButtonFontWeight"},
        {"Font", "ButtonFontHeight"},
        {"Color", "ButtonFontColor"},
        {"Font", "StaticFontWeight"},
        {"Font", "StaticFontHeight"},
        {"Color", "StaticFontTextColor"},
        {"Color", "StaticFontBkColor"},
        {"Color", "TextDownColor"},
        {"Color", "LineColor"},
        {"Color", "StaticTextNumberColor"},
        {"Font", "GridTitleFontWeight"},
        {"Font", "GridTitleFontHeight"},
        {"Font", "GridFontWeight"},
        {"Font", "GridFontHeight"},
        {"Color", "GridTextColor"},
        {"Color", "GridTitleTextColor"},
        {"Color", "GridTitleBkColor"},
        {"Color", "TextUnlineColor"},
        {"Color", "TextOnlineColor"},
        {"Color", "TextFailColor"},
        {"Setting", "retransmission_max"},
        {"Setting", "retransmission_interval"},
        {"Setting", "Loopback"},
        {"Setting", "LogHeartbeats"},
        {"Setting", "CodePage"},
    };
    for (const auto& key : keys) {
        // The streamed section/key names which pair is missing.
        EXPECT_TRUE(file.HasKey(key[0], key[1])) << key[0] << "/" << key[1];
    }
    // The shipped values are the defaults: reading the file changes nothing.
    Settings shipped;
    shipped.Apply(file);
    const Settings defaults;
    // Settings' operator== compares the whole object, so any shipped value that differs from its
    // default fails here.
    EXPECT_TRUE(shipped == defaults);
}

} // namespace
} // namespace cpe
