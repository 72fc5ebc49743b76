// Loaded into the output-run benchmark (LD_PRELOAD) by trim_rounds.py: the
// allocator's hand-back of free memory to the system does nothing, so the
// program runs as it would if it never handed memory back. The program
// itself is not changed.
#include <cstddef>

extern "C" int malloc_trim(size_t) {
    return 0;
}
