/*
 * Drives the real shell dialogs and main window over the fake link, store and messages from the
 * status fakes, using key and mouse clicks from QTest or direct calls to the timer and cell slots.
 * Each test builds its widgets inside its own body and checks visibility, screen geometry,
 * accessibility interfaces or model data. WindowPolishTest seeds the store with forty devices,
 * which is enough for the status list's pager to show two page buttons. The screenshot tests write
 * PNG files under CPE_SCREENSHOT_DIR and reload the English pack when they finish, so later tests
 * still compare English text.
 */
#include "forms/common/IDeviceLink.h"
#include "forms/common/PageWorker.h"
#include "forms/common/page_ids.h"
#include "lang/language.h"
#include "pages/console_pages.h"
#include "pages/status/CBridgeSetMultiDlg.h"
#include "pages/status/CIpsetMutilDlg.h"
#include "pages/status/CStatusDlg.h"
#include "pages/status/ScanMacDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/widgets/message_box.h"
#include "shell/window/CAboutDlg.h"
#include "shell/window/CApplicationDlg.h"
#include "shell/window/CWaitDlg.h"
#include "unit/forms/status_fakes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The window as an operator meets it: Escape leaves every dialog of ours, the help menu opens
// under its button inside the screen, every control can be named by a screen reader, and the
// ticks survive the list's own refreshes.
namespace cpe {
namespace {

using namespace cpe::test;

// The application folder comes from CPE_BIN_DIR when it is set, otherwise from the build-time
// CPE_DEFAULT_BIN_DIR. The screenshot test hands this folder to LoadLanguage, and the version
// label is fixed so every window shows the same text.
ShellLook TestLook() {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.versionLabel = "V1.0.0.0";
    return look;
}

// A link whose sends do nothing. CWaitDlg takes it by pointer, so the wait dialog can be built and
// cancelled without touching the recording FakeLink that the test checks at the end.
class NoLink final : public IDeviceLink {
public:
    void SendUnmanage() override {}
    void SendDiscover() override {}
};

// Each dialog first gets Return and must stay open, then gets Escape and must close. The loop
// checks every dialog in the table the same way.
TEST(DialogKeys, EscapeCancelsEveryDialogOfOurs) {
    FakeLink link;
    FakeMessages messages;
    PageWorker worker;
    NoLink waitLink;
    // One selected device, shared by reference with the set-IP dialog and with the switch form.
    std::vector<SelectionRecord> queue = {{"10.0.0.2", "00:11:22:33:00:01", 5}};
    // The bridge dialog holds this form, so the form is declared before the loop and outlives
    // every dialog the factories make.
    SwitchSetForm switchForm(SwitchKind::TransparentBridge, link, worker, queue, 0, [] {});
    using Make = std::function<std::unique_ptr<QDialog>()>;
    // Each entry pairs a name for failure messages with a factory. The factories build a fresh
    // dialog per pass, so no state carries from one dialog to the next, and they capture the fakes
    // above by reference.
    const std::pair<const char*, Make> dialogs[] = {
        {"Scan MAC", [&] { return std::make_unique<ScanMacDlg>(TestLook(), messages, nullptr); }},
        {"Set IP",
         [&] {
             return std::make_unique<CIpsetMutilDlg>(TestLook(), link, messages, worker, queue,
                                                     std::array<std::uint8_t, 22>{}, nullptr);
         }},
        {"Set Bridge", [&] { return std::make_unique<CBridgeSetMultiDlg>(TestLook(), switchForm, nullptr); }},
        {"About", [&] { return std::make_unique<CAboutDlg>(TestLook(), nullptr); }},
        {"Wait", [&] { return std::make_unique<CWaitDlg>(TestLook(), &waitLink, 60, true, 3, nullptr); }},
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        // If Return hid the dialog, some default or auto-default button would have taken Enter.
        EXPECT_TRUE(dialog->isVisible()) << name << ": Enter triggers no button";
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << name;
        // The wait dialog closes through its schedule and ends as Accepted even when it closes
        // early (see the wait tests), so only the other dialogs are checked for Rejected.
        if (auto* wait = qobject_cast<CWaitDlg*>(dialog.get())) {
            EXPECT_TRUE(wait->schedule().closed()) << "Escape is the wait dialog's close button";
        } else {
            EXPECT_EQ(dialog->result(), QDialog::Rejected) << name;
        }
    }
    // Opening a dialog and cancelling it must send nothing to the device link.
    EXPECT_TRUE(link.sent().empty());
}

class WindowPolishTest : public ::testing::Test {
protected:
    FakeLink link;
    FakeStore store;
    FakeMessages messages;
    WindowPolishTest() {
        // Forty rows give the status list a second page, which the pager test relies on.
        for (int i = 1; i <= 40; ++i) {
            store.rows.push_back(Device(i));
        }
    }
    // The page services point at this fixture's fakes, so each window must be built and destroyed
    // within the test that uses the fixture. The tray is off for these tests.
    MainServices Services() {
        MainServices s;
        s.pages = ConsolePages(TestLook(), PageServices{&link, &store, &messages, {}, {}, {}});
        s.trayAvailable = false;
        return s;
    }
};

TEST_F(WindowPolishTest, HelpMenuOpensUnderItsButtonInsideTheScreen) {
    CApplicationDlg main(TestLook(), Services());
    const QRect screen = main.screen()->availableGeometry();
    // At the screen's right edge the menu would spill over it if it opened at the button's left.
    for (const QPoint& at : {QPoint(40, 40), QPoint(screen.right() - main.width() + 1, 0)}) {
        main.move(at);
        main.show();
        QTest::mouseClick(main.helpButton(), Qt::LeftButton);
        // The menu's geometry only means something once it is shown, so the test stops here if the
        // click did not open it.
        ASSERT_TRUE(main.helpMenu()->isVisible());
        const QRect menu = main.helpMenu()->geometry();
        // The button's rectangle in global coordinates, the same space as the menu's geometry.
        const QRect button(main.helpButton()->mapToGlobal(QPoint(0, 0)), main.helpButton()->size());
        EXPECT_TRUE(screen.contains(menu)) << menu.x() << "," << menu.y();
        // A QRect's bottom is top + height - 1, so bottom + 1 is the first row just under the
        // button.
        EXPECT_EQ(menu.top(), button.bottom() + 1);
        // At the right edge the menu moves left to stay on screen, so its left edge may lie left
        // of the button but never to its right.
        EXPECT_LE(menu.left(), button.left());
        // The menu is hidden before the next pass, so that pass's visibility check comes from its
        // own click.
        main.helpMenu()->hide();
    }
}

// Every control the operator can reach in the shell and on the list pages has a name and a role.
TEST_F(WindowPolishTest, EveryControlHasAnAccessibleNameAndRole) {
    CApplicationDlg main(TestLook(), Services());
    main.show();
    // Runs the pending page switch at once, so the status page is built and its list filled before
    // the controls are walked.
    main.container()->OnSwitchTimer();
    int checked = 0;
    for (QWidget* w : main.findChildren<QWidget*>()) {
        // Buttons, edits, combos, item views and the page bar are what the operator can reach.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<CTMultiPages*>(w);
        if (!control || w->isHidden() || qobject_cast<QLineEdit*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QAbstractItemView*>(w->parentWidget())) {
            continue; // hidden on purpose, or the inner parts of an edit, a combo or a grid
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
        EXPECT_NE(a->role(), QAccessible::NoRole) << w->objectName().toStdString();
        ++checked;
    }
    // More than twenty checked controls shows the filter did not skip nearly everything.
    EXPECT_GT(checked, 20);

    // The page-number buttons are children of the bar, pressable by a screen reader.
    auto* status = qobject_cast<CStatusDlg*>(main.container()->page(kPageStatus));
    ASSERT_NE(status, nullptr);
    QAccessibleInterface* pager = QAccessible::queryAccessibleInterface(status->pager());
    // Forty devices make two page buttons, exposed as the pager's accessible children.
    ASSERT_EQ(pager->childCount(), 2);
    QAccessibleInterface* second = pager->child(1);
    EXPECT_EQ(second->role(), QAccessible::Button);
    EXPECT_EQ(second->text(QAccessible::Name), "Page 2");
    // The parent must report the same index for the child it handed out.
    EXPECT_EQ(pager->indexOfChild(second), 1);
    EXPECT_FALSE(second->state().checked);
    // Pressing through the accessibility action must move the list exactly as a click would.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(status->form().list().currentPage(), 2);
    // The child is asked for again, so the checked state comes from the pager as it is after the
    // press.
    EXPECT_TRUE(pager->child(1)->state().checked);
}

TEST_F(WindowPolishTest, TicksSurviveTheListsOwnRefreshes) {
    CApplicationDlg main(TestLook(), Services());
    main.show();
    main.container()->OnSwitchTimer();
    auto* status = qobject_cast<CStatusDlg*>(main.container()->page(kPageStatus));
    ASSERT_NE(status, nullptr);
    // Clicks in column 0 tick rows 1 and 4 of the status model.
    status->OnCellClicked(status->model()->index(1, 0));
    status->OnCellClicked(status->model()->index(4, 0));
    main.container()->OnAutoRefreshTimer(); // the container's 30-second refresh
    // The status page's own refresh timer, fired right after the container's refresh, so the ticks
    // must survive both reloads.
    status->OnTimer(StatusPageForm::kRefreshTimer);
    EXPECT_EQ(status->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(status->model()->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Exactly two ticked rows: neither refresh dropped a tick or added one.
    EXPECT_EQ(status->form().list().TickedRows().size(), 2u);
    // Cell tooltips carry the whole text of each cell.
    const QModelIndex mac =
        status->model()->index(1, ColumnOf(status->form().list().columns(), DeviceField::Mac));
    // The cell's tooltip must equal its display text, so text cut off by the column width can
    // still be read.
    EXPECT_EQ(mac.data(Qt::ToolTipRole).toString(), mac.data(Qt::DisplayRole).toString());
}

// Writes the dialogs as they render, in English and Chinese, for reviewers (build/screenshots/).
TEST(DialogScreenshots, DialogsInBothLanguages) {
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    FakeLink link;
    FakeMessages messages;
    PageWorker worker;
    std::vector<SelectionRecord> queue = {{"10.0.0.2", "00:11:22:33:00:01", 5}};
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        // The language is loaded before the dialogs are built, so each pass creates them in that
        // language.
        LoadLanguage(TestLook().appDir, lcid);
        const QString suffix = lcid == kLcidChineseSimplified ? "_zh.png" : ".png";
        SwitchSetForm switchForm(SwitchKind::TransparentBridge, link, worker, queue, 1, [] {});
        CBridgeSetMultiDlg bridge(TestLook(), switchForm, nullptr);
        ScanMacDlg scan(TestLook(), messages, nullptr);
        CIpsetMutilDlg ip(TestLook(), link, messages, worker, queue, std::array<std::uint8_t, 22>{}, nullptr);
        // Every dialog is shown before it is grabbed, so its layout has been applied.
        for (std::pair<QWidget*, const char*> d :
             {std::pair<QWidget*, const char*>{&bridge, "dialog_set_bridge"},
              {&scan, "dialog_scan_mac"},
              {&ip, "dialog_set_ip"}}) {
            d.first->show();
            EXPECT_TRUE(d.first->grab().save(dir + "/" + d.second + suffix));
        }
        // The set-IP dialog is saved a second time with Save greyed out.
        ip.saveButton()->setEnabled(false); // as while the addresses are sent
        EXPECT_TRUE(ip.grab().save(dir + "/dialog_set_ip_sending" + suffix));
        QMessageBox box(QMessageBox::Warning, QString(), Tr("Please select the devices!"), QMessageBox::Ok);
        // The message box gets the shell's skin before it is shown, as the application's own boxes
        // do.
        SkinMessageBox(box);
        box.show();
        EXPECT_TRUE(box.grab().save(dir + "/message_box" + suffix));
        // The Ok button's label must come from the loaded pack in each language.
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), lcid == kLcidChineseSimplified ? "确定" : "Ok");
    }
    // English is loaded again, so tests run after this one see English text.
    LoadLanguage(TestLook().appDir, kLcidEnglishUs);
}

// On a real X server (Xvfb) a dialog over the window, with its frame and shadow, as the desktop
// composes it: build/screenshots/dialog_over_window.png. Offscreen there is no desktop to grab.
TEST_F(WindowPolishTest, DialogOverTheWindowOnADesktop) {
    // Only the xcb platform has a desktop to grab; on other platforms the test is skipped.
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs a display (xvfb-run)";
    }
    CApplicationDlg main(TestLook(), Services());
    main.move(0, 0);
    main.show();
    main.container()->OnSwitchTimer();
    ScanMacDlg scan(TestLook(), messages, &main);
    // The dialog is centred over the main window.
    scan.move(main.geometry().center() - QPoint(scan.width() / 2, scan.height() / 2));
    scan.show();
    // Gives the desktop time to draw the frame and shadow before the grab.
    QTest::qWait(300);
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    // grabWindow(0) takes the whole screen, and the copy keeps just the main window's rectangle
    // with the dialog over it.
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0)
                    .copy(main.geometry())
                    .save(dir + "/dialog_over_window.png"));
}

} // namespace
} // namespace cpe
