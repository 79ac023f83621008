#include "core/ProfileFile.h"
#include "forms/common/IDeviceLink.h"
#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "page_screenshots.h"
#include "pages/console_pages.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/widgets/CTStatic.h"
#include "shell/window/CApplicationDlg.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/CMenuDlg.h"
#include "shell/window/CWaitDlg.h"
#include "shell/window/IPage.h"
#include "shell/window/translate_window.h"
#include "unit/forms/status_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace cpe {
namespace {

// Same look as in the polish tests: the application folder comes from CPE_BIN_DIR or the build
// default, and the version label is fixed.
ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.versionLabel = "V1.0.0.0";
    return look;
}

// A page that only counts what the container asks of it.
class FakePage : public CTDialog, public IPage {
public:
    // Qt::Widget makes the page a child inside the container instead of a window of its own.
    explicit FakePage(QWidget* parent) : CTDialog(parent, Qt::Widget) {}
    void ShowPage(int page) override { shown.push_back(page); }
    void RefreshList() override { ++refreshes; }
    std::vector<int> shown;
    int refreshes = 0;
};

// The console's page table with every page built as a FakePage, recorded by its identifier.
PageTable FakePages(std::map<int, FakePage*>& pages) {
    // Empty services are enough here, because every factory that would use them is replaced below.
    PageTable table = ConsolePages(TestLook(), PageServices{});
    for (PageEntry& entry : table) {
        // The map is captured by reference and filled as the container builds its pages, so the
        // map must outlive the container's construction. The identifier is captured by value for
        // each entry.
        entry.make = [&pages, id = entry.pageId](CChildDlg* parent) {
            // The page is parented to the container, which deletes it; the map holds only
            // pointers.
            auto* p = new FakePage(parent);
            pages[id] = p;
            return p;
        };
    }
    return table;
}

class ContainerTest : public ::testing::Test {
protected:
    // pages is declared before container, so the map exists before the container's constructor
    // runs the factories that write into it.
    ContainerTest() : container(TestLook(), FakePages(pages), nullptr) {}
    // Adds up the refreshes of every page, so a refresh that reaches the wrong page still shows up
    // in the total.
    int TotalRefreshes() const {
        int n = 0;
        for (const auto& [id, p] : pages) {
            n += p->refreshes;
        }
        return n;
    }
    std::map<int, FakePage*> pages;
    CChildDlg container;
};

TEST_F(ContainerTest, PageNumbersGoToTheirPageAndSystemToolIsIgnored) {
    // The console's table has eight pages, and the container built each one at construction.
    ASSERT_EQ(pages.size(), 8u);
    // A page number goes to the chosen page's ShowPage; for the system tool and the install help
    // the test expects no call at all.
    container.OnPageChosen(kPageManagement, 3);
    container.OnPageChosen(kPageSystemTool, 2);
    container.OnPageChosen(kPageInstallHelp, 2);
    EXPECT_EQ(pages[kPageManagement]->shown, std::vector<int>{3});
    EXPECT_TRUE(pages[kPageSystemTool]->shown.empty());
    EXPECT_TRUE(pages[kPageInstallHelp]->shown.empty());
    // Choosing numbers on other pages must not reach the status page.
    EXPECT_TRUE(pages[kPageStatus]->shown.empty());
}

