/*
 * Checks the console page registry and two behaviours that cross from the container into a page.
 * The registry's entries are read for their ids, then a fresh set is handed to a CChildDlg
 * container, and each page is fetched back by id and cast to its concrete class. The bridge case
 * drives a page only through the container's OnPageChosen, so it covers the path from container to
 * page and not the page alone. The code-page case builds a real SQL store in a temporary directory
 * and switches the process-wide console code page to GBK, setting it back to UTF-8 at the end.
 */
#include "core/CodePage.h"
#include "engine/PageLinkAdapter.h"
#include "forms/common/page_ids.h"
#include "pages/bridge/CBridgeDlg.h"
#include "pages/common/DeviceListPanel.h"
#include "pages/config/CManagementDlg.h"
#include "pages/console_pages.h"
#include "pages/maintenance/CInstallHelpDlg.h"
#include "pages/maintenance/CRebootDlg.h"
#include "pages/maintenance/CRestoreDlg.h"
#include "pages/maintenance/CSystemToolDlg.h"
#include "pages/maintenance/CUpgradeDlg.h"
#include "pages/status/CStatusDlg.h"
#include "shell/widgets/CTMultiPages.h"
#include "store/CSqlManagement.h"
#include "unit/forms/status_fakes.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every list page on the shared pieces: the registry builds each page once, the bridge page lists
// its own columns from the store, and the list search works in a console code page other than
// UTF-8.
namespace cpe {
namespace {

using namespace cpe::test;

// Reads the display-role caption of a horizontal header section, so a column can be checked by its
// label.
QString HeaderText(QAbstractItemModel* model, int column) {
    return model->headerData(column, Qt::Horizontal).toString();
}

// Each test gets fresh fakes; the services aggregate takes link, store and messages in that order
// and leaves its last three members value-initialised.
class ConsolePagesTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    PageServices services{&link, &store, &messages, {}, {}, {}};
};

TEST_F(ConsolePagesTest, EveryPageHasOneEntryAndTheContainerGetsThemAll) {
    // The ids are sorted before the comparison, so the registry's order does not matter, while a
    // missing or repeated entry changes the vector and fails.
    std::vector<int> ids;
    for (const PageEntry& entry : ConsolePages(ShellLook{}, services)) {
        ids.push_back(entry.pageId);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{kPageStatus, kPageManagement, kPageBridge, kPageReboot, kPageUpgrade,
                                     kPageRestore, kPageInstallHelp, kPageSystemTool}));
    // ConsolePages is called again here, so the pages the container holds come from a different
    // call than the ids checked above.
    CChildDlg container(ShellLook{}, ConsolePages(ShellLook{}, services), nullptr);
    // qobject_cast yields null both when the container has nothing for the id and when the page
    // there is of another class.
    EXPECT_NE(qobject_cast<CStatusDlg*>(container.page(kPageStatus)), nullptr);
    EXPECT_NE(qobject_cast<CManagementDlg*>(container.page(kPageManagement)), nullptr);
    EXPECT_NE(qobject_cast<CRebootDlg*>(container.page(kPageReboot)), nullptr);
    EXPECT_NE(qobject_cast<CRestoreDlg*>(container.page(kPageRestore)), nullptr);
    EXPECT_NE(qobject_cast<CUpgradeDlg*>(container.page(kPageUpgrade)), nullptr);
    EXPECT_NE(qobject_cast<CSystemToolDlg*>(container.page(kPageSystemTool)), nullptr);
    EXPECT_NE(qobject_cast<CInstallHelpDlg*>(container.page(kPageInstallHelp)), nullptr);
    EXPECT_NE(qobject_cast<CBridgeDlg*>(container.page(kPageBridge)), nullptr);
}

