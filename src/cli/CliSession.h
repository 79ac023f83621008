#pragma once

#include "cli/AnswerBook.h"
#include "cli/device_output.h"
#include "engine/Engine.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace cpe::cli {

// Exit codes of cpe-cli.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitSockets = 3,
    kExitAnotherInstance = 4,
    kExitRefused = 5,
    // SIGINT or SIGTERM ended the search before a device command sent anything; 128 + SIGINT, as
    // a shell reports a program Ctrl-C ended.
    kExitInterrupted = 130,
};

// The options every command that talks to devices shares.
struct SessionArgs {
    int seconds = 5; // discovery before the command acts
    bool loopback = false;
    std::filesystem::path home;
    OutputFormat format = OutputFormat::Table;
    bool dryRun = false;
    int waitSeconds = 0; // how long a verification keeps asking; 0: the command's own default
    // What the single-instance lock tells others (serve names itself and its address).
    InstanceHolder holder;
    std::chrono::milliseconds heartbeatCheck = kHeartbeatCheckPeriod;
};

// Why the engine did not start because of the lock: the holder and how to stop it when it said.
std::string InstanceRefusal(const SingleInstanceLock& lock);

// One run of the engine for a command: the start-up with its exit codes, the discovery that
// fills the store, the devices' answers, and the pages' link and store services on it.
class CliSession {
public:
    using Clock = std::chrono::steady_clock;

    explicit CliSession(const SessionArgs& args);
    ~CliSession();

    // The engine's start-up; kExitOk when running, otherwise the exit code (the reason on `err`).
    int Start(std::ostream& err);
    // The status page's search sequence, then a pass every three seconds for `seconds`. False
    // when SIGINT or SIGTERM ended it early.
    bool Discover(int seconds, bool macFilter = false, const MacBytes& mac = {});
    // The search a device command makes before it acts (args().seconds). kExitOk, or
    // kExitInterrupted (said on `err`) when a stop signal ended it: the command then sends nothing.
    int SearchBeforeActing(std::ostream& err);
    // Start, then the search before acting: what a device command does first. kExitOk or the
    // exit code of the step that ended it.
    int StartAndSearch(std::ostream& err);
    // The device's stored record after discovery.
    std::optional<ap_info_stu> Find(const std::string& mac);

    Engine& engine() { return *engine_; }
    AnswerBook& answers() { return answers_; }
    PageLinkAdapter& link() { return engine_->devices().pageLink(); }
    PageStoreAdapter& store() { return engine_->devices().pageStore(); }
    const SessionArgs& args() const { return args_; }
    // How long a retransmitted request can stay unanswered: its sends and one more interval.
    std::chrono::milliseconds RetryBudget() const;

private:
    SessionArgs args_;
    AnswerBook answers_;
    std::unique_ptr<Engine> engine_;
};

// Waits up to `ms` for SIGINT or SIGTERM (blocked in every thread by main); true when one came.
bool WaitForStopSignal(int ms);

} // namespace cpe::cli
