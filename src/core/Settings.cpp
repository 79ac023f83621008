/*
 * Turns Setting.ini profiles into a Settings value: Load applies one file over the member
 * defaults, and LoadLayered applies a second file over the result of the first. Apply walks two
 * tables of member pointers, one for the [Color] keys and one for the integer keys of [Font] and
 * [Setting]. It then handles the font name, the two retransmission bounds, two flags and the code
 * page one by one. Every unreadable file, every line that is no setting and every rejected or
 * corrected value adds one line to the ignored list, which keeps growing across both layered
 * files.
 */
#include "core/Settings.h"

#include "core/CodePage.h"
#include "core/ProfileFile.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace cpe {
namespace {

constexpr std::string_view kColor = "Color";
constexpr std::string_view kFont = "Font";
constexpr std::string_view kSetting = "Setting";

// The retransmission pass runs on a timer of this interval; below this floor a bad value would
// turn it into a busy loop.
constexpr int kMinRetransmissionInterval = 100;

// Strips spaces and tabs from both ends; an empty or all-blank text gives an empty view. For
// example, " 12\t" has its first non-blank at 1 and its last at 3, so the length is 3 - 1 + 1 = 3
// and the result is "12".
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Pairs one [Color] key with the Rgb member it fills, so one loop in Apply reads every colour.
struct ColourKey {
    std::string_view key;
    Rgb Settings::*member;
};

// Integers come from two sections, so each entry carries its own section.
struct IntKey {
    std::string_view section;
    std::string_view key;
    int Settings::*member;
};

constexpr ColourKey kColourKeys[] = {
    {"ChildBkColor", &Settings::childBkColor},
    {"ButtonMenuFontColor", &Settings::buttonMenuFontColor},
    {"ButtonFontColor", &Settings::buttonFontColor},
    {"StaticFontTextColor", &Settings::staticFontTextColor},
    {"StaticFontBkColor", &Settings::staticFontBkColor},
    {"TextDownColor", &Settings::textDownColor},
    {"LineColor", &Settings::lineColor},
    {"StaticTextNumberColor", &Settings::staticTextNumberColor},
    {"GridTextColor", &Settings::gridTextColor},
    {"GridTitleTextColor", &Settings::gridTitleTextColor},
    {"GridTitleBkColor", &Settings::gridTitleBkColor},
    {"TextUnlineColor", &Settings::textUnlineColor},
    {"TextOnlineColor", &Settings::textOnlineColor},
    {"TextFailColor", &Settings::textFailColor},
};

// These values are stored as LeadingInt reads them; Apply bounds the two retransmission members
// only after this whole table has been applied.
constexpr IntKey kIntKeys[] = {
    {kFont, "ButtonMenuFontWeight", &Settings::buttonMenuFontWeight},
    {kFont, "ButtonMenuFontHeight", &Settings::buttonMenuFontHeight},
    {kFont, "ButtonFontWeight", &Settings::buttonFontWeight},
    {kFont, "ButtonFontHeight", &Settings::buttonFontHeight},
    {kFont, "StaticFontWeight", &Settings::staticFontWeight},
    {kFont, "StaticFontHeight", &Settings::staticFontHeight},
    {kFont, "GridTitleFontWeight", &Settings::gridTitleFontWeight},
    {kFont, "GridTitleFontHeight", &Settings::gridTitleFontHeight},
    {kFont, "GridFontWeight", &Settings::gridFontWeight},
    {kFont, "GridFontHeight", &Settings::gridFontHeight},
    {kSetting, "retransmission_max", &Settings::retransmissionMax},
    {kSetting, "retransmission_interval", &Settings::retransmissionInterval},
};

// Builds one ignored line, for example "Setting.ini [Color] LineColor=1,2: not three numbers of 0
// to 255, ignored".
std::string Describe(std::string_view section, std::string_view key, std::string_view value,
                     std::string_view why) {
    return "Setting.ini [" + std::string(section) + "] " + std::string(key) + "=" + std::string(value) +
           ": " + std::string(why);
}

// Reads one settings file; what keeps it from being read, or lines that are no setting at all,
// join the ignored lines (the keys that could be read still apply).
ProfileFile ReadChecked(const std::filesystem::path& path, std::vector<std::string>& ignored) {
    std::string problem;
    ProfileFile profile = ProfileFile::Read(path, &problem);
    // A non-empty problem marks a failed read, but the profile is still returned and applied, so
    // whatever keys it does hold still count.
    if (!problem.empty()) {
        ignored.push_back(path.string() + " cannot be read (" + problem + "); its values do not apply");
    }
    // Bad lines are reported as one summary line per file: their count and the number of the first
    // one.
    if (const std::vector<int> unparsed = profile.UnparsedLines(); !unparsed.empty()) {
        ignored.push_back(
            path.string() + ": " + std::to_string(unparsed.size()) +
            " lines are neither a section, a key nor a comment and are ignored (the first is line " +
            std::to_string(unparsed.front()) + ")");
    }
    return profile;
}

} // namespace

