/*
 * Drives the upgrade page and its config dialog together through a fixture that puts twelve store
 * rows, a firmware file and a server profile in a temporary folder. Each test builds the page with
 * Page(), ticks rows and sets `answer` to script the modal dialog that OnActionClicked opens
 * through services.runDialog. Inside that callback the test calls the dialog's handlers and timers
 * by hand and checks the profile file, the child's process id, the link traffic and the rendered
 * texts. After it returns, the test checks the page's own state. The server is a shell script
 * written by Server(), so what it prints and how it exits decide whether it becomes ready or
 * fails.
 */
#include "core/ProfileFile.h"
#include "lang/language.h"
#include "pages/maintenance/CUpgradeConfigDlg.h"
#include "pages/maintenance/CUpgradeDlg.h"
#include "shell/widgets/CTButtonPicture.h"
#include "unit/forms/status_fakes.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

// The upgrade page and dialog wired together: ticks to the dialog, the file choice, the file
// server as a real child process (a stand-in program that needs no sockets), closing, and the
// page's search and refresh afterwards.
namespace cpe {
namespace {

using namespace cpe::test;
using Form = CUpgradeConfigForm;

// The binary folder comes from CPE_BIN_DIR when it is set, else from the build default. The lcid
// is the one LoadLanguage returns, not the one asked for. Loading also switches the language of
// translated texts, which is why TearDown loads English again.
ShellLook Look(std::uint32_t lcid = kLcidEnglishUs) {
    ShellLook look;
    const char* bin = std::getenv("CPE_BIN_DIR");
    look.appDir = bin ? bin : CPE_DEFAULT_BIN_DIR;
    look.lcid = static_cast<int>(LoadLanguage(look.appDir, lcid).lcid);
    return look;
}

// Signal 0 delivers nothing: kill returns 0 only while the process exists and may be signalled. A
// pid of 0 or less counts as dead, since kill would then address a process group. A child that has
// not been reaped still answers, so a false result after closing also shows it was waited for.
bool Alive(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

class UpgradePageTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeStatus status;
    FakeMessages messages;
    QTemporaryDir dir;
    // Scripts whatever dialog the page runs. When it is empty, Services() rejects every dialog
    // without showing it.
    std::function<int(QDialog&)> answer;
    std::string firmware;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The device built with 7 instead of 5 is the one the tests count as another model. It
        // leaves eleven of one model and one of the other.
        for (int i = 1; i <= 12; ++i) {
            ap_info_stu r = Device(i, i == 2 ? 7 : 5);
            // Each device gets its own version, shown in the grid's Version column.
            r.set_version("V2.1." + std::to_string(i));
            store.rows.push_back(r);
        }
        QDir(dir.path()).mkpath("service");
        QDir(dir.path()).mkpath("firmware");
        // Sits in its own folder, because that folder is what OnUpgrade writes as the server's
        // Directory.
        firmware = (dir.path() + "/firmware/fw.bin").toStdString();
        // 4096 bytes, the same size the screenshot test's server later reports for fw.bin.
        std::ofstream(firmware, std::ios::binary) << std::string(4096, 'x');
        // CRLF endings plus a comment line, so the tests can check that writing Directory leaves
        // Port and the comment as they were. "old" is what a shipped copy must still hold
        // afterwards.
        std::ofstream(Config()) << "[SERVER]\r\nDirectory=old\r\nPort=16969\r\n; kept as it is\r\n";
    }
    // Another test may have loaded Chinese; this keeps the next test starting in English.
    void TearDown() override { LoadLanguage(Look().appDir, kLcidEnglishUs); }
    std::string Config() const { return (dir.path() + "/service/FileServer.ini").toStdString(); }
    // A program in the server's place: `body` is its shell script.
    FileServerProcess::Paths Server(const std::string& body) {
        const std::string program = (dir.path() + "/fake-fileserver").toStdString();
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        // setPermissions replaces every bit, so the script ends up readable and executable by its
        // owner only.
        QFile::setPermissions(QString::fromStdString(program), QFile::ReadOwner | QFile::ExeOwner);
        // The third field, the seed, stays empty here, so the server reads and writes Config()
        // directly.
        return {program, Config(), {}};
    }
    PageServices Services() {
        PageServices services{&link, &store, &messages, {}, {}, {}};
        // With no answer set, a test that does not script a dialog still finishes, because the
        // dialog is rejected at once.
        services.runDialog = [this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); };
        // Always hands back the firmware file, so OnScan fills the path edit with `firmware`
        // whatever the caption says.
        services.openFile = [this](QWidget*, const QString&, const QString& filter) {
            // Qt's form of the file filter: the firmware files first, then all files.
            EXPECT_TRUE(filter.contains(QRegularExpression(R"(^.+ \(\*\.bin\);;.+ \(\*\.\*\)$)")))
                << filter.toStdString();
            return QString::fromStdString(firmware);
        };
        services.status = &status;
        return services;
    }
    std::unique_ptr<CUpgradeDlg> Page(const FileServerProcess::Paths& server,
                                      std::uint32_t lcid = kLcidEnglishUs) {
        auto page = std::make_unique<CUpgradeDlg>(Look(lcid), Services(), nullptr);
        // The paths must be in place before the action button starts the server.
        page->SetFileServerPaths(server);
        // Fills the grid from the store; Tick indexes its rows, so this has to come first.
        page->RefreshList();
        return page;
    }
    static void Tick(CMaintenancePageDlg& page, int row) {
        // Clicking column 0 toggles the row's tick, as an operator's click does.
        page.OnCellClicked(page.grid()->model()->index(row, 0));
    }
};