TEST_F(ContainerTest, ThirtySecondRefreshSkipsOperationPagesAndPagesWithRefreshOff) {
    EXPECT_EQ(container.currentPage(), kPageStatus);
    // The container refreshes every 30000 ms.
    EXPECT_EQ(container.autoRefreshTimer().interval(), 30000);
    container.OnAutoRefreshTimer();
    EXPECT_EQ(pages[kPageStatus]->refreshes, 1);
    container.SetAutoRefresh(false);
    container.OnAutoRefreshTimer();
    // With auto refresh off, the timer reaches no page.
    EXPECT_EQ(pages[kPageStatus]->refreshes, 1);
    container.SetAutoRefresh(true);
    // These pages are shown in turn with auto refresh on, and the timer must refresh none of them,
    // so the total stays at the single status refresh.
    for (int id : {kPageReboot, kPageUpgrade, kPageRestore, kPageInstallHelp, kPageSystemTool}) {
        container.SwitchTo(id);
        container.OnAutoRefreshTimer();
    }
    EXPECT_EQ(TotalRefreshes(), 1);
    container.SwitchTo(kPageBridge);
    container.OnAutoRefreshTimer();
    // The bridge page is a list page and gets the timer's refresh.
    EXPECT_EQ(pages[kPageBridge]->refreshes, 1);
}

TEST_F(ContainerTest, SwitchShowsOnePageAndRefreshesListPagesOnly) {
    container.SwitchTo(kPageInstallHelp);
    // SwitchTo only starts the switch timer; the page's refresh waits for the timer.
    EXPECT_TRUE(container.switchTimer().isActive());
    container.OnSwitchTimer();
    EXPECT_FALSE(container.switchTimer().isActive());
    // The install help page is not a list page, so finishing the switch refreshes nothing.
    EXPECT_EQ(TotalRefreshes(), 0);
    int visible = 0;
    for (const auto& [id, p] : pages) {
        visible += p->isVisibleTo(&container) ? 1 : 0;
    }
    // Exactly one page may be visible inside the container after a switch.
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(pages[kPageInstallHelp]->isVisibleTo(&container));
}

TEST(MenuTest, ChoosingBridgeMarksOnlyItAndRefreshesTheBridgeListShortly) {
    std::map<int, FakePage*> pages;
    const ShellLook look = TestLook();
    const PageTable table = FakePages(pages);
    CMenuDlg menu(look, table, nullptr);
    // The menu marks its first button before any container is attached.
    EXPECT_TRUE(menu.button(0)->checkedFlag()); // "Status" marked at start, no container yet
    CChildDlg container(look, table, nullptr);
    menu.SetContainer(&container);
    // This uses up the start-up switch, so the only refresh the bridge page can get is the one
    // from the click below.
    container.OnSwitchTimer(); // the start-up refresh of the status page
    menu.show();
    QTest::mouseClick(menu.button(2), Qt::LeftButton);
    for (int i = 0; i < menu.buttonCount(); ++i) {
        EXPECT_EQ(menu.button(i)->checkedFlag(), i == 2) << i;
    }
    EXPECT_EQ(container.currentPage(), kPageBridge);
    // A click starts a single 100 ms timer, and the bridge list is refreshed only when it fires.
    EXPECT_EQ(container.switchTimer().interval(), 100);
    EXPECT_TRUE(container.switchTimer().isSingleShot());
    EXPECT_EQ(pages[kPageBridge]->refreshes, 0);
    // 250 ms leaves room for the real 100 ms timer to fire in the event loop.
    QTest::qWait(250); // the real 100 ms timer
    EXPECT_EQ(pages[kPageBridge]->refreshes, 1);
    EXPECT_EQ(menu.button(2)->text(), "Device bridge");
    EXPECT_EQ(menu.versionLabel()->text(), "V1.0.0.0");
    menu.EnableButtons(false);
    // EnableButtons(false) reaches the last of the eight buttons, index 7.
    EXPECT_FALSE(menu.button(7)->isEnabled());
}

// Each send is stamped with the tick number that the test's loop sets, so the test can see on
// which tick each call happened.
class RecordingLink : public IDeviceLink {
public:
    void SendUnmanage() override { calls.push_back("unmanage@" + std::to_string(tick)); }
    void SendDiscover() override { calls.push_back("discover@" + std::to_string(tick)); }
    std::vector<std::string> calls;
    int tick = 0;
};

