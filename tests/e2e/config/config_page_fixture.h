/*
 * Test fixture for the management page: it runs the page against a store in the test's folder and
 * a link manager that talks to cpe-sim. OpenPage builds the objects in dependency order: store,
 * store adapter, link, link adapter, page. It routes the page's dialogs to Answer, which runs a
 * wait dialog to its end and hands a configuration dialog to `onConfig`. DiscoverUntil drives
 * discovery and list refreshes until a condition holds, and TearDown releases the page before the
 * link and the link before the store.
 */
#pragma once

#include "SimFixture.h"
#include "engine/PageLinkAdapter.h"
#include "link/AcTransmitManage.h"
#include "pages/config/CManagementConfigDlg.h"
#include "pages/config/CManagementDlg.h"
#include "shell/window/CWaitDlg.h"
#include "store/CSqlManagement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>

namespace cpe::e2e {

// The management page on the real store (in the test's folder) and link manager, with cpe-sim;
// the configuration dialog is answered by `onConfig` and the wait dialog ticked to its end.
class RecordingMessages final : public IOperatorMessages {
public:
    // Every operator message the page shows, in order, so a test can check that none appeared.
    std::vector<std::string> shown;
    void ShowMessage(const std::string& text, MessageIcon, bool) override { shown.push_back(text); }
};

class ConfigPageFixture : public SimFixture {
protected:
    void TearDown() override {
        // The page goes first because it holds the adapters; the link is shut down and released
        // before the store, since its store adapter wraps `store`.
        page.reset();
        if (link) {
            link->Shutdown();
        }
        link.reset();
        store.reset();
        SimFixture::TearDown();
    }

    // `verify`: the link's answers are kept, so every save is followed by a fresh report.
    void OpenPage(bool loopback = true, bool verify = false) {
        store = std::make_unique<CSqlManagement>(Folder());
        ASSERT_TRUE(store->IsOpen());
        storeLink = std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store);
        LinkOptions options;
        options.loopback = loopback;
        if (verify) {
            // With `verify`, every packet the link passes to answerObserver is recorded in
            // `answers`.
            options.answerObserver = [this](const ap_packet_info& p) { answers.Record(p); };
        }
        link = std::make_unique<AcTransmitManage>(*storeLink, options);
        // Init fails the test with the link's own error text.
        ASSERT_TRUE(link->Init(3, 500)) << link->error();
        linkAdapter = std::make_unique<PageLinkAdapter>(*link);
        if (verify) {
            using std::chrono::milliseconds;
            // The first wait is 500*5 + 500 = 3000 ms.
            linkAdapter->SetAnswers(&answers,
                                    {milliseconds(500 * 5 + 500), milliseconds(500), milliseconds(0)});
        }
        storeAdapter = std::make_unique<PageStoreAdapter>(*store);
        services.link = linkAdapter.get();
        services.store = storeAdapter.get();
        services.messages = &messages;
        // The page's dialogs are not run modally; they go to Answer instead.
        services.runDialog = [this](QDialog& d) { return Answer(d); };
        ShellLook look;
        look.appDir = CPE_DEFAULT_BIN_DIR;
        page = std::make_unique<CManagementDlg>(look, services, nullptr);
        page->show();
    }

    // Repeats discovery until `done`, within `timeout`; the page refreshes along the way.
    bool DiscoverUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        QElapsedTimer clock;
        clock.start();
        qint64 nextPass = 0;
        // Every iteration processes events, refreshes the list and checks `done`, then sleeps 50
        // ms.
        while (clock.elapsed() < timeout.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (clock.elapsed() >= nextPass) {
                linkAdapter->SendDiscover();
                // The next pass time moves up by 1000 from the last target, not from now, so after
                // a slow stretch discovery is sent on back-to-back iterations until it catches up.
                nextPass += 1000;
            }
            page->RefreshList();
            if (done()) {
                return true;
            }
            QThread::msleep(50);
        }
        // One last check after the timeout, so a condition met during the final sleep still
        // counts.
        return done();
    }

    int Answer(QDialog& dialog) {
        if (auto* wait = qobject_cast<CWaitDlg*>(&dialog)) {
            // The tick count is read before ticking; the VLAN test expects 120.
            waitTicks = wait->schedule().ticks();
            // Ticks at most 1000 times, stopping as soon as the schedule reports closed; the wait
            // dialog is always answered Accepted.
            for (int i = 0; i < 1000 && !wait->schedule().closed(); ++i) {
                wait->OnTick();
            }
            return QDialog::Accepted;
        }
        auto* config = qobject_cast<CManagementConfigDlg*>(&dialog);
        // Any other dialog, or a configuration dialog with no `onConfig` set, is rejected.
        return config && onConfig ? onConfig(*config) : int(QDialog::Rejected);
    }

    // Filled only when OpenPage's `verify` is true.
    AnswerBook answers;
    std::unique_ptr<CSqlManagement> store;
    std::unique_ptr<DeviceStoreAdapter<CSqlManagement>> storeLink;
    std::unique_ptr<AcTransmitManage> link;
    std::unique_ptr<PageLinkAdapter> linkAdapter;
    std::unique_ptr<PageStoreAdapter> storeAdapter;
    RecordingMessages messages;
    PageServices services;
    std::unique_ptr<CManagementDlg> page;
    // Returns the dialog result the page sees, for example QDialog::Rejected to skip a device.
    std::function<int(CManagementConfigDlg&)> onConfig;
    int waitTicks = 0;
};

} // namespace cpe::e2e
