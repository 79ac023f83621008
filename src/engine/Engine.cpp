#include "engine/Engine.h"

#include "core/CodePage.h"
#include "link/log.h"

#include <csignal>
#include <cstdio>

namespace cpe {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {}

Engine::~Engine() {
    Shutdown();
}

Engine::Start Engine::Begin() {
    // A file-size limit (ulimit -f) would otherwise end the process at the first write past it;
    // ignored, the write fails like one on a full disk and is handled as such.
    std::signal(SIGXFSZ, SIG_IGN);
    paths_ = options_.environment ? ResolveAppPaths(*options_.environment, options_.home)
                                  : ResolveAppPaths(options_.home);
    SetCurrentAppPaths(paths_);
    OpenLogFile();
    LOG_INFO("%s starting, application folder %s, data folder %s", options_.program, paths_.appDir.c_str(),
             paths_.dataDir.c_str());
    InstanceHolder self = options_.holder;
    self.program = self.program.empty() ? options_.program : self.program;
    self.unit = OwnServiceUnit();
    instance_.SetHolder(std::move(self));
    if (!instance_.Acquire()) {
        const std::string holder = instance_.holder() ? DescribeHolder(*instance_.holder()) : "not known";
        LOG_INFO("single instance \"%s\": %s (held by %s); this one ends", instance_.name().c_str(),
                 instance_.error().c_str(), holder.c_str());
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
    loopback_ = options_.loopback || settings_.loopback;
}

void Engine::StartStoreAndLink() {
    store_ = std::make_unique<CSqlManagement>(paths_.dataDir, [this](const std::string& message) {
        if (starting_) {
            storeError_ = message; // read by the starting thread only
        }
        if (options_.storeNotifier) {
            options_.storeNotifier(message);
        } else {
            std::fprintf(stderr, "%s: %s\n", options_.program, message.c_str());
        }
    });
    starting_ = false;
    if (!store_->IsOpen()) {
        LOG_ERROR("the device store could not be opened at %s", store_->path().c_str());
    }
    storePort_ = std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store_);
    LinkOptions linkOptions;
    linkOptions.loopback = loopback_;
    linkOptions.answerObserver = options_.answerObserver;
    linkOptions.heartbeatCheck = options_.heartbeatCheck;
    link_ = std::make_unique<AcTransmitManage>(*storePort_, linkOptions);
    linkRunning_ = link_->Init(settings_.retransmissionMax, settings_.retransmissionInterval);
    if (!linkRunning_) {
        linkError_ = link_->error();
        LOG_ERROR("link manager: %s", linkError_.c_str());
    }
    LOG_INFO("link: %s mode, retransmission %d times every %d ms", loopback_ ? "loopback" : "normal",
             settings_.retransmissionMax, settings_.retransmissionInterval);
}

void Engine::Shutdown() {
    if (link_) {
        link_->Shutdown(); // type 17 to every managed device, threads joined
    }
}

} // namespace cpe
