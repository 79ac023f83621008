#include "cli/device_output.h"
#include "cli/display_width.h"
#include "store/device_text.h"

#include <gtest/gtest.h>
#include <sstream>

namespace cpe::cli {
namespace {

TEST(DisplayWidthTest, CountsTerminalColumns) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"cpe-12", 6},
        {"\xe5\x8c\x97\xe4\xba\xac", 4}, // two CJK ideographs
        {"\xe7\xab\x99 A", 4},           // wide, blank, narrow
        {"\xc3\x89t\xc3\xa9", 3},        // precomposed accents are narrow
        {"e\xcc\x81", 1},                // combining acute accent takes no column
        {"\xef\xbc\xa1\xef\xbc\xa2", 4}, // full-width Latin letters
        {"\xff\xfe"
         "ab",
         4}, // bytes that are no UTF-8 show one column each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
        EXPECT_EQ(DisplayWidth(PadToWidth(c.text, 8)), std::max<std::size_t>(8, c.width)) << c.text;
    }
    EXPECT_EQ(PadToWidth("abcdef", 3), "abcdef");
}

ListedDevice Device(int n, const std::string& name, const std::string& ssid) {
    ListedDevice d;
    d.record.set_mac("02:00:00:00:00:0" + std::to_string(n));
    d.record.set_ip("10.0.0." + std::to_string(n));
    d.record.set_ap_name(name);
    d.record.set_ssid(ssid);
    d.record.set_channel(static_cast<std::uint8_t>(36 + n));
    d.record.set_ap_status(1);
    return d;
}

// The display column at which `cell` starts in `line`.
std::size_t ColumnOf(const std::string& line, const std::string& cell) {
    std::size_t at = line.find(cell);
    EXPECT_NE(at, std::string::npos) << cell << " in " << line;
    return at == std::string::npos ? 0 : DisplayWidth(line.substr(0, at));
}

// Chinese, accented and plain names in one table: every cell after them starts in the
// header's column.
TEST(DeviceTableTest, ColumnsStayAlignedAfterWideNames) {
    std::vector<ListedDevice> devices = {
        Device(1, "\xe5\x8c\x97\xe4\xba\xac\xe7\xab\x99", "\xe7\xbd\x91\xe7\xbb\x9c-1"),
        Device(2, "plain-name", "net"),
        Device(3, "\xc3\x89t\xc3\xa9 e\xcc\x81", "\xef\xbc\xa1\xef\xbc\xa2"),
    };
    std::ostringstream out;
    WriteDevices(out, devices, OutputFormat::Table);
    std::istringstream lines(out.str());
    std::string header;
    std::getline(lines, header);
    std::size_t modelColumn = ColumnOf(header, "Model");
    std::size_t channelColumn = ColumnOf(header, "Channel");
    for (const ListedDevice& d : devices) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::string name = d.record.ap_name();
        std::size_t nameEnd = line.find(name) + name.size();
        std::size_t model = DisplayWidth(line.substr(0, line.find_first_not_of(' ', nameEnd)));
        EXPECT_EQ(model, modelColumn) << line;
        EXPECT_EQ(ColumnOf(line, " " + std::to_string(d.record.channel()) + " ") + 1, channelColumn) << line;
    }
}

// The channel reads as in the window's lists ("Auto" for 0) in the table; JSON keeps the number
// for scripts beside the same text.
TEST(DeviceTableTest, ChannelShowsTheWindowsText) {
    std::vector<ListedDevice> devices = {Device(1, "auto-one", "net"), Device(2, "fixed-one", "net")};
    devices[0].record.set_channel(0);
    std::ostringstream table;
    WriteDevices(table, devices, OutputFormat::Table);
    std::istringstream lines(table.str());
    std::string header, autoLine, fixedLine;
    std::getline(lines, header);
    std::getline(lines, autoLine);
    std::getline(lines, fixedLine);
    const std::size_t channelColumn = ColumnOf(header, "Channel");
    EXPECT_EQ(ColumnOf(autoLine, " " + DeviceText(devices[0].record, DeviceField::Channel) + " ") + 1,
              channelColumn)
        << autoLine;
    EXPECT_EQ(DeviceText(devices[0].record, DeviceField::Channel), "Auto");
    EXPECT_EQ(ColumnOf(fixedLine, " 38 ") + 1, channelColumn) << fixedLine;

    const nlohmann::ordered_json j = DeviceJson(devices[0]);
    EXPECT_EQ(j["channel"], 0);
    EXPECT_EQ(j["channel_str"], "Auto");
}

} // namespace
} // namespace cpe::cli
