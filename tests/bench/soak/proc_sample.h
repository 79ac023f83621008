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

ProcSample SampleSelf();

} // namespace cpe::soak
