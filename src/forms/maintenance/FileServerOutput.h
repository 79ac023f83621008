#pragma once

#include "forms/maintenance/file_server.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

// One stream of the file server's output cut into lines as its chunks arrive. A line that grows
// past kMaxLine is dropped up to its end: a child that writes without end must not grow our memory.
class OutputLines {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // The lines completed by `chunk`, without their line ends and surrounding blanks.
    std::vector<std::string> Take(std::string_view chunk);
    void Clear();

private:
    std::string partial_;
    bool dropping_ = false; // inside an over-long line: skip to its end
};

// What one line of the file server's standard output says: "ready" once it listens, then one
// JSON object per transfer event ({"event":"start|progress|done|error","client":"ip:port",
// "sent":N,"size":N,...}).
struct FileServerLine {
    enum class Kind { Ready, Transfer, Other };
    Kind kind = Kind::Other;
    std::string address; // the device's address: the client without its port
    FileTransfer transfer;
};
// Anything that is not one of these lines (broken JSON, missing or mistyped keys) is Other.
FileServerLine ParseFileServerLine(std::string_view line);

// The file server's standard output as the upgrade follows it: whether it said it is ready and
// the latest transfer to each device.
class FileServerOutput {
public:
    // Takes the next chunk of output; true when it held the "ready" line.
    bool Read(std::string_view chunk);
    std::optional<FileTransfer> Transfer(const std::string& address) const;
    void Clear();

private:
    OutputLines lines_;
    std::map<std::string, FileTransfer> transfers_;
};

} // namespace cpe
