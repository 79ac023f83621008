/*
 * Tests the text exposition helpers: AppendLabelValue's escaping and its handling of byte runs
 * that are not valid UTF-8, and the HELP, TYPE and sample lines that ExpositionWriter writes under
 * a fixed name prefix.
 */
#include "agent/exposition.h"

#include <gtest/gtest.h>

namespace cpe::agent {
namespace {

// AppendLabelValue appends to a caller's string, so each case gets a fresh one and compares only
// what that value added.
std::string Escaped(std::string_view value) {
    std::string out;
    AppendLabelValue(out, value);
    return out;
}

// Quote, backslash and line feed gain a backslash, and valid multibyte sequences pass through
// untouched. Each byte of a cut, overlong, surrogate or out-of-range sequence becomes its own
// mark. A NUL survives because both views carry an explicit length of 5.
TEST(Exposition, LabelValuesAreEscapedAndAlwaysValidUtf8) {
    struct Case {
        std::string_view value;
        std::string_view text;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines", "two\\nlines"},
        {"\\n", "\\\\n"},                                         // a backslash and an n, not a line feed
        {"\xe5\xa1\x94\xe6\x9e\xb6", "\xe5\xa1\x94\xe6\x9e\xb6"}, // Chinese kept
        {"\xf0\x9f\x93\xa1", "\xf0\x9f\x93\xa1"},                 // four bytes kept
        {"cut\xe5\xa1", "cut\xef\xbf\xbd\xef\xbf\xbd"},           // a cut character: one mark a byte
        {"\xff", "\xef\xbf\xbd"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                                 // overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                 // a surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // past U+10FFFF
        {std::string_view("nul\0x", 5), std::string_view("nul\0x", 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escaped(c.value), c.text) << c.value;
    }
}

TEST(Exposition, FamiliesAndSamplesFollowTheTextFormat) {
    std::string out;
    ExpositionWriter w(out, "korva_cpe_");
    // In help text the backslash is doubled and the line feed becomes \n, as the expected first
    // line shows.
    w.Family("up", MetricType::Gauge, "help with \\ and\nline");
    // Labels are written in the given order, comma-joined inside braces, and the inner quotes are
    // escaped.
    w.Sample("up", {{"mac", "00:11:22:33:44:55"}, {"name", "say \"hi\""}}, std::uint64_t{1});
    w.Family("requests_sent_total", MetricType::Counter, "sent");
    // The largest 64-bit value must print in full, which shows the unsigned overload is not routed
    // through a double.
    w.Sample("requests_sent_total", {}, std::uint64_t{18446744073709551615u});
    // A sample with no Family call gets no HELP or TYPE lines, and the double keeps its fraction:
    // 1700000000.25.
    w.Sample("start", {}, 1700000000.25);
    EXPECT_EQ(out, "# HELP korva_cpe_up help with \\\\ and\\nline\n"
                   "# TYPE korva_cpe_up gauge\n"
                   "korva_cpe_up{mac=\"00:11:22:33:44:55\",name=\"say \\\"hi\\\"\"} 1\n"
                   "# HELP korva_cpe_requests_sent_total sent\n"
                   "# TYPE korva_cpe_requests_sent_total counter\n"
                   "korva_cpe_requests_sent_total 18446744073709551615\n"
                   "korva_cpe_start 1700000000.25\n");
}

} // namespace
} // namespace cpe::agent
