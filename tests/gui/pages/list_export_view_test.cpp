/*
 * Checks the Export button on each list page of a CChildDlg built from ConsolePages. The file
 * dialog is replaced by a saveFile callback that records its caption and filter and returns
 * `chosen`, where an empty string means cancel. Each page gets the search "dev1", and the written
 * CSV is read back line by line against the 52 matching devices. Another test points at a folder
 * that does not exist to get a warning, and the last one saves screenshots in English and Chinese.
 */
#include "core/CodePage.h"
#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "pages/console_pages.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/window/CChildDlg.h"
#include "unit/forms/status_fakes.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The "Export" button of every list page: the file dialog is asked for a name, the whole list
// with the page's search goes into the file, and the operator is told what was written.
namespace cpe {
namespace {

using namespace cpe::test;

// Unlike the other tests' looks, no language is loaded here. SetUp and the screenshot test load it
// themselves.
ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    return look;
}

// Splitting on '\n' keeps a trailing empty element when the file ends with a newline, which the
// line count relies on.
std::vector<QString> Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QString> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        lines.push_back(QString::fromUtf8(line));
    }
    return lines;
}

class ListExportViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the data so the Chinese text in device 12 comes out as UTF-8.
        SetConsoleCodePage("UTF-8");
        LoadLanguage(TestLook().appDir, kLcidEnglishUs);
        for (int i = 1; i <= 140; ++i) {
            ap_info_stu r = Device(i, 14);
            if (i == 12) {
                // A comma, double quotes and Chinese in one name exercise CSV quoting and
                // encoding.
                r.set_ap_name("dev12, \"north\" 北塔");
            }
            store.rows.push_back(r);
        }
        // Every open of the dialog is recorded, so a click that does not ask at all shows up as a
        // wrong count.
        services.saveFile = [this](QWidget*, const QString& caption, const QString& filter) {
            asked.push_back(caption + " | " + filter);
            return chosen;
        };
    }
    void TearDown() override { LoadLanguage(TestLook().appDir, kLcidEnglishUs); }

    FakeStore store;
    FakeLink link;
    FakeMessages messages;
    PageServices services{&link, &store, &messages, {}, {}, {}};
    QTemporaryDir dir;
    QString chosen;
    std::vector<QString> asked;
};

TEST_F(ListExportViewTest, EveryListPageExportsItsWholeSearchedList) {
    ASSERT_TRUE(dir.isValid());
    CChildDlg container(TestLook(), ConsolePages(TestLook(), services), nullptr);
    const int listPages[] = {kPageStatus, kPageManagement, kPageBridge,
                             kPageReboot, kPageRestore,    kPageUpgrade};
    for (int id : listPages) {
        QWidget* page = container.page(id);
        ASSERT_NE(page, nullptr) << id;
        auto* button = page->findChild<CTButtonPicture*>("exportButton");
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->accessibleName(), "Export") << id;
        // "dev1" matches dev1, dev10 to dev19 (10) and dev100 to dev140 (41): 52 devices in all.
        page->findChild<QLineEdit*>("searchEdit")->setText("dev1"); // dev1, dev10..19, dev100..140

        // An empty name stands for a cancelled dialog, so nothing may be written or told.
        chosen = "";
        asked.clear();
        messages.shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1u) << id;
        EXPECT_EQ(asked[0], "Export | CSV files (*.csv)");
        EXPECT_TRUE(messages.shown.empty()) << "a cancelled dialog writes and tells nothing";

        chosen = dir.filePath(QString("page%1.csv").arg(id));
        QTest::mouseClick(button, Qt::LeftButton);
        const std::vector<QString> lines = Lines(chosen);
        // One header line, 52 device lines, and an empty last element left by the final newline.
        ASSERT_EQ(lines.size(), 1u + 52u + 1u) << id << ": header, 52 devices, the last line end";
        EXPECT_TRUE(lines[0].startsWith("Serial,Location,")) << lines[0].toStdString();
        // The Operate column holds buttons, not data, so it must not reach the file.
        EXPECT_FALSE(lines[0].contains("Operate")) << id;
        EXPECT_TRUE(lines[1].startsWith("1,dev1,")) << lines[1].toStdString();
        // dev12 is the fourth match after dev1, dev10 and dev11. Its field is quoted, with each
        // inner quote doubled.
        EXPECT_TRUE(lines[4].startsWith("4,\"dev12, \"\"north\"\" 北塔\",")) << lines[4].toStdString();
        EXPECT_TRUE(lines[52].startsWith("52,dev140,")) << lines[52].toStdString();
        EXPECT_TRUE(lines[53].isEmpty());
        ASSERT_EQ(messages.shown.size(), 1u) << id;
        EXPECT_EQ(messages.last(), "52 devices exported to " + chosen.toStdString());
    }
}

TEST_F(ListExportViewTest, AFileThatCannotBeWrittenIsToldAsAWarning) {
    CChildDlg container(TestLook(), ConsolePages(TestLook(), services), nullptr);
    // The folder does not exist, so the file cannot be opened for writing.
    chosen = dir.filePath("no/such/folder/list.csv");
    QTest::mouseClick(container.page(kPageManagement)->findChild<CTButtonPicture*>("exportButton"),
                      Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_NE(messages.last().find("could not be written"), std::string::npos) << messages.last();
}

TEST_F(ListExportViewTest, Screenshots) {
    const QString shots = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        // Loaded before the container is built, so the pages render their texts in this language.
        LoadLanguage(TestLook().appDir, lcid);
        const QString suffix = lcid == kLcidEnglishUs ? "" : "_zh";
        CChildDlg container(TestLook(), ConsolePages(TestLook(), services), nullptr);
        for (const auto& [id, name] :
             {std::pair{kPageStatus, "status"}, std::pair{kPageManagement, "management"}}) {
            QWidget* page = container.page(id);
            // A fixed size keeps the screenshots comparable between the two languages.
            page->resize(915, 605);
            page->show();
            QTest::qWait(10);
            EXPECT_TRUE(page->grab().save(shots + "/export_button_" + name + suffix + ".png"));
        }
    }
}

} // namespace
} // namespace cpe