TEST(WaitDlgTest, TickHandlerReleasesOnceThenRunsThePasses) {
    RecordingLink link;
    CWaitDlg wait(TestLook(), &link, 15, true, 3);
    // With 15 the bar's maximum is 30, one step for each 500 ms tick.
    EXPECT_EQ(wait.progressBar()->maximum(), 30);
    EXPECT_EQ(wait.timer().interval(), 500);
    // The loop runs until the schedule reports closed, and gives up after 40 ticks.
    for (link.tick = 1; link.tick <= 40 && !wait.schedule().closed(); ++link.tick) {
        wait.OnTick();
    }
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{"unmanage@17", "discover@17", "discover@23", "discover@29"}));
    EXPECT_EQ(wait.result(), QDialog::Accepted);
    // The bar ends full, at its maximum of 30.
    EXPECT_EQ(wait.progressBar()->value(), 30);
}

TEST(WaitDlgTest, CloseButtonSkipsTheRest) {
    RecordingLink link;
    CWaitDlg wait(TestLook(), &link, 15, true, 3);
    wait.show();
    for (int i = 0; i < 10; ++i) {
        wait.OnTick();
    }
    // The close button is clicked after 10 ticks, before any send is due.
    QTest::mouseClick(wait.closeButton(), Qt::LeftButton);
    for (int i = 0; i < 30; ++i) {
        wait.OnTick();
    }
    // Thirty more ticks after closing send nothing, so the remaining schedule is skipped.
    EXPECT_TRUE(link.calls.empty());
    // Closing early still ends the dialog as Accepted.
    EXPECT_EQ(wait.result(), QDialog::Accepted);
    EXPECT_FALSE(wait.isVisible());
}

TEST(TranslateWindowTest, TranslatesLabelsOnceAndLeavesUserDataAlone) {
    int lookups = 0;
    // Upper-casing makes translated texts easy to spot, and the counter shows whether a second
    // pass looked anything up.
    const Translator upper = [&lookups](const QString& t) {
        ++lookups;
        return t.toUpper();
    };
    QWidget window;
    window.setWindowTitle("Settings");
    auto* label = new QLabel("Name", &window);
    auto* edit = new QLineEdit("keep me", &window);
    auto* spin = new QSpinBox(&window);
    auto* dots = new QPushButton("...", &window);
    auto* button = new CTButtonPicture(&window);
    button->SetText("Search");
    auto* combo = new QComboBox(&window);
    combo->addItems({"Auto", "Manual"});
    combo->setCurrentIndex(1);
    auto* address = new QLabel("192.168.1.1", &window);
    // A label with the cpeKeepText property keeps its text.
    address->setProperty("cpeKeepText", true);

    TranslateWindow(&window, upper);
    EXPECT_EQ(window.windowTitle(), "SETTINGS");
    EXPECT_EQ(label->text(), "NAME");
    // User data stays as it is: the edit's text, the spin box's value and a button labelled with
    // dots only.
    EXPECT_EQ(edit->text(), "keep me");
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(dots->text(), "...");
    EXPECT_EQ(button->text(), "SEARCH");
    // The picture button's accessible name follows its translated text.
    EXPECT_EQ(button->accessibleName(), "SEARCH");
    EXPECT_EQ(combo->itemText(0), "AUTO");
    // Translating the combo's items keeps the chosen index.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(address->text(), "192.168.1.1");

    const int after = lookups;
    label->setText("Name");
    // The window is marked by the first pass, so the second pass makes no lookups and leaves the
    // English text that was set again.
    TranslateWindow(&window, upper); // the same window again: left alone
    EXPECT_EQ(lookups, after);
    EXPECT_EQ(label->text(), "Name");
}

TEST(TranslateWindowTest, EmptyTranslationKeepsTheEnglishText) {
    QWidget window;
    auto* label = new QLabel("Name", &window);
    // A translator that returns an empty string leaves the original text in place.
    TranslateWindow(&window, [](const QString&) { return QString(); });
    EXPECT_EQ(label->text(), "Name");
}

