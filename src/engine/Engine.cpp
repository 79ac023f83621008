/*
 * Brings a program up in a fixed order in Begin: SIGXFSZ ignored, paths resolved, log opened,
 * single-instance lock taken, then language, settings and the device stack. A failed lock ends
 * Begin early with no device stack; store or link failures are only logged and kept in storeError_
 * and linkError_. The starting_ flag lets the store's notifier keep its message only while the
 * stack is being built. Shutdown and the destructor act only once a device stack exists.
 */
#include "engine/Engine.h"

#include "core/CodePage.h"
#include "link/log.h"

#include <csignal>
#include <cstdio>

namespace cpe {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {}

Engine::~Engine() {
    // Safe when Begin stopped at the lock or never ran: Shutdown forwards only when a device stack
    // was built.
    Shutdown();
}

Engine::Start Engine::Begin() {
    // A file-size limit (ulimit -f) would otherwise end the process at the first write past it;
    // ignored, the write fails like one on a full disk and is handled as such.
    std::signal(SIGXFSZ, SIG_IGN);
    // Tests pass their own environment; otherwise the process's own layout is used, with home as
    // the data folder.
    paths_ = options_.environment ? ResolveAppPaths(*options_.environment, options_.home)
                                  : ResolveAppPaths(options_.home);
    SetCurrentAppPaths(paths_);
    OpenLogFile();
    LOG_INFO("%s starting, application folder %s, data folder %s", options_.program, paths_.appDir.c_str(),
             paths_.dataDir.c_str());
    InstanceHolder self = options_.holder;
    // The holder's program name falls back to options_.program when the caller left it empty.
    self.program = self.program.empty() ? options_.program : self.program;
    self.unit = OwnServiceUnit();
    instance_.SetHolder(std::move(self));
    if (!instance_.Acquire()) {
        const std::string holder = instance_.holder() ? DescribeHolder(*instance_.holder()) : "not known";
        LOG_INFO("single instance \"%s\": %s (held by %s); this one ends", instance_.name().c_str(),
                 instance_.error().c_str(), holder.c_str());
        // AnotherInstance when another process holds the lock; LockFailed for any other reason it
        // could not be taken.
        return instance_.anotherInstance() ? Start::AnotherInstance : Start::LockFailed;
    }
    LoadLanguagePack();
    LoadSettings();
    StartStoreAndLink();
    return Start::Running;
}

void Engine::OpenLogFile() {
    if (!OpenLog(paths_.dataDir, &logError_)) {
        // Nowhere else to say it: the console runs on without a log.
        std::fprintf(stderr, "%s: running without a log: %s\n", options_.program, logError_.c_str());
    }
}

void Engine::LoadLanguagePack() {
    language_ = LoadLanguage(paths_.appDir, options_.lcid);
    LOG_INFO("language %u, pack %s", language_.lcid,
             language_.packLoaded ? language_.packPath.c_str() : "none");
    for (const std::string& problem : language_.problems) {
        LOG_ERROR("%s", problem.c_str());
    }
}

void Engine::LoadSettings() {
    const std::filesystem::path userFile = UserSettingsFile(paths_);
    bool userApplied = false;
    const std::filesystem::path defaults = paths_.appDir / kSettingFileName;
    std::error_code ec;
    if (!std::filesystem::exists(defaults, ec)) {
        LOG_INFO("settings: no %s, the built-in defaults apply", defaults.c_str());
    }
    // The user file is layered over the defaults file; userApplied tells whether it took part.
    settings_ = Settings::LoadLayered(defaults, userFile, &userApplied);
    if (userApplied) {
        LOG_INFO("settings: the defaults overridden by %s", userFile.c_str());
    }
    for (const std::string& line : settings_.ignored) {
        LOG_ERROR("Setting.ini: %s", line.c_str());
    }
    // Before the store and the link: both hold device texts in the console code page.
    if (!settings_.codePage.empty()) {
        SetConsoleCodePage(settings_.codePage);
    }
    // Either the command-line flag or the setting turns loopback on; neither can turn it off.
    loopback_ = options_.loopback || settings_.loopback;
}

void Engine::StartStoreAndLink() {
    DeviceStackOptions options;
    options.dataFolder = paths_.dataDir;
    options.storeNotifier = [this](const std::string& message) {
        // The notifier can fire on any thread once the stack runs; only messages raised during
        // construction, which runs on this thread, go into storeError_, so it is never written
        // while another thread reads it.
        if (starting_) {
            storeError_ = message; // read by the starting thread only
        }
        if (options_.storeNotifier) {
            options_.storeNotifier(message);
        } else {
            std::fprintf(stderr, "%s: %s\n", options_.program, message.c_str());
        }
    };
    options.link.loopback = loopback_;
    options.link.answerObserver = options_.answerObserver;
    options.link.heartbeatCheck = options_.heartbeatCheck;
    options.link.logHeartbeats = settings_.logHeartbeats;
    options.retransmissionMax = settings_.retransmissionMax;
    options.retransmissionIntervalMs = settings_.retransmissionInterval;
    devices_ = std::make_unique<DeviceStack>(std::move(options));
    // Cleared once the constructor, which opens the store, has returned; later write failures go
    // only to the notifier or stderr.
    starting_ = false;
    if (!devices_->storeOpen()) {
        LOG_ERROR("the device store could not be opened at %s", devices_->store().path().c_str());
    }
    // Opens the link's sockets and threads; a failure is recorded, and Begin still returns
    // Running.
    linkRunning_ = devices_->Start();
    if (!linkRunning_) {
        linkError_ = devices_->linkError();
        LOG_ERROR("link manager: %s", linkError_.c_str());
    }
    LOG_INFO("link: %s mode, retransmission %d times every %d ms", loopback_ ? "loopback" : "normal",
             settings_.retransmissionMax, settings_.retransmissionInterval);
}

void Engine::Shutdown() {
    if (devices_) {
        devices_->Shutdown(); // type 17 to every managed device, threads joined
    }
}

} // namespace cpe
