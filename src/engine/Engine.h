#pragma once

#include "core/Settings.h"
#include "core/paths.h"
#include "core/single_instance.h"
#include "engine/DeviceStack.h"
#include "lang/language.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cpe {

struct EngineOptions {
    const char* program = "";          // named in the log's first line
    std::filesystem::path home;        // --home: the data folder; empty for the default
    bool loopback = false;             // --loopback; [Setting] Loopback=1 turns it on as well
    std::optional<std::uint32_t> lcid; // --lcid; empty: Language.ini, then the locale
    // Told when data.mdb cannot be opened (on the starting thread) and when it cannot be written
    // while running (on the thread of the failing write, which may be any). Without one the
    // texts go to stderr.
    CSqlManagement::Notifier storeNotifier;
    // Tests lay out their own application folder; empty: the process's own.
    std::optional<PathEnvironment> environment;
    std::function<void(const ap_packet_info&)> answerObserver; // handed to the link (LinkOptions)
    // What the single-instance lock tells a program it refuses; the program defaults to
    // `program`, the systemd unit is found by the engine.
    InstanceHolder holder;
    std::chrono::milliseconds heartbeatCheck = kHeartbeatCheckPeriod; // handed to the link
};

// The engine every program runs on, brought up in one order: paths, log, the single-instance lock,
// language, settings (with the console code page), then the device stack (the store, the link
// wired to it and the forms' seams on both). Destruction takes it down in reverse: the link
// releases the devices (type 17) and joins its threads before the store deletes data.mdb.
class Engine {
public:
    enum class Start { Running, AnotherInstance, LockFailed };

    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Stops only at the lock: a store that cannot open or sockets that cannot bind are logged
    // and left to the program to judge (the window still comes up; cpe-cli ends).
    Start Begin();
    // The link's ordered shutdown; the store stays until destruction.
    void Shutdown();

    const AppPaths& paths() const { return paths_; }
    const Settings& settings() const { return settings_; }
    const LanguageInfo& language() const { return language_; }
    bool loopback() const { return loopback_; }
    const SingleInstanceLock& instance() const { return instance_; }
    SingleInstanceLock& instance() { return instance_; }

    bool storeOpen() const { return devices_ && devices_->storeOpen(); }
    bool linkRunning() const { return linkRunning_; }
    // Why data.mdb could not be opened at start-up (empty when it opened).
    const std::string& storeError() const { return storeError_; }
    const std::string& linkError() const { return linkError_; }
    // Why the run has no log (empty when it has one).
    const std::string& logError() const { return logError_; }

    // Valid after Begin() returned Running.
    DeviceStack& devices() { return *devices_; }
    CSqlManagement& store() { return devices_->store(); }
    AcTransmitManage& link() { return devices_->link(); }

private:
    EngineOptions options_;
    AppPaths paths_;
    SingleInstanceLock instance_;
    Settings settings_;
    LanguageInfo language_;
    bool loopback_ = false;
    std::string storeError_;
    std::string linkError_;
    std::string logError_;
    bool starting_ = true; // until the store is open
    bool linkRunning_ = false;
    std::unique_ptr<DeviceStack> devices_;

    void OpenLogFile();
    void LoadLanguagePack();
    void LoadSettings();
    void StartStoreAndLink();
};

} // namespace cpe
