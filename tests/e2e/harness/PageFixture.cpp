/*
 * These are helpers for page tests. Pump lets queued Qt events run briefly, ServicesOnStack points
 * the page services at the fixture's fakes, and DefaultLook gives a look rooted at the build's
 * binary folder.
 */
#include "PageFixture.h"

#include <QCoreApplication>
#include <QThread>

namespace cpe::e2e {

namespace {
constexpr int kEventsMs = 20;
constexpr int kPauseMs = 10;
} // namespace

void PageFixtureBase::Pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, kEventsMs);
    QThread::msleep(kPauseMs);
}

PageServices& PageFixtureBase::ServicesOnStack() {
    services.link = pageLink;
    services.adapters = pageLink;
    services.store = pageStore;
    services.status = pageStore;
    services.survey = pageStore;
    services.messages = &messages;
    // Dialogs go to the test's answer callback. Without one they count as rejected, so no modal
    // dialog waits for input.
    services.runDialog = [this](QDialog& dialog) { return answer ? answer(dialog) : int(QDialog::Rejected); };
    // A test that set its own openUrl keeps it.
    if (!services.openUrl) {
        services.openUrl = [](const QUrl&) { return true; };
    }
    return services;
}

ShellLook PageFixtureBase::DefaultLook() {
    ShellLook look;
    look.appDir = CPE_DEFAULT_BIN_DIR;
    return look;
}

} // namespace cpe::e2e
