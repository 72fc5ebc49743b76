#pragma once
// Sorts draw-order entries by ascending key on four workers: each sorts a
// quarter, then two stages of two-ended merges (one worker from the front, one
// from the back of each pair of runs). Callers use it from 640001 entries on
// and sort smaller arrays on their own thread.
#include <cstdint>

#include "core/clssortpair.h"

constexpr int32_t kParallelSortThreshold = 640001;

// In place; the order of equal keys is not kept. Blocks the caller until done.
void ParallelSort(SortPair* pairs, int32_t count);