TEST_F(UpgradePageTest, DialogStartsTheServerChildAndItsCloseButtonStopsIt) {
    auto page = Page(Server("echo ready\nexec sleep 600"));
    QAbstractItemModel* model = page->grid()->model();
    // Column 9 is the status column that the page's live-status timer updates later on.
    ASSERT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Version");
    EXPECT_EQ(page->actionButton()->text(), "Upgrade");
    for (int row : {0, 1, 2}) {
        Tick(*page, row);
    }
    qint64 pid = 0;
    bool ran = false;
    // Runs while the dialog is modal inside OnActionClicked, so the page is still holding the
    // dialog.
    answer = [&](QDialog& d) {
        auto* dialog = dynamic_cast<CUpgradeConfigDlg*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) {
            return int(QDialog::Rejected);
        }
        ran = true;
        EXPECT_EQ(page->upgradeDialog(), dialog);
        // The three ticks cover devices of two models, and the dialog offers one entry for each.
        EXPECT_EQ(dialog->models()->count(), 2);
        EXPECT_FALSE(dialog->progress()->isVisibleTo(dialog));
        dialog->OnScan();
        EXPECT_EQ(dialog->pathEdit()->text().toStdString(), firmware);
        // Writes the folder into the profile, starts the child and swaps the upgrade button for
        // the progress bar.
        dialog->OnUpgrade();
        EXPECT_EQ(dialog->phaseLabel()->text(), "Upgrade file transfer progress");
        EXPECT_TRUE(dialog->progress()->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->upgradeButton()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->progress()->maximum(), 120);

        // The folder went into the server's profile file and nothing else changed there.
        EXPECT_EQ(GetProfileString(Config(), "SERVER", "Directory"),
                  (dir.path() + "/firmware").toStdString());
        EXPECT_EQ(GetProfileString(Config(), "SERVER", "Port"), "16969");
        std::ifstream in(Config());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("; kept as it is\r\n"), std::string::npos);

        // Read while the dialog is still open; after it closes, the page's server no longer has a
        // running child.
        pid = page->fileServer()->processId();
        EXPECT_TRUE(Alive(pid));
        // The script prints "ready" before it sleeps, which lets the state reach Ready within the
        // 5-second bound.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return page->fileServer()->state() == IFileServer::State::Ready; }, 5000));
        // Runs the server timer until the dialog's first look at the server, which hands the
        // sending to the worker. Join waits for that worker so link.sent() is complete.
        for (int i = 0; i < Form::kServerFirstLook; ++i) {
            dialog->OnTimer(Form::kServerTimer);
        }
        dialog->form().worker().Join();
        EXPECT_EQ(link.sent().size(), 2u) << "the two devices of the first model";
        // Each transfer tick moves the bar by one, so ten ticks give a value of 10.
        for (int i = 0; i < 10; ++i) {
            dialog->OnTimer(Form::kTransferTimer);
        }
        EXPECT_EQ(dialog->progress()->value(), 10);

        // The page follows the devices meanwhile.
        status.SetStatus(page->form().list().rows()[0].record.mac(), 6);
        // The page polls its own live-status timer, and the dialog refreshes from kStatusTimer.
        // Both read the same FakeStatus.
        page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
        EXPECT_EQ(model->index(0, 9).data().toString(), "Upgrade wait");
        dialog->OnTimer(Form::kStatusTimer);
        EXPECT_EQ(dialog->devices()->item(0, 2)->text(), "Upgrade wait");

        // Closing must reject, record Cancel and stop the child before click() returns.
        dialog->closeButton()->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(dialog->form().outcome(), Form::Outcome::Cancel);
        EXPECT_FALSE(Alive(pid)) << "the child is stopped and reaped at once";
        return dialog->result();
    };
    // Returns only after `answer` has finished, because runDialog calls it directly.
    page->OnActionClicked();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(Alive(pid));
    EXPECT_EQ(page->upgradeDialog(), nullptr);
    // Only the discovery call shows in calls(); the two upgrade messages appear in sent().
    EXPECT_EQ(link.calls(), std::vector<std::string>{"SendDiscover"});
    // Closing the dialog arms a refresh. Firing it queries the store exactly once and leaves the
    // live-status timer stopped.
    ASSERT_TRUE(page->timers().isActive(MaintenancePageForm::kRefreshTimer));
    const std::size_t queries = store.queries.size();
    page->OnTimer(MaintenancePageForm::kRefreshTimer);
    EXPECT_EQ(store.queries.size(), queries + 1);
    EXPECT_FALSE(page->timers().isActive(MaintenancePageForm::kLiveStatusTimer));
}

