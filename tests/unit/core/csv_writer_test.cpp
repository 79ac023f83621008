/*
 * Checks the CSV helpers: CsvField quotes a field only when it holds a comma, a double quote, a
 * line feed or a carriage return, and doubles each inner quote; CsvRow joins fields with commas;
 * WriteCsvRow writes a row followed by a line feed to a stream.
 */
#include "core/csv_writer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cpe {
namespace {

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
    struct Case {
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"\xE6\xB5\x8B\xE8\xAF\x95", "\xE6\xB5\x8B\xE8\xAF\x95"}, // UTF-8 passes unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    }
}

TEST(CsvWriter, RowsJoinFieldsAndEndWithLineFeed) {
    const std::vector<std::string> fields = {"mac", "", "a,b", "\""};
    // The lone quote field becomes four quotes: an opening quote, the inner quote doubled, and a
    // closing quote.
    EXPECT_EQ(CsvRow(fields), "mac,,\"a,b\",\"\"\"\"");
    std::ostringstream out;
    WriteCsvRow(out, fields);
    // An empty field list writes only the line feed, which gives the second newline in the
    // expected text.
    WriteCsvRow(out, std::vector<std::string>{});
    EXPECT_EQ(out.str(), "mac,,\"a,b\",\"\"\"\"\n\n");
}

// One empty field is still a row: it is quoted so the line is not empty.
TEST(CsvWriter, ALoneEmptyFieldIsQuoted) {
    EXPECT_EQ(CsvRow(std::vector<std::string>{""}), "\"\"");
    EXPECT_EQ(CsvRow(std::vector<std::string>{"", ""}), ",");
}

} // namespace
} // namespace cpe
