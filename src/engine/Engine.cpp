#include "engine/Engine.h"

#include "core/CodePage.h"
#include "link/log.h"

namespace cpe {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {}

Engine::~Engine() {
    Shutdown();
}

Engine::Start Engine::Begin() {
    paths_ = ResolveAppPaths(options_.home);
    SetCurrentAppPaths(paths_);
    OpenLog(paths_.dataDir);
    LOG_INFO("%s starting, application folder %s, data folder %s", options_.program, paths_.appDir.c_str(),
             paths_.dataDir.c_str());
    if (!instance_.Acquire()) {
        LOG_INFO("single instance \"%s\": %s; this one ends", instance_.name().c_str(),
                 instance_.error().c_str());
        return instance_.anotherInstance() ? Start::AnotherInstance : Start::LockFailed;
    }
    language_ = LoadLanguage(paths_.appDir, options_.lcid);
    LOG_INFO("language %u, pack %s", language_.lcid,
             language_.packLoaded ? language_.packPath.c_str() : "none");
    LoadSettings();
    StartStoreAndLink();
    return Start::Running;
}

void Engine::LoadSettings() {
    const std::filesystem::path userFile = UserSettingsFile(paths_);
    bool userApplied = false;
    settings_ = Settings::LoadLayered(paths_.appDir / kSettingFileName, userFile, &userApplied);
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
        storeError_ = message;
        if (options_.storeNotifier) {
            options_.storeNotifier(message);
        }
    });
    if (!store_->IsOpen()) {
        LOG_ERROR("the device store could not be opened at %s", store_->path().c_str());
    }
    storePort_ = std::make_unique<DeviceStoreAdapter<CSqlManagement>>(*store_);
    LinkOptions linkOptions;
    linkOptions.loopback = loopback_;
    linkOptions.answerObserver = options_.answerObserver;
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
