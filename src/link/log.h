#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The diagnostic log: one file per run under <data folder>/Logs/, named from the start time
// (YYYYMMDDhhmmss.log). Lines are written whole, one write per line, from any thread.
namespace cpe {

enum LogLevel : int { kLogInfo = 0, kLogError = 1 };

// A run's log stops taking INFO lines at this size, so a long run at a large fleet cannot fill the
// disk. Errors are still written after it, up to a further eighth of the cap.
inline constexpr std::uint64_t kLogCapBytes = 64ull * 1024 * 1024;

// Creates the log folder (with missing parents) and a new log file in it. Returns false, with the
// reason in *error when given, when the file cannot be created (for example a second process in
// the same second, or a folder that cannot be written); the process then runs without a log.
// `capBytes` is smaller only in tests.
bool OpenLog(const std::filesystem::path& dataDir, std::string* error = nullptr,
             std::uint64_t capBytes = kLogCapBytes);

// Writes one line. Any level other than kLogError is written as INFO. Returns false when there
// is no log file or the line cannot be written (a full disk): the first such line is told on
// stderr, and the next line that can be written is preceded by one saying how many were lost.
// Past the cap, the first line is replaced by an ERROR line that says so; then INFO lines are
// dropped (false) and errors written until the reserve after the cap is used up too, which a last
// line says. Callers normally use the LOG_INFO / LOG_ERROR macros.
bool WriteLog(const char* signature, int level, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The path of the open log file, empty when there is none.
std::filesystem::path LogFilePath();

// Tests only: closes the current log so that another can be opened.
void CloseLogForTests();

} // namespace cpe

// The calling function's full signature. __PRETTY_FUNCTION__ rather than std::source_location:
// clang 14 (the fuzzing compiler) cannot build libstdc++'s source_location.
#define CPE_LOG(level, ...) ::cpe::WriteLog(__PRETTY_FUNCTION__, (level), __LINE__, __VA_ARGS__)
#define LOG_INFO(...) CPE_LOG(::cpe::kLogInfo, __VA_ARGS__)
#define LOG_ERROR(...) CPE_LOG(::cpe::kLogError, __VA_ARGS__)
