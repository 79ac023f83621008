#pragma once

#include "forms/maintenance/FileServerOutput.h"
#include "forms/maintenance/file_server.h"

#include <QObject>
#include <QProcess>
#include <filesystem>

namespace cpe {

// cpe-fileserver as the console's child: the folder goes into its profile file (key "Directory"
// of section "SERVER", nothing else is touched), the child's output is read as it comes, and
// Stop ends exactly this child. The console never looks for servers by name.
class FileServerProcess final : public QObject, public IFileServer {
    Q_OBJECT
public:
    struct Paths {
        std::filesystem::path program; // cpe-fileserver
        std::filesystem::path config;  // its FileServer.ini
        std::filesystem::path seed;    // copied to `config` first when that does not exist yet
    };
    // The console's own server: beside it in a build tree, with service/FileServer.ini there; an
    // installed console finds it in libexec and keeps a writable copy of the shipped profile file
    // in its data folder.
    static Paths BesideConsole();

    explicit FileServerProcess(Paths paths, QObject* parent = nullptr);
    ~FileServerProcess() override;

    bool Start(const std::string& folder) override;
    void Stop() override;
    State state() const override { return state_; }
    Failure failure() const override { return failure_; }
    std::optional<FileTransfer> Transfer(const std::string& ip) const override;
    // The child's process id while it runs, else 0.
    qint64 processId() const;

signals:
    void changed();

private:
    Paths paths_;
    QProcess process_;
    State state_ = State::Stopped;
    Failure failure_;
    FileServerOutput out_;
    OutputLines err_;

    void OnOutput();
    void OnErrorOutput();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void Fail(int exitCode, std::string reason);
};

} // namespace cpe
