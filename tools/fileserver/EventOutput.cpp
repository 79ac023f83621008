/*
 * Formats transfer events as single-line JSON objects and log text, and writes both without
 * blocking the caller. Event lines go through Line into pending_, which FlushLocked writes as far
 * as standard output takes it. When standard output is a pipe it is made non-blocking, so a full
 * pipe leaves the rest in pending_ for a later Flush. Log lines go straight to standard error
 * through LogLocked, limited to kMaxLogPerSecond per one-second window. Every public method takes
 * lock_, and the Locked helpers expect it already held.
 */
#include "EventOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe::fileserver {

namespace {

std::string Dump(const nlohmann::ordered_json& j) {
    // Invalid UTF-8 in client-supplied names is replaced instead of making dump throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json Event(const char* name, const std::string& client, const std::string& file) {
    return {{"event", name}, {"client", client}, {"file", file}};
}

// Writes as much as the descriptor takes now; returns the count or -1 on a hard error.
ssize_t WriteSome(int fd, const std::string& bytes) {
    ssize_t n = 0;
    do {
        // Only calls interrupted by a signal are retried.
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    // A full non-blocking descriptor counts as zero bytes written, so the caller keeps everything.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    return n;
}

} // namespace

EventOutput::EventOutput(int outFd, int errFd) : out_(outFd), err_(errFd) {
    struct stat st {};
    // Only a pipe is made non-blocking; a file or terminal keeps blocking writes.
    if (fstat(out_, &st) == 0 && S_ISFIFO(st.st_mode)) {
        const int flags = fcntl(out_, F_GETFL);
        if (flags >= 0) {
            fcntl(out_, F_SETFL, flags | O_NONBLOCK);
        }
    }
}

std::string EventOutput::Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes 0x00 to 0x1F and DEL become '?'; bytes from 0x80 up stay, so UTF-8 text passes
        // unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return out;
}

void EventOutput::Ready() {
    Line("ready");
}

void EventOutput::Started(const std::string& client, const std::string& file, std::uint64_t size) {
    auto j = Event("start", client, file);
    j["size"] = size;
    Line(Dump(j));
}

void EventOutput::Progress(const std::string& client, const std::string& file, std::uint64_t sent,
                           std::uint64_t size) {
    auto j = Event("progress", client, file);
    j["sent"] = sent;
    j["size"] = size;
    Line(Dump(j));
}

void EventOutput::Done(const std::string& client, const std::string& file, std::uint64_t sent,
                       std::uint64_t size) {
    auto j = Event("done", client, file);
    j["sent"] = sent;
    j["size"] = size;
    Line(Dump(j));
}

void EventOutput::Failed(const std::string& client, const std::string& file, unsigned code,
                         const std::string& message, std::uint64_t sent, std::uint64_t size) {
    auto j = Event("error", client, file);
    j["code"] = code;
    j["message"] = message;
    j["sent"] = sent;
    j["size"] = size;
    Line(Dump(j));
}

void EventOutput::Line(const std::string& line) {
    const std::lock_guard<std::mutex> lock(lock_);
    // A line is kept whole or dropped whole: with 262100 bytes pending, a 60-byte line needs
    // 262161 bytes, which exceeds the 262144 limit, so it is dropped and counted.
    if (pending_.size() + line.size() + 1 > kMaxPending) {
        ++droppedLines_;
        return;
    }
    pending_ += line;
    pending_ += '\n';
    FlushLocked();
}

bool EventOutput::Flush() {
    const std::lock_guard<std::mutex> lock(lock_);
    return FlushLocked();
}

bool EventOutput::FlushLocked() {
    if (!pending_.empty()) {
        const ssize_t n = WriteSome(out_, pending_);
        if (n < 0) {
            pending_.clear(); // nobody reads any more (closed pipe): keep serving
        } else {
            pending_.erase(0, static_cast<std::size_t>(n));
        }
    }
    // The drop count is reported only after the backlog has drained, and it goes to the log
    // because standard output is the congested side.
    if (pending_.empty() && droppedLines_ > 0) {
        LogLocked(std::to_string(droppedLines_) + " output lines dropped: standard output was not read");
        droppedLines_ = 0;
    }
    return !pending_.empty();
}

void EventOutput::Log(const std::string& text) {
    const std::lock_guard<std::mutex> lock(lock_);
    LogLocked(text);
}

void EventOutput::LogLocked(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    // A new window starts at the first log line after a full second has passed, so the count
    // suppressed in the previous window is written only when such a later line arrives.
    if (now - logSecond_ >= std::chrono::seconds(1)) {
        if (suppressed_ > 0) {
            const std::string note =
                "cpe-fileserver: " + std::to_string(suppressed_) + " further log lines suppressed\n";
            WriteSome(err_, note);
        }
        logSecond_ = now;
        logCount_ = 0;
        suppressed_ = 0;
    }
    // With the limit of 20, the 21st and later lines of a window are counted, not written.
    if (++logCount_ > kMaxLogPerSecond) {
        ++suppressed_;
        return;
    }
    WriteSome(err_, "cpe-fileserver: " + Printable(text) + "\n");
}

} // namespace cpe::fileserver