TEST(TranslateWindowTest, MenusKeepSeparatorsAndRecurse) {
    QMenu menu;
    menu.addAction("Product");
    menu.addSeparator();
    QMenu* sub = menu.addMenu("More");
    sub->addAction("Exit");
    TranslateMenu(&menu, [](const QString& t) { return "[" + t + "]"; });
    EXPECT_EQ(menu.actions()[0]->text(), "[Product]");
    // Separators stay at their place, and the submenu's title and its actions are translated
    // through the recursion.
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), "[More]");
    EXPECT_EQ(sub->actions()[0]->text(), "[Exit]");
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        for (int i = 1; i <= 12; ++i) {
            // Twelve devices whose other arguments vary with i, so the rows are not all alike.
            store.rows.push_back(test::Device(i, i % 2 ? 5 : 14, i % 3 + 1, i % 4 ? 1 : 0));
        }
    }
    // The console's pages over a fake link and store with a dozen devices.
    MainServices Services(bool tray) {
        MainServices s;
        s.pages = ConsolePages(TestLook(), PageServices{&link, &store, &messages, {}, {}, {}});
        s.trayAvailable = tray;
        // Addresses are recorded instead of opened, and reported as opened.
        s.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        return s;
    }
    std::vector<QUrl> opened;
    test::FakeLink link;
    test::FakeStore store;
    test::FakeMessages messages;
};

TEST_F(MainWindowTest, LayoutCaptionAndKeys) {
    CApplicationDlg main(TestLook(), Services(false));
    main.show();
    // The default size is 1056 x 691, with the menu and the container at fixed rectangles.
    EXPECT_EQ(main.size(), QSize(1056, 691));
    EXPECT_EQ(main.menu()->geometry(), QRect(0, 158, 137, 527));
    EXPECT_EQ(main.container()->geometry(), QRect(137, 86, 915, 605));
    EXPECT_EQ(main.closeButton()->toolTip(), "Close");
    EXPECT_EQ(main.minimiseButton()->accessibleName(), "Min");
    EXPECT_EQ(main.helpButton()->accessibleName(), "Info");
    EXPECT_TRUE(main.hasBackgroundPicture());
    QTest::keyClick(&main, Qt::Key_Escape);
    QTest::keyClick(&main, Qt::Key_Return);
    // Neither Escape nor Return closes the main window.
    EXPECT_TRUE(main.isVisible());
    QTest::mouseClick(main.closeButton(), Qt::LeftButton);
    // Only the close button ends the window, and it ends as Accepted.
    EXPECT_EQ(main.result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, MinimiseHidesOnlyWhenATrayCanBringItBack) {
    CApplicationDlg noTray(TestLook(), Services(false));
    noTray.show();
    noTray.OnMinimise();
    // Without a tray the window only minimises and stays visible, so it can still be found on the
    // taskbar.
    EXPECT_TRUE(noTray.isVisible());
    EXPECT_TRUE(noTray.isMinimized());

    CApplicationDlg withTray(TestLook(), Services(true));
    withTray.show();
    withTray.OnMinimise();
    // With a tray, minimising hides the window, and a double click on the tray icon brings it
    // back.
    EXPECT_FALSE(withTray.isVisible());
    withTray.OnTrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(withTray.isVisible());
    ASSERT_EQ(withTray.trayMenu()->actions().size(), 2);
    withTray.trayMenu()->actions()[1]->trigger(); // "Exit"
    EXPECT_EQ(withTray.result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, HelpMenuOpensThePackAddressesAsFiles) {
    const ShellLook look = TestLook();
    // The help addresses come from the language pack, so English is loaded before the window is
    // built.
    LoadLanguage(look.appDir, kLcidEnglishUs);
    CApplicationDlg main(look, Services(false));
    const QList<QAction*> items = main.helpMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1]->text(), "Support");
    items[1]->trigger();
    ASSERT_EQ(opened.size(), 1u);
    // The pack's value is a page under the application folder, opened as a local file.
    EXPECT_TRUE(opened[0].isLocalFile());
    // The address is Help/support.html under the application folder, and the file must exist
    // there.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/Help/support.html")) << opened[0].toString().toStdString();
    EXPECT_TRUE(QFile::exists(opened[0].toLocalFile()));
}

