// The four-worker sort against std::sort on random and degenerate inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <random>
#include <vector>

#include "core/clsparallelsort.h"

namespace {

std::vector<SortPair> MakePairs(int32_t n, const std::function<float(int32_t)>& key) {
    std::vector<SortPair> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[i] = SortPair{i, key(i)};
    return v;
}

// The result must be ascending, hold the keys std::sort gives, and keep every
// (index, key) pair of the input exactly once.
void ExpectSortedLikeStdSort(const std::vector<SortPair>& input, const char* what) {
    std::vector<SortPair> ours = input;
    ParallelSort(ours.data(), static_cast<int32_t>(ours.size()));

    std::vector<SortPair> ref = input;
    std::sort(ref.begin(), ref.end(), [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
    size_t keyMismatch = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        keyMismatch += ours[i].key != ref[i].key;
    EXPECT_EQ(keyMismatch, 0u) << what;

    // Payloads are the input positions: each must appear once, still carrying its key.
    std::vector<char> seen(input.size(), 0);
    size_t bad = 0;
    for (const SortPair& p : ours) {
        if (p.index < 0 || static_cast<size_t>(p.index) >= input.size() || seen[p.index] ||
            input[p.index].key != p.key) {
            ++bad;
            continue;
        }
        seen[p.index] = 1;
    }
    EXPECT_EQ(bad, 0u) << what;
}

} // namespace

// The split into four quarters and both merge stages run from four entries
// on; sizes of a few ten thousands exercise them fully (the sort is used from
// kParallelSortThreshold entries on, which only costs time here).
TEST(ParallelSort, RandomKeysMatchStdSort) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> wide(-1.0e6f, 1.0e6f);
    std::uniform_int_distribution<int> coarse(-50, 50); // many equal keys
    ExpectSortedLikeStdSort(MakePairs(40001, [&](int32_t) { return wide(rng); }), "40001 random keys");
    ExpectSortedLikeStdSort(MakePairs(40001, [&](int32_t) { return float(coarse(rng)); }),
                            "40001 coarse keys");
    ExpectSortedLikeStdSort(MakePairs(100003, [&](int32_t) { return wide(rng); }), "100003 random keys");
}

TEST(ParallelSort, OrderedReversedAndEqualInputs) {
    constexpr int32_t n = 40001;
    ExpectSortedLikeStdSort(MakePairs(n, [](int32_t i) { return float(i) * 0.5f; }), "already sorted");
    ExpectSortedLikeStdSort(MakePairs(n, [](int32_t i) { return float(n - i); }), "reversed");
    ExpectSortedLikeStdSort(MakePairs(n, [](int32_t) { return 3.25f; }), "all equal");
    // Quarters of unequal length, and runs that interleave at their ends.
    ExpectSortedLikeStdSort(
        MakePairs(n + 2, [](int32_t i) { return float((int64_t(i) * 7919) % 1000) - 500.0f; }),
        "count not a multiple of four");
}

TEST(ParallelSort, SmallCountsAndSignedKeys) {
    const std::vector<float> keys = {2.0f, -0.5f, 0.0f, -1.5f, 7.0f, -0.0f, 1e-30f};
    for (size_t n = 0; n <= keys.size(); ++n) {
        std::vector<SortPair> v;
        for (size_t i = 0; i < n; ++i)
            v.push_back(SortPair{int32_t(i), keys[i]});
        ExpectSortedLikeStdSort(v, "small");
    }
    std::vector<SortPair> v = {{0, 2.0f}, {1, -0.5f}, {2, 0.0f}, {3, -1.5f}};
    ParallelSort(v.data(), 4);
    EXPECT_EQ(v[0].key, -1.5f);
    EXPECT_EQ(v[1].key, -0.5f);
    EXPECT_EQ(v[2].key, 0.0f);
    EXPECT_EQ(v[3].key, 2.0f);
}

// Keys that compare unordered (NaN) must not make the merge lose or repeat
// entries; the finite keys still come out ascending. A second call on the
// same thread reuses the kept scratch.
TEST(ParallelSort, NaNKeysKeepEveryEntryAndScratchIsReused) {
    constexpr int32_t n = 50003;
    for (int round = 0; round < 2; ++round) {
        std::vector<SortPair> v = MakePairs(n, [](int32_t i) {
            return i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : float((int64_t(i) * 7919) % 4001);
        });
        ParallelSort(v.data(), n);
        std::vector<char> seen(n, 0);
        size_t repeats = 0;
        for (const SortPair& p : v)
            repeats += seen[p.index]++ != 0;
        EXPECT_EQ(repeats, 0u) << "round " << round;
        float last = -std::numeric_limits<float>::infinity();
        size_t descents = 0;
        for (const SortPair& p : v) {
            if (std::isnan(p.key)) continue;
            descents += p.key < last;
            last = p.key;
        }
        EXPECT_EQ(descents, 0u) << "round " << round;
    }
}