TEST_F(ConsolePagesTest, BridgePageListsItsOwnColumnsAndFollowsItsPager) {
    // Forty stored devices with a page size of 30 give two pages: page 1 holds devices 1 to 30 and
    // page 2 holds devices 31 to 40.
    for (int i = 1; i <= 40; ++i) {
        store.rows.push_back(Device(i));
    }
    link.searched.push_back(Device(99));
    // columns is the expected column count, last is the caption of the final column, and
    // searchedRows says whether the link's search results follow the stored rows.
    struct Case {
        int pageId;
        int columns;
        const char* last;
        bool searchedRows;
    } cases[] = {
        {kPageBridge, 11, "Operate", false},
    };
    CChildDlg container(ShellLook{}, ConsolePages(ShellLook{}, services), nullptr);
    for (const Case& c : cases) {
        auto* page = qobject_cast<CBridgeDlg*>(container.page(c.pageId));
        ASSERT_NE(page, nullptr);
        QAbstractItemModel* model = page->panel()->grid()->model();
        EXPECT_EQ(model->columnCount(), c.columns) << c.pageId;
        // The last column index is columns minus 1, so for 11 columns, section 10 must read
        // "Operate".
        EXPECT_EQ(HeaderText(model, c.columns - 1), c.last) << c.pageId;

        // The page-number bar's choice reaches this page through the container.
        container.OnPageChosen(c.pageId, 2);
        EXPECT_EQ(page->form().list().currentPage(), 2) << c.pageId;
        // Page 2 holds the 10 devices 31 to 40; Device(99) from the link would add one more row
        // only when searchedRows is set.
        EXPECT_EQ(model->rowCount(), 10 + (c.searchedRows ? 1 : 0)) << c.pageId;
        EXPECT_EQ(page->panel()->pager()->pageCount(), 2) << c.pageId;
        // The IP column is looked up by field rather than by a fixed index, so the check still
        // holds if the columns are reordered.
        const int ipColumn = ColumnOf(page->form().list().columns(), DeviceField::Ip);
        EXPECT_EQ(model->index(0, ipColumn).data().toString().toStdString(), Device(31).ip()) << c.pageId;
    }
}

// The operator types UTF-8; with a GBK console code page the records hold GBK bytes, the store
// UTF-8 and the link's records GBK: the list must find the name in both and show it as typed.
TEST(ListSearchCodePage, ChineseNameIsFoundWithAGbkConsoleCodePage) {
    // The code page is process-wide state, which is why it is set back to UTF-8 at the end.
    SetConsoleCodePage("GBK");
    const std::string name = "\xe5\x8c\x97\xe5\xa1\x94\xe4\xb8\x80\xe5\x8f\xb7"; // 北塔一号
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        CSqlManagement store(home.path().toStdString());
        ASSERT_TRUE(store.IsOpen());
        for (int i = 1; i <= 3; ++i) {
            ap_info_stu record = Device(i);
            // Only record 2 carries the name, converted to console bytes; the assertion makes sure
            // the conversion changed the bytes, or the test would pass without exercising any
            // conversion.
            if (i == 2) {
                record.set_ap_name(ConsoleCodePage().FromUtf8(name));
                ASSERT_NE(record.ap_name(), name) << "the GBK bytes differ from the UTF-8 ones";
            }
            ASSERT_TRUE(store.SaveApInfo(record));
        }
        // The adapter puts the real SQL store behind the page's store interface, so the list reads
        // what SaveApInfo wrote rather than FakeStore rows.
        PageStoreAdapter storeAdapter(store);
        FakeLink link;
        FakeMessages messages;
        CStatusDlg page(ShellLook{}, PageServices{&link, &storeAdapter, &messages, {}, {}, {}}, nullptr);
        page.RefreshList();
        // All three saved records show, and none come from the link because this FakeLink has no
        // searched rows.
        ASSERT_EQ(page.model()->rowCount(), 3);

        page.searchEdit()->setText(QString::fromStdString(name).left(2)); // 北塔
        ASSERT_EQ(page.model()->rowCount(), 1);
        const int nameColumn = ColumnOf(page.form().list().columns(), DeviceField::Name);
        // The name is shown in UTF-8, just as it was typed, although the database holds the GBK
        // bytes.
        EXPECT_EQ(page.model()->index(0, nameColumn).data().toString().toStdString(), name);
        // Each of the two typed characters takes three UTF-8 bytes, so substr(0, 6) is exactly the
        // typed prefix, and the link must receive it converted to GBK.
        EXPECT_EQ(link.lastSearchedFilter, ConsoleCodePage().FromUtf8(name.substr(0, 6)));
    }
    SetConsoleCodePage("UTF-8");
}

} // namespace
} // namespace cpe
