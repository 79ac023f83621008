#pragma once

// What the soak watches of its own process: /proc/self, the allocator and SQLite.
namespace cpe::soak {

struct ProcSample {
    double rssMb = 0;    // VmRSS
    int threads = 0;     // Threads
    int openFiles = 0;   // entries of /proc/self/fd
    double heapMb = 0;   // bytes in use by malloc (mallinfo2): a leak grows this, fragmentation not
    double sqliteMb = 0; // SQLite's own allocations (its page cache among them)
};

// Turns SQLite's memory statistics on and starts the library, before the store opens: the store
// turns them off for speed, and only a call before the library starts is taken.
void CountSqliteMemory();

ProcSample SampleSelf();

} // namespace cpe::soak
