#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace cpe::fileserver {

// The server's two outputs. Standard output carries "ready" and one JSON object per line for
// the upgrade dialog (start, progress, done, error); standard error carries the log for people.
// Neither may stall the transfers: a pipe on standard output that nobody reads keeps at most
// kMaxPending bytes and then drops lines, and log lines beyond kMaxLogPerSecond in one second
// are counted and summed up instead of written, so a flood of bad packets cannot block the loop.
// Safe to use from several threads; each line is written whole.
class EventOutput {
public:
    static constexpr std::size_t kMaxPending = 256 * 1024;
    static constexpr int kMaxLogPerSecond = 20;

    EventOutput(int outFd, int errFd);

    void Ready();
    void Started(const std::string& client, const std::string& file, std::uint64_t size);
    void Progress(const std::string& client, const std::string& file, std::uint64_t sent, std::uint64_t size);
    void Done(const std::string& client, const std::string& file, std::uint64_t sent, std::uint64_t size);
    void Failed(const std::string& client, const std::string& file, unsigned code, const std::string& message,
                std::uint64_t sent, std::uint64_t size);

    void Log(const std::string& text);

    // Writes what a full pipe held back; true while something is still pending.
    bool Flush();

    // Control characters of client-supplied text as '?', so a log line stays one line.
    static std::string Printable(std::string_view text);

private:
    void Line(const std::string& line);
    bool FlushLocked();
    void LogLocked(const std::string& text);

    std::mutex lock_;
    int out_;
    int err_;
    std::string pending_;
    std::uint64_t droppedLines_ = 0;
    std::chrono::steady_clock::time_point logSecond_{};
    int logCount_ = 0;
    std::uint64_t suppressed_ = 0;
};

} // namespace cpe::fileserver
