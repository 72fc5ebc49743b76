#pragma once
// One draw-order entry: the element's index and its sort key. Eight bytes,
// index first; only the key takes part in comparisons.
#include <cstdint>

struct SortPair {
    int32_t index;
    float key;
};
static_assert(sizeof(SortPair) == 8, "draw-order entries are eight bytes");