// A run to its end: the dialog stays with each device's result, and "Upgrade the next ten"
// starts the next devices of the model with the same file after the one confirmation.
TEST_F(UpgradePageTest, EndedRunShowsResultsAndOffersTheNextTen) {
    auto page = Page(Server("echo ready\nexec sleep 600"));
    // Both ticked devices share the model built with 5, so this run sends to two devices.
    Tick(*page, 0);
    Tick(*page, 2);
    const std::string upgraded = page->form().list().rows()[0].record.mac();
    const std::string failed = page->form().list().rows()[2].record.mac();
    // Counts the dialogs: the first is the full run, the second is the one the page opens after
    // the "next ten" button accepts.
    int runs = 0;
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CUpgradeConfigDlg&>(d);
        if (++runs == 2) {
            // The next ten: the model's devices not in the first run, in address order, started.
            EXPECT_EQ(dialog.form().phase(), Form::Phase::Transfer);
            EXPECT_EQ(dialog.form().path(), firmware);
            // Twelve devices, minus the one of the other model, minus the two already run, leaves
            // 9. That is fewer than ten, so all of them are taken.
            EXPECT_EQ(dialog.devices()->rowCount(), 9);
            EXPECT_EQ(messages.last(), "Are you sure you want to upgrade?");
            dialog.closeButton()->click();
            return dialog.result();
        }
        dialog.OnScan();
        dialog.OnUpgrade();
        // Runs the server timer up to its last look rather than its first, so the run goes past
        // the server checks.
        for (int i = 0; i < Form::kServerLastLook; ++i) {
            dialog.OnTimer(Form::kServerTimer);
        }
        dialog.form().worker().Join();
        status.SetStatus(upgraded, kApUpgradeSuccess);
        status.SetStatus(failed, kApUpgradeFail);
        dialog.OnTimer(Form::kStatusTimer);
        // The status, batch and transfer ticks together move the run into the Upgrading phase.
        dialog.OnTimer(Form::kBatchTimer);
        dialog.OnTimer(Form::kTransferTimer);
        EXPECT_EQ(dialog.form().phase(), Form::Phase::Upgrading);
        // The upgraded device reports its new version after its restart.
        for (ap_info_stu& row : store.rows) {
            if (row.mac() == upgraded) {
                row.set_version("V3.0.0");
            }
        }
        status.SetStatus(upgraded, 1);
        // Running the upgrade timer through its whole range ends the wait, so the dialog switches
        // to showing each device's result.
        for (int t = 0; t < Form::kUpgradeRange; ++t) {
            dialog.OnTimer(Form::kUpgradeTimer);
        }
        EXPECT_TRUE(dialog.showsResults());
        // Rows follow the run's order: the upgraded device first, then the one that reported
        // failure.
        EXPECT_EQ(dialog.devices()->item(0, 4)->text(), "Upgraded");
        EXPECT_EQ(dialog.devices()->item(1, 4)->text(), "Upgrade failed: the device reported it");
        EXPECT_TRUE(dialog.nextButton()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.nextButton()->text(), "Upgrade the next ten");
        EXPECT_EQ(dialog.nextSelection().size(), 9u)
            << "twelve devices, one of another model, two in this run";
        // Accepting is what makes the page open a second dialog for nextSelection() with the same
        // file.
        dialog.nextButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    };
    page->OnActionClicked();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(page->upgradeDialog(), nullptr);
}