// The keyboard's orange frame shows on a menu button only once the keyboard is used, and then
// on the button of the page shown; the mouse takes it away again.
TEST_F(MainWindowTest, MenuFocusFrameFollowsTheKeyboardOnly) {
    CApplicationDlg main(TestLook(), Services(false));
    main.show();
    main.activateWindow();
    // Keyboard focus and Tab only reach the menu once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    CMenuDlg* menu = main.menu();
    auto framed = [menu] {
        std::vector<int> buttons;
        for (int i = 0; i < menu->buttonCount(); ++i) {
            if (menu->button(i)->showsFocusFrame()) {
                buttons.push_back(i);
            }
        }
        return buttons;
    };
    EXPECT_EQ(framed(), std::vector<int>{}) << "no frame at start";
    QTest::mouseClick(menu->button(3), Qt::LeftButton);
    EXPECT_TRUE(menu->button(3)->checkedFlag());
    // A mouse click marks the page's button but shows no frame.
    EXPECT_EQ(framed(), std::vector<int>{});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab moves focus to the next button, and its frame appears once the keyboard is used.
    EXPECT_EQ(framed(), std::vector<int>{4});
    QTest::keyClick(menu->button(4), Qt::Key_Space);
    EXPECT_TRUE(menu->button(4)->checkedFlag());
    // Space chooses the framed button's page, and the frame stays on it.
    EXPECT_EQ(framed(), std::vector<int>{4});
    QTest::mouseClick(menu->button(1), Qt::LeftButton);
    // A mouse click removes the frame again.
    EXPECT_EQ(framed(), std::vector<int>{});
}

// Grabs the window as it renders on the offscreen platform, in English and in Chinese, so
// reviewers can look at it (build/screenshots/).
// A fleet whose identity texts are as long as real ones get.
void FillWideFleet(test::FakeStore& store) {
    // The fixture's rows are replaced by twelve devices with texts at full length.
    store.rows.clear();
    for (int i = 1; i <= 12; ++i) {
        ap_info_stu r = test::Device(i, i % 2 ? 5 : 14, i % 3 + 1, i % 4 ? 1 : 0);
        char mac[18];
        // The buffer fits a 17-character MAC plus its terminator; for i = 1 the address is
        // ae:b1:dc:8b:d1:fe.
        std::snprintf(mac, sizeof mac, "ae:%02x:dc:8b:%02x:fe", 0xb0 + i, 0xd0 + i);
        r.set_mac(mac);
        r.set_ip("192.168.200." + std::to_string(200 + i));
        // Some devices report their version over two lines: the number and the build date.
        r.set_version(i % 5 == 3 ? "V6.7.161\nBuild 2025-03-12"
                                 : "V3.10.28-build20260" + std::to_string(100 + i));
        store.rows.push_back(r);
    }
}

// Returns the page's table named deviceList, or null when the page or its grid is not there.
QTableView* PageGrid(CApplicationDlg& main, int pageId) {
    QWidget* page = main.container()->page(pageId);
    return page ? page->findChild<QTableView*>("deviceList") : nullptr;
}

