#pragma once

#include "forms/maintenance/FileServerOutput.h"
#include "forms/maintenance/file_server.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace cpe::cli {

// cpe-fileserver as cpe-cli's child, without Qt: started on a folder (and a port when given),
// its output read on a thread ("ready", then one JSON line per transfer event), stopped by its
// pid. The window's counterpart is FileServerProcess.
class FileServerChild final : public IFileServer {
public:
    // `port` 0: the port of the server's own profile file.
    FileServerChild(std::filesystem::path program, int port);
    ~FileServerChild() override;

    bool Start(const std::string& folder) override;
    void Stop() override;
    State state() const override;
    Failure failure() const override;
    std::optional<FileTransfer> Transfer(const std::string& ip) const override;

    // The cpe-fileserver the console would use: beside the program, else in libexec.
    static std::filesystem::path DefaultProgram();

private:
    std::filesystem::path program_;
    int port_;
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::jthread reader_;
    mutable std::mutex mutex_;
    State state_ = State::Stopped;
    Failure failure_;
    FileServerOutput output_;

    void Read(int outFd, int errFd);
    void Reap(bool stopping);
};

} // namespace cpe::cli
