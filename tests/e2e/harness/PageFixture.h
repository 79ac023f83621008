#pragma once

#include "StackFixture.h"
#include "pages/common/QtPageServices.h"
#include "shell/window/ShellLook.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace cpe::e2e {

// A page (offscreen) on the device stack with the services the console hands its pages; the
// dialogs it opens go to `answer`. Waits run the event loop.
class PageFixtureBase : public StackFixture {
protected:
    void Pump() override;
    // `services` with the stack's seams, the recorded messages and `answer` filled in; what a
    // test set there before (a file chooser) stays.
    PageServices& ServicesOnStack();

    RecordingMessages messages;
    std::function<int(QDialog&)> answer;
    PageServices services;
    ShellLook look = DefaultLook();

private:
    static ShellLook DefaultLook();
};

template <typename Page>
class PageFixture : public PageFixtureBase {
protected:
    void TearDown() override {
        page.reset();
        PageFixtureBase::TearDown();
    }

    // Opens the stack and shows the page (`Shown`, a kind of `Page`) on it.
    template <typename Shown = Page>
    void OpenPage(DeviceStackOptions options) {
        OpenStack(std::move(options));
        if (HasFatalFailure()) {
            return;
        }
        page = std::make_unique<Shown>(look, ServicesOnStack(), nullptr);
        page->show();
    }
    template <typename Shown = Page>
    void OpenPage(bool loopback = true) {
        OpenPage<Shown>(StackOptions(loopback));
    }

    // Discovery every second until `done`, the page's list refreshed on every step.
    bool DiscoverUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return StackFixture::DiscoverUntil(
            [&] {
                page->RefreshList();
                return done();
            },
            timeout);
    }

    std::unique_ptr<Page> page;
};

} // namespace cpe::e2e
