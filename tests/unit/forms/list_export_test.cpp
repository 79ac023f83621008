#include "core/CodePage.h"
#include "forms/common/list_export.h"
#include "lang/language.h"
#include "unit/forms/status_fakes.h"
#include "unit/lang/temp_dir.h"

#include <gtest/gtest.h>

// A list page's export: the whole list the operator is looking at (every page, the search
// applied), the columns the grid shows with their titles in the operator's language, and cells
// a spreadsheet reads back as they were.
namespace cpe {
namespace {

using namespace cpe::test;

// A page with every kind of column: only the ones with text reach the file.
const std::vector<ListColumn>& ExportColumns() {
    static const std::vector<ListColumn> columns = {
        SpecialColumn("", 20, CellKind::Check),
        SpecialColumn("Serial", 40, CellKind::Serial),
        TextColumn("Location", 90, DeviceField::Name, kByName),
        TextColumn("MAC", 112, DeviceField::Mac, kByMac),
        SpecialColumn("Operate", 70, CellKind::Picture),
    };
    return columns;
}

ap_info_stu Named(int n, const std::string& name) {
    ap_info_stu r = Device(n);
    r.set_ap_name(name);
    return r;
}

class ListExportTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    DeviceListForm list{store, link, ExportColumns()};

    void SetUp() override { SetConsoleCodePage("UTF-8"); }
};

TEST_F(ListExportTest, CellsASpreadsheetMisreadsAreQuotedAndTheRestIsAsShown) {
    store.rows = {Named(1, "roof, north"), Named(2, "say \"hi\""), Named(3, "two\nlines"), Named(4, "北京站"),
                  Named(5, "plain")};
    list.RefreshPage(1);
    // Written by hand from the CSV rules: commas, quotes and line feeds inside quotes, quotes
    // doubled, UTF-8 as it is, one line feed per row.
    EXPECT_EQ(ListCsv(list), "Serial,Location,MAC\n"
                             "1,\"roof, north\",00:11:22:33:00:01\n"
                             "2,\"say \"\"hi\"\"\",00:11:22:33:00:02\n"
                             "3,\"two\nlines\",00:11:22:33:00:03\n"
                             "4,北京站,00:11:22:33:00:04\n"
                             "5,plain,00:11:22:33:00:05\n");
}

TEST_F(ListExportTest, EveryPageOfTheSearchedListNotOnlyTheShownOne) {
    for (int i = 1; i <= 250; ++i) {
        store.rows.push_back(Device(i));
    }
    link.searched = {Named(900, "dev1-unreported")};
    list.OnSearchTextChanged("dev1"); // dev1, dev10..19, dev100..199: more than one page of any size
    list.RefreshPage(2);
    ASSERT_EQ(list.rows().size(), 30u);
    const std::vector<DeviceRow> whole = list.WholeList();
    ASSERT_EQ(whole.size(), 112u);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(whole[i].record.ap_name().rfind("dev1", 0), 0u) << whole[i].record.ap_name();
        EXPECT_EQ(whole[i].cells[1], std::to_string(i + 1)) << "numbered across the pages";
    }
    EXPECT_EQ(whole.back().record.ap_name(), "dev1-unreported") << "discovered devices close the list";
    EXPECT_EQ(link.lastSearchedFilter, "dev1");
    // The store was read with the page's search, several pages of it.
    EXPECT_EQ(store.queries.back().search, "dev1");
    EXPECT_GE(store.queries.back().page, 2);
    // The shown page is left as it was.
    EXPECT_EQ(list.currentPage(), 2);
    EXPECT_EQ(list.rows().size(), 30u);
}

TEST_F(ListExportTest, TheHeaderIsInTheOperatorsLanguage) {
    TempDir app;
    app.Write("Languages/Language.ini", "[LCID]\n2052=Test\n");
    app.Write("Languages/Test.lng", "[ProgramOutStr]\nSerial=序号\nLocation=位置\n");
    ASSERT_TRUE(LoadLanguage(app.path(), kLcidChineseSimplified).packLoaded);
    store.rows = {Device(1)};
    list.RefreshPage(1);
    const std::string csv = ListCsv(list);
    LoadLanguage(app.path() / "none", kLcidEnglishUs);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "序号,位置,MAC");
}

TEST_F(ListExportTest, TheFileHoldsTheListAndAFileThatCannotBeWrittenIsTold) {
    TempDir dir;
    store.rows = {Named(1, "a"), Named(2, "b")};
    list.RefreshPage(1);
    const std::string path = (dir.path() / "fleet.csv").string();
    dir.Write("fleet.csv", "old contents that are longer than the list\n");
    const ExportOutcome written = ExportList(list, path);
    EXPECT_TRUE(written.written);
    EXPECT_EQ(written.devices, 2);
    EXPECT_EQ(dir.Read("fleet.csv"), ListCsv(list)) << "replaced, nothing of the old file left";
    EXPECT_NE(written.message.find(path), std::string::npos) << written.message;

    const std::string nowhere = (dir.path() / "missing" / "fleet.csv").string();
    const ExportOutcome failed = ExportList(list, nowhere);
    EXPECT_FALSE(failed.written);
    EXPECT_NE(failed.message.find(nowhere), std::string::npos) << failed.message;
    EXPECT_NE(failed.message.find("No such file"), std::string::npos) << failed.message;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

} // namespace
} // namespace cpe
