#pragma once
// Sorts draw-order entries by ascending key on four workers: each sorts a
// quarter (radix sort on the key bits), two workers merge each pair of
// quarters, and all four merge the two halves, each taking a quarter of the
// output split at matching ranks. Callers use it from 640001 entries on and
// sort smaller arrays on their own thread.
#include <cstdint>

#include "core/clssortpair.h"

constexpr int32_t kParallelSortThreshold = 640001;

// In place; the order of equal keys is not kept. Blocks the caller until done.
// The merge scratch stays with the calling thread between calls, so the same
// thread may not sort two arrays at once (it cannot: the call blocks).
void ParallelSort(SortPair* pairs, int32_t count);
