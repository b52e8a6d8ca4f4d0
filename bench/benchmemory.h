#pragma once
// What the memory benchmarks read of their own process: the resident size
// the kernel gives, and glibc's heap in use (all arenas), which leaves out
// what the allocator keeps for itself.
#include <fstream>
#include <malloc.h>
#include <string>

inline long rssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

inline double heapInUseKb() { return double(mallinfo2().uordblks) / 1024.0; }