// The window grows and shrinks back; the pages and their grids take the space it gives, and
// the size is there again at the next start.
TEST_F(MainWindowTest, ResizesMaximisesAndRemembersItsSize) {
    // The size file lives in a temporary folder, so the test starts with no saved size.
    QTemporaryDir home;
    const std::filesystem::path file = home.filePath("config/Setting.ini").toStdString();
    MainServices services = Services(false);
    services.sizeFile = file;
    {
        CApplicationDlg main(TestLook(), services);
        main.show();
        EXPECT_EQ(main.size(), CApplicationDlg::DefaultSize());
        // The default size is also the smallest size the window allows.
        EXPECT_EQ(main.minimumSize(), CApplicationDlg::DefaultSize());
        const QRect grid = PageGrid(main, kPageStatus)->geometry();
        const int closeGap = main.width() - main.closeButton()->geometry().right();
        // Growing from 1056 x 691 to 1366 x 768 adds 310 pixels of width and 77 of height.
        main.resize(1366, 768);
        EXPECT_EQ(main.container()->geometry(), QRect(137, 86, 915 + 310, 605 + 77));
        for (int pageId :
             {kPageStatus, kPageManagement, kPageBridge, kPageReboot, kPageUpgrade, kPageRestore}) {
            // Every list page fills the container at the new size.
            EXPECT_EQ(main.container()->page(pageId)->size(), main.container()->size()) << pageId;
        }
        // The grid takes all the added width and height.
        EXPECT_EQ(PageGrid(main, kPageStatus)->width(), grid.width() + 310);
        EXPECT_EQ(PageGrid(main, kPageStatus)->height(), grid.height() + 77);
        // The footer follows the bottom edge: the page-number bar sits below the grid.
        QWidget* statusPage = main.container()->page(kPageStatus);
        for (const char* name : {"pager", "pageSize", "button1074", "onlineCount"}) {
            const QWidget* part = statusPage->findChild<QWidget*>(name);
            ASSERT_TRUE(part) << name;
            // Each footer part must lie below the grid's last row.
            EXPECT_GT(part->y(), PageGrid(main, kPageStatus)->geometry().bottom()) << name;
        }
        // The gap from the close button to the window's right edge stays the same, so the caption
        // buttons follow the right edge.
        EXPECT_EQ(main.width() - main.closeButton()->geometry().right(), closeGap)
            << "the caption keeps right";
        EXPECT_EQ(main.maximiseButton()->accessibleName(), "Max");
        main.ToggleMaximised();
        EXPECT_TRUE(main.isMaximized());
        // The maximise button's accessible name switches to Restore size while the window is
        // maximised.
        EXPECT_EQ(main.maximiseButton()->accessibleName(), "Restore size");
        main.ToggleMaximised();
        EXPECT_FALSE(main.isMaximized());
        main.resize(1200, 720);
        QTest::mouseClick(main.closeButton(), Qt::LeftButton);
    }
    EXPECT_EQ(GetProfileString(file, "Window", "Width"), "1200");
    EXPECT_EQ(GetProfileString(file, "Window", "Height"), "720");
    // Closing writes the last normal size and a maximised flag of 0.
    EXPECT_EQ(GetProfileString(file, "Window", "Maximized"), "0");
    CApplicationDlg again(TestLook(), services);
    EXPECT_EQ(again.size(), QSize(1200, 720));
    // A saved width below the default is not used, and the window opens at its default size.
    WriteProfileString(file, "Window", "Width", "300"); // below the default: the default stays
    CApplicationDlg small(TestLook(), services);
    EXPECT_EQ(small.size(), CApplicationDlg::DefaultSize());
}