TEST_F(UpgradePageTest, AServerThatMayNotUseItsPortEndsTheDialogWithTheFix) {
    // The script writes the server's complaint to stderr and exits with 4 without ever printing
    // "ready".
    auto page = Page(Server("echo 'cpe-fileserver: port 69 needs a privilege; grant it with: sudo setcap "
                            "cap_net_bind_service=+ep /usr/bin/cpe-fileserver' >&2\nexit 4"));
    Tick(*page, 0);
    bool ran = false;
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CUpgradeConfigDlg&>(d);
        ran = true;
        dialog.OnScan();
        dialog.OnUpgrade();
        // The dialog cancels itself once the child has exited, so the test only waits.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.form().outcome() == Form::Outcome::Cancel; }, 5000));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        return dialog.result();
    };
    page->OnActionClicked();
    ASSERT_TRUE(ran);
    // The message combines the page's translated headline with the command taken from the child's
    // stderr.
    ASSERT_FALSE(messages.shown.empty());
    const std::string& text = messages.shown.back().text;
    EXPECT_NE(text.find("The file server may not use its port without a privilege."), std::string::npos)
        << text;
    EXPECT_NE(text.find("sudo setcap cap_net_bind_service=+ep"), std::string::npos) << text;
    // No upgrade went out, because the server never became ready.
    EXPECT_TRUE(link.sent().empty());
    EXPECT_EQ(link.calls(), std::vector<std::string>{"SendDiscover"});
}

TEST_F(UpgradePageTest, AReadOnlyShippedProfileIsCopiedOnceAndOnlyTheCopyIsWritten) {
    // The shipped profile becomes the seed, and the config points at a file under data/ that does
    // not exist yet. Start is expected to copy the seed there and write only the copy.
    FileServerProcess::Paths paths = Server("echo ready\nexec sleep 600");
    const std::string shipped = paths.config.string();
    paths.seed = shipped;
    paths.config = (dir.path() + "/data/service/FileServer.ini").toStdString();
    FileServerProcess server(paths);
    ASSERT_TRUE(server.Start("/srv/firmware"));
    EXPECT_EQ(GetProfileString(paths.config, "SERVER", "Directory"), "/srv/firmware");
    EXPECT_EQ(GetProfileString(paths.config, "SERVER", "Port"), "16969");
    // The shipped file still reads "old" after Directory was written to the copy.
    EXPECT_EQ(GetProfileString(shipped, "SERVER", "Directory"), "old");
    const qint64 pid = server.processId();
    EXPECT_TRUE(Alive(pid));
    // Stop stops and reaps the child before it returns, and leaves the state at Stopped.
    server.Stop();
    EXPECT_FALSE(Alive(pid));
    EXPECT_EQ(server.state(), IFileServer::State::Stopped);
}

