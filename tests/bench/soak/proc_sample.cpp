/*
 * Takes one reading of the soak's own process: resident memory and thread count parsed from
 * /proc/self/status in one pass, open descriptors counted by listing /proc/self/fd, and heap and
 * SQLite bytes converted to MB. The SQLite figure is only nonzero when CountSqliteMemory ran
 * first.
 */
#include "proc_sample.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sqlite3.h>
#include <string>

namespace cpe::soak {

void CountSqliteMemory() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
    sqlite3_initialize();
}

ProcSample SampleSelf() {
    ProcSample s;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            s.rssMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0; // kB
        } else if (line.rfind("Threads:", 0) == 0) {
            s.threads = std::atoi(line.c_str() + 8);
        }
    }
    std::error_code ec;
    // The error_code overloads keep an unreadable directory from throwing; counting just stops at
    // the error.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++s.openFiles;
    }
    constexpr double kMb = 1024.0 * 1024.0;
    s.heapMb = static_cast<double>(mallinfo2().uordblks) / kMb;
    s.sqliteMb = static_cast<double>(sqlite3_memory_used()) / kMb;
    return s; // the iterator's own descriptor is counted: the same every time
}

} // namespace cpe::soak