// Splits on commas, trims each part and requires the whole part to be a plain decimal number no
// greater than 255. A sign, a trailing character, an empty part or a fourth part fails. The output
// is written only on success, so a rejected text leaves the caller's colour as it was. For
// example, " 216, 34 ,40" gives {216,34,40}, while "1,2" fails the final count check.
bool ParseColour(std::string_view text, Rgb& colour) {
    std::uint8_t parts[3] = {};
    std::size_t count = 0;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view part = TrimBlanks(text.substr(0, comma));
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Testing count == 3 before storing a fourth part keeps the writes inside parts[0..2].
        if (count == 3 || part.empty() || ec != std::errc() || end != part.data() + part.size() ||
            value > 255) {
            return false;
        }
        parts[count++] = static_cast<std::uint8_t>(value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (count != 3) {
        return false;
    }
    colour = Rgb{parts[0], parts[1], parts[2]};
    return true;
}

// Skips leading blanks, takes at most one sign, then adds up digits until the first non-digit. The
// sum is capped at INT_MAX + 1, so the long long never overflows and "-2147483648" lands exactly
// on INT_MIN; the clamp then maps a positive overflow to INT_MAX. For example, "  -12abc" gives
// -12, "abc" or "-" gives 0, and "99999999999" gives INT_MAX.
int LeadingInt(std::string_view text) {
    // When the text is all blanks, find returns npos, and min turns that into the whole length,
    // leaving the text empty.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = std::min<long long>(value * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

Settings Settings::Load(const std::filesystem::path& iniPath) {
    Settings settings;
    settings.Apply(ReadChecked(iniPath, settings.ignored));
    return settings;
}

Settings Settings::LoadLayered(const std::filesystem::path& defaultsIni, const std::filesystem::path& userIni,
                               bool* userApplied) {
    // The defaults file is applied first, so any key the user file holds overwrites it. Messages
    // from both files go into the same ignored list.
    Settings settings = Load(defaultsIni);
    const ProfileFile user = ReadChecked(userIni, settings.ignored);
    if (user.exists()) {
        settings.Apply(user);
    }
    if (userApplied) {
        *userApplied = user.exists();
    }
    return settings;
}

// Only keys that are present change members, so a second Apply layers over the first. The bounds
// checks further down run on the current member values after every call.
void Settings::Apply(const ProfileFile& profile) {
    for (const ColourKey& entry : kColourKeys) {
        if (!profile.HasKey(kColor, entry.key)) {
            continue;
        }
        const std::string value = profile.GetString(kColor, entry.key);
        // On failure the member keeps its earlier value, either the default or the value from a
        // lower layer.
        if (!ParseColour(value, this->*entry.member)) {
            ignored.push_back(Describe(kColor, entry.key, value, "not three numbers of 0 to 255, ignored"));
        }
    }
    // An empty face would name no font at all; the default face stays then.
    if (std::string face = profile.GetString(kFont, "FontName"); !face.empty()) {
        fontName = std::move(face);
    }
    for (const IntKey& entry : kIntKeys) {
        if (profile.HasKey(entry.section, entry.key)) {
            // No message is logged here: "12px" gives 12 and text with no number gives 0, and 0 is
            // then caught by the interval floor below.
            this->*entry.member = LeadingInt(profile.GetString(entry.section, entry.key));
        }
    }
    // For example, a value of -1 becomes 0 and is logged.
    if (retransmissionMax < 0) {
        ignored.push_back(
            Describe(kSetting, "retransmission_max", std::to_string(retransmissionMax), "negative, 0 used"));
        retransmissionMax = 0;
    }
    // For example, 50, or an unreadable value that read as 0, becomes 100 and is logged.
    if (retransmissionInterval < kMinRetransmissionInterval) {
        ignored.push_back(Describe(kSetting, "retransmission_interval",
                                   std::to_string(retransmissionInterval), "below 100 ms, 100 used"));
        retransmissionInterval = kMinRetransmissionInterval;
    }
    if (profile.HasKey(kSetting, "Loopback")) {
        // Any non-zero leading number means true; a word such as "yes" reads as 0 and so means
        // false.
        loopback = LeadingInt(profile.GetString(kSetting, "Loopback")) != 0;
    }
    if (profile.HasKey(kSetting, "LogHeartbeats")) {
        logHeartbeats = LeadingInt(profile.GetString(kSetting, "LogHeartbeats")) != 0;
    }
    if (profile.HasKey(kSetting, "CodePage")) {
        const std::string value = profile.GetString(kSetting, "CodePage");
        // An empty value is accepted and resets the code page to the locale's charset; an unknown
        // name leaves the previous code page in place.
        if (value.empty() || CodePage::IsKnown(value)) {
            codePage = value;
        } else {
            ignored.push_back(
                Describe(kSetting, "CodePage", value, "unknown character set, locale charset used"));
        }
    }
}

} // namespace cpe