// A maximised window on a 1366 x 768 screen shows every identity text of every list page whole
// (the status page's fourteen columns still scroll sideways; none of them is cut).
TEST_F(MainWindowTest, IdentityColumnsShowWholeAt1366By768) {
    FillWideFleet(store);
    CApplicationDlg main(TestLook(), Services(false));
    main.show();
    // The window is resized to 1366 x 768 before the column widths are measured.
    main.resize(1366, 768);
    const QFontMetrics metrics(TestLook().GridFont());
    for (int pageId : {kPageStatus, kPageManagement, kPageBridge, kPageReboot, kPageUpgrade, kPageRestore}) {
        main.container()->SwitchTo(pageId);
        // The pending switch is run at once, so the grid is filled before it is measured.
        main.container()->OnSwitchTimer();
        QTableView* grid = PageGrid(main, pageId);
        ASSERT_TRUE(grid) << pageId;
        QAbstractItemModel* model = grid->model();
        ASSERT_GT(model->rowCount(), 0) << pageId;
        int checked = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            // Only the identity columns are measured: MAC, IP, Type and Version.
            if (header != "MAC" && header != "IP" && header != "Type" && header != "Version") {
                continue;
            }
            ++checked;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                // Two-line versions must be shown on one line in the cell.
                EXPECT_FALSE(text.contains('\n')) << "one line per cell";
                // Each column must be at least 8 pixels wider than its widest text in the grid's
                // font.
                EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(text) + 8)
                    << pageId << " " << header.toStdString() << " " << text.toStdString();
            }
        }
        // Each list page must show at least three of the four identity columns.
        EXPECT_GE(checked, 3) << pageId;
    }
}

// Every page at the default size and as a maximised 1366 x 768 window, English and Chinese.
TEST_F(MainWindowTest, ScreenshotsOfEveryPageAtBothSizes) {
    FillWideFleet(store);
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        ShellLook look = TestLook();
        // The look takes the identifier of the language that actually loaded.
        look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
        CApplicationDlg main(look, Services(false));
        main.show();
        test::SaveEveryPage(main, QString(CPE_SCREENSHOT_DIR) + "/window_sizes",
                            lcid == kLcidChineseSimplified);
    }
    // English is loaded again for the tests that follow.
    LoadLanguage(TestLook().appDir, kLcidEnglishUs);
}

TEST_F(MainWindowTest, ScreenshotsOfTheMainWindow) {
    struct Case {
        std::uint32_t lcid;
        const char* file;
    } cases[] = {{kLcidEnglishUs, "main_window.png"}, {kLcidChineseSimplified, "main_window_zh.png"}};
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const Case& c : cases) {
        ShellLook look = TestLook();
        look.lcid = static_cast<int>(LoadLanguage(look.appDir, c.lcid).lcid);
        // The pack that loaded must be the one asked for.
        ASSERT_EQ(look.lcid, static_cast<int>(c.lcid));
        CApplicationDlg main(look, Services(false));
        main.show();
        main.container()->OnSwitchTimer(); // the list as it shows once the page is refreshed
        QTest::qWait(20);
        const QImage shot = main.grab().toImage();
        const double ratio = shot.devicePixelRatio();
        // The picture's size follows the device pixel ratio; for example, at ratio 2 it is 2112 x
        // 1382.
        ASSERT_EQ(shot.size(), QSize(qRound(1056 * ratio), qRound(691 * ratio)));
        // The caption band is slate: the skin was found and drawn.
        const QColor band(shot.pixel(qRound(500 * ratio), qRound(20 * ratio)));
        EXPECT_NEAR(band.red(), 45, 3);
        EXPECT_NEAR(band.blue(), 72, 3);
        const bool chinese = c.lcid == kLcidChineseSimplified;
        // The first menu button reads Device status only in English.
        EXPECT_EQ(main.menu()->button(0)->text() != "Device status", chinese);
        // On a high-density screen (QT_SCALE_FACTOR=2) the picture is written as name@2x.png.
        QString file = c.file;
        if (ratio > 1.0) {
            file.replace(".png", "@2x.png");
        }
        EXPECT_TRUE(shot.save(dir + "/" + file));
        // A stand-in list page on the shared panel.
        main.container()->SwitchTo(kPageManagement);
        main.container()->OnSwitchTimer();
        // The file name changes main_window to management_page, so main_window_zh.png becomes
        // management_page_zh.png.
        EXPECT_TRUE(main.grab().save(dir + "/" + QString(file).replace("main_window", "management_page")));
    }
    LoadLanguage(TestLook().appDir, kLcidEnglishUs);
}

} // namespace
} // namespace cpe