TEST_F(UpgradePageTest, ElevenTicksAreRefusedOnThePage) {
    // The script would exit at once, but it is never run because the page refuses first.
    auto page = Page(Server("exit 0"));
    // Eleven ticks is one more than the page allows.
    for (int row = 0; row < 11; ++row) {
        Tick(*page, row);
    }
    bool ran = false;
    answer = [&](QDialog&) {
        ran = true;
        return int(QDialog::Rejected);
    };
    // The limit is checked before runDialog, so `answer` never runs.
    page->OnActionClicked();
    EXPECT_FALSE(ran);
    EXPECT_EQ(messages.last(), "Maximum selection of 10 devices!");
}

// The page and the dialog as they render, in English and Chinese (build/screenshots/).
TEST_F(UpgradePageTest, ScreenshotsOfTheUpgradePageAndDialog) {
    const QString shots = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        const QString suffix = lcid == kLcidChineseSimplified ? "_zh" : "";
        // Shows the widget and waits 10 ms so it is painted before grab(). The file is named after
        // the widget plus "_zh" for Chinese.
        auto save = [&](QWidget& w, const char* name) {
            w.show();
            QTest::qWait(10);
            EXPECT_TRUE(w.grab().save(shots + "/" + name + suffix + ".png")) << name;
        };
        // The server's own account of one transfer shows beside the device's status.
        auto page =
            Page(Server("echo ready\necho '{\"event\":\"progress\",\"client\":\"10.0.0.2:2049\",\"file\":"
                        "\"fw.bin\",\"sent\":2048,\"size\":4096}'\nexec sleep 600"),
                 lcid);
        for (int row : {0, 1, 2, 3}) {
            Tick(*page, row);
        }
        save(*page, "upgrade_page");
        answer = [&](QDialog& d) {
            auto& dialog = dynamic_cast<CUpgradeConfigDlg&>(d);
            dialog.OnScan();
            save(dialog, "upgrade_dialog");
            dialog.OnUpgrade();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return page->fileServer()->state() == IFileServer::State::Ready; }, 5000));
            for (int i = 0; i < Form::kServerFirstLook; ++i) {
                dialog.OnTimer(Form::kServerTimer);
            }
            dialog.form().worker().Join();
            const auto& rows = page->form().list().rows();
            status.SetStatus(rows[0].record.mac(), 6);
            status.SetStatus(rows[2].record.mac(), 8);
            status.SetStatus(rows[3].record.mac(), 1);
            for (int i = 0; i < 40; ++i) {
                dialog.OnTimer(Form::kTransferTimer);
            }
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return page->fileServer()->Transfer("10.0.0.2").has_value(); }, 5000));
            dialog.OnTimer(Form::kStatusTimer);
            // The server's event gives 2048 / 4096, so the device's transfer column reads "50%".
            EXPECT_EQ(dialog.devices()->item(0, 3)->text(), "50%");
            page->OnTimer(MaintenancePageForm::kLiveStatusTimer);
            save(dialog, "upgrade_dialog_transfer");
            save(*page, "upgrade_page_upgrading");
            // Closing by reject leaves the dialog rejected.
            dialog.reject();
            return dialog.result();
        };
        page->OnActionClicked();
        // The lambda captures this iteration's page and `save`. Clearing it keeps a stale callback
        // from being left behind when they go out of scope.
        answer = nullptr;
    }
}

} // namespace
} // namespace cpe
