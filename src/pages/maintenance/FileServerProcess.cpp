/*
 * Runs the file server as this object's QProcess child. Start writes the served folder into the
 * profile file, first copying the seed if the config is missing. It then launches the program with
 * --config and waits for it to start. The state goes Starting, then Ready when the stdout parser
 * reports output, or Failed or Stopped on errors and exits; each of these changes emits changed().
 * Stop sets Stopped before terminating, so the exit that follows is not treated as a failure. The
 * last non-empty stderr line becomes the failure reason.
 */
#include "pages/maintenance/FileServerProcess.h"

#include "core/ProfileFile.h"
#include "core/paths.h"
#include "link/log.h"

namespace cpe {
namespace {

// Applied twice by Stop: up to 3 s after terminate, then up to 3 s more after kill.
constexpr int kStopWaitMs = 3000;
constexpr char kProgramName[] = "cpe-fileserver";
constexpr char kServiceFolder[] = "service";
constexpr char kConfigName[] = "FileServer.ini";

// The view points into `bytes` and is only valid while that array lives; callers use it within the
// same full expression.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

// When resources sit beside the program, the shipped profile is written in place and no seed is
// needed. Otherwise the writable copy in the data folder is seeded from the shipped one.
FileServerProcess::Paths FileServerProcess::BesideConsole() {
    const AppPaths& paths = CurrentAppPaths();
    const std::filesystem::path shipped = paths.appDir / kServiceFolder / kConfigName;
    std::filesystem::path program = FindHelperProgram(PathEnvironment::Current(), kProgramName);
    if (program.empty()) {
        program = paths.appDir / kProgramName; // not there: starting it says so
    }
    if (paths.resourcesBesideProgram) {
        return {program, shipped, {}};
    }
    // The shared resources are read-only to the operator.
    return {program, paths.dataDir / kServiceFolder / kConfigName, shipped};
}

FileServerProcess::FileServerProcess(Paths paths, QObject* parent)
    : QObject(parent), paths_(std::move(paths)) {
    connect(&process_, &QProcess::readyReadStandardOutput, this, &FileServerProcess::OnOutput);
    connect(&process_, &QProcess::readyReadStandardError, this, &FileServerProcess::OnErrorOutput);
    connect(&process_, &QProcess::finished, this, &FileServerProcess::OnFinished);
    // Only a failed start is reported here; a child that started and later exits reaches
    // OnFinished instead.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Fail(-1, process_.errorString().toStdString());
        }
    });
}

FileServerProcess::~FileServerProcess() {
    Stop();
}

bool FileServerProcess::Start(const std::string& folder) {
    // Any running child is stopped first, and the old output, error lines and failure are cleared
    // so they cannot leak into this run.
    Stop();
    out_.Clear();
    err_.Clear();
    failure_ = {};
    std::string error;
    std::error_code ignored;
    // Copy errors are ignored here; a profile that still cannot be written fails at
    // WriteProfileString just below.
    if (!paths_.seed.empty() && !std::filesystem::exists(paths_.config, ignored)) {
        std::filesystem::create_directories(paths_.config.parent_path(), ignored);
        std::filesystem::copy_file(paths_.seed, paths_.config, ignored);
    }
    if (!WriteProfileString(paths_.config, "SERVER", "Directory", folder, &error)) {
        Fail(-1, paths_.config.string() + ": " + error);
        return false;
    }
    // Set before launching, so an exit before the first parsed output counts as a failure in
    // OnFinished.
    state_ = State::Starting;
    process_.setWorkingDirectory(QString::fromStdString(paths_.config.parent_path().string()));
    process_.start(QString::fromStdString(paths_.program.string()),
                   {"--config", QString::fromStdString(paths_.config.string())});
    // Qt's default wait here is 30 seconds.
    if (!process_.waitForStarted()) {
        Fail(-1, paths_.program.string() + ": " + process_.errorString().toStdString());
        return false;
    }
    LOG_INFO("file server %lld serves %s", static_cast<long long>(process_.processId()), folder.c_str());
    return true;
}

void FileServerProcess::Stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    state_ = State::Stopped; // what follows is no failure
    // Only our own child: SIGTERM lets it end its transfers and say "stopped".
    process_.terminate();
    if (!process_.waitForFinished(kStopWaitMs)) {
        LOG_ERROR("file server %lld did not stop; killed", static_cast<long long>(process_.processId()));
        process_.kill();
        process_.waitForFinished(kStopWaitMs);
    }
}

qint64 FileServerProcess::processId() const {
    // Reports 0 rather than a stale id once the child has ended.
    return process_.state() == QProcess::NotRunning ? 0 : process_.processId();
}

std::optional<FileTransfer> FileServerProcess::Transfer(const std::string& ip) const {
    return out_.Transfer(ip);
}

void FileServerProcess::OnOutput() {
    // Each read that the parser reports as meaningful sets Ready and emits changed().
    if (out_.Read(View(process_.readAllStandardOutput()))) {
        state_ = State::Ready;
        emit changed();
    }
}

void FileServerProcess::OnErrorOutput() {
    for (std::string& line : err_.Take(View(process_.readAllStandardError()))) {
        if (!line.empty()) {
            failure_.reason = std::move(line); // the last word explains an early exit
            LOG_INFO("%s", failure_.reason.c_str());
        }
    }
}

void FileServerProcess::OnFinished(int exitCode, QProcess::ExitStatus status) {
    // Drains the rest of stderr first so that the failure reason is the child's last word.
    OnErrorOutput();
    if (state_ == State::Stopped) {
        return; // we stopped it
    }
    // A crash has no usable exit code, so it is recorded as -1.
    const int code = status == QProcess::NormalExit ? exitCode : -1;
    if (state_ == State::Starting) {
        Fail(code, failure_.reason);
        return;
    }
    // A child that served and then exited on its own becomes Stopped, not Failed, with no failure
    // recorded.
    LOG_ERROR("file server ended by itself (exit code %d)", code);
    state_ = State::Stopped;
    emit changed();
}

void FileServerProcess::Fail(int exitCode, std::string reason) {
    state_ = State::Failed;
    failure_ = {exitCode, std::move(reason)};
    emit changed();
}

} // namespace cpe
