#include "link/log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe {
namespace {

std::mutex g_logMutex;
int g_logFd = -1;
// Read without the lock: a line for no file is not worth formatting (every heartbeat logs one).
std::atomic<bool> g_logOpen{false};
std::filesystem::path g_logPath;
int g_lostLines = 0; // lines that could not be written since the last one that could
std::string g_lostReason;
std::uint64_t g_written = 0; // bytes of this run's file
std::uint64_t g_cap = kLogCapBytes;

// Errors past the cap: an eighth of it more (8 MiB at the default), then nothing at all.
constexpr std::uint64_t kErrorReserveDivisor = 8;

enum class CapState { kOpen, kErrorsOnly, kFull };
CapState g_capState = CapState::kOpen;
// Read without the lock, like g_logOpen: past the cap an INFO line is not worth formatting.
std::atomic<bool> g_infoAccepted{true};

std::string MebiText(std::uint64_t bytes) {
    constexpr std::uint64_t kMebi = 1024 * 1024;
    return bytes % kMebi == 0 ? std::to_string(bytes / kMebi) + " MiB" : std::to_string(bytes) + " bytes";
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string FileNameFor(std::time_t t) {
    std::tm tm = LocalTime(t);
    char name[80];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.log", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return name;
}

void AppendTimeStamp(std::string& line) {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm = LocalTime(std::chrono::system_clock::to_time_t(now));
    char stamp[64]; // the fields of a valid local time always fit
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d:%04d]", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    line += stamp;
}

bool WriteWhole(int fd, const std::string& line) {
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Time stamp, level, thread and origin: everything of a line before its message.
std::string LineStart(const char* signature, int level, int line) {
    std::string text;
    text.reserve(256);
    AppendTimeStamp(text);
    text += level == kLogError ? "[ERROR]" : "[INFO]";

    char thread[32];
    std::snprintf(thread, sizeof thread, "[ThreadID: %u]", static_cast<unsigned>(::gettid()));
    text += thread;

    char origin[512];
    std::snprintf(origin, sizeof origin, "[%s:%d]", signature ? signature : "", line);
    text += origin;
    return text;
}

// Under the lock: whether a line of `size` bytes at `level` may be written, and the line that
// tells the cap in its place when this one crosses it (empty when none).
bool AdmitUnderCap(int level, std::size_t size, const char* signature, int line, std::string& notice) {
    const std::uint64_t reserveEnd = g_cap + g_cap / kErrorReserveDivisor;
    switch (g_capState) {
    case CapState::kOpen:
        if (g_written + size <= g_cap) {
            return true;
        }
        g_capState = CapState::kErrorsOnly;
        g_infoAccepted = false;
        notice = LineStart(signature, kLogError, line) + "the log reached its cap of " + MebiText(g_cap) +
                 "; from here on this run writes only errors to it, at most " +
                 MebiText(g_cap / kErrorReserveDivisor) + " more\r\n";
        return level == kLogError;
    case CapState::kErrorsOnly:
        if (level != kLogError) {
            return false;
        }
        if (g_written + size <= reserveEnd) {
            return true;
        }
        g_capState = CapState::kFull;
        notice = LineStart(signature, kLogError, line) +
                 "the log's reserve for errors is used up too; nothing more is written to it this run\r\n";
        return false;
    case CapState::kFull:
        break;
    }
    return false;
}

bool WriteCounted(const std::string& text) {
    if (!WriteWhole(g_logFd, text)) {
        return false;
    }
    g_written += text.size();
    return true;
}

} // namespace

bool OpenLog(const std::filesystem::path& dataDir, std::string* error, std::uint64_t capBytes) {
    std::error_code ec;
    auto folder = dataDir / "Logs";
    std::filesystem::create_directories(folder, ec);
    auto path = folder / FileNameFor(std::time(nullptr));
    // O_EXCL: a file of that name means another run owns it, and this run goes without a log.
    // O_APPEND: every line lands at the end without a seek of its own.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) {
            *error = "cannot create " + path.string() + ": " + std::strerror(errno);
        }
        return false;
    }
    std::lock_guard lock(g_logMutex);
    if (g_logFd >= 0) {
        ::close(g_logFd);
    }
    g_logFd = fd;
    g_logPath = path;
    g_lostLines = 0;
    g_written = 0;
    g_cap = capBytes;
    g_capState = CapState::kOpen;
    g_infoAccepted = true;
    g_logOpen = true;
    return true;
}

bool WriteLog(const char* signature, int level, int line, const char* format, ...) {
    if (!g_logOpen.load(std::memory_order_relaxed) ||
        (level != kLogError && !g_infoAccepted.load(std::memory_order_relaxed))) {
        return false;
    }
    std::string text = LineStart(signature, level, line);

    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size > 0) {
        std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data() + at, static_cast<std::size_t>(size) + 1, format, args);
        text.resize(at + static_cast<std::size_t>(size));
    }
    va_end(args);
    text += "\r\n";

    // One write per line straight to the kernel: the line survives a crash of the process, and
    // the lock keeps lines of different threads from interleaving.
    std::lock_guard lock(g_logMutex);
    if (g_logFd < 0) {
        return false;
    }
    std::string capNotice;
    const bool admitted = AdmitUnderCap(level, text.size(), signature, line, capNotice);
    if (!capNotice.empty()) {
        WriteCounted(capNotice);
    }
    if (!admitted) {
        return false;
    }
    if (g_lostLines > 0) {
        // Said in a line of its own before this one, so the gap in the log is never silent.
        const std::string lost = LineStart(signature, kLogError, line) + std::to_string(g_lostLines) +
                                 " log lines before this one could not be written: " + g_lostReason + "\r\n";
        if (!WriteCounted(lost)) {
            ++g_lostLines;
            return false;
        }
        g_lostLines = 0;
    }
    if (WriteCounted(text)) {
        return true;
    }
    if (g_lostLines++ == 0) {
        g_lostReason = std::strerror(errno);
        std::fprintf(stderr, "log: cannot write %s: %s; lines are lost until it can be written\n",
                     g_logPath.c_str(), g_lostReason.c_str());
    }
    return false;
}

std::filesystem::path LogFilePath() {
    std::lock_guard lock(g_logMutex);
    return g_logPath;
}

void CloseLogForTests() {
    std::lock_guard lock(g_logMutex);
    if (g_logFd >= 0) {
        ::close(g_logFd);
    }
    g_logFd = -1;
    g_logPath.clear();
    g_logOpen = false;
}

} // namespace cpe
