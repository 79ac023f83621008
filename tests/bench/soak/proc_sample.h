#pragma once

// What the soak watches of its own process, read from /proc/self.
namespace cpe::soak {

struct ProcSample {
    double rssMb = 0;  // VmRSS
    int threads = 0;   // Threads
    int openFiles = 0; // entries of /proc/self/fd
};

ProcSample SampleSelf();

} // namespace cpe::soak
