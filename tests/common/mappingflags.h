#pragma once
// The VmFlags line of the mapping that holds an address, from
// /proc/self/smaps (" hg" there: advised for huge pages); empty when none.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace testutil {

inline std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long long lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &lo, &hi) == 2 && line.find(':') > line.find(' ')) {
            inside = a >= lo && a < hi;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return std::string();
}

} // namespace testutil
