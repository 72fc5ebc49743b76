#pragma once
// Links between the particles of two consecutive snapshots by ID: A.next[i]
// is the index of A's particle i in B (-1 when B lacks its ID), B.prev[j] the
// index of B's particle j in A. Built in parallel by whichever preparation
// claims the pair first (the other waits for it), and built again only when
// the IDs of either snapshot changed since (their ID revisions), not per frame.
#include <cstdint>

class ParticleSnap_cls;

// Outcomes of SkipSearchAscendingIds besides a position.
constexpr int64_t kIdPassed = -1; // a larger ID came first
constexpr int64_t kIdRanOut = -2; // the range ended first

// Skip search over IDs held ascending in [from, to): jumps `stride` ahead
// while the ID there is still below `wanted`, else steps one. Gives the first
// position of `wanted`, or kIdPassed / kIdRanOut. The one search behind both
// the snapshot links and the frame's look-up by ID.
template <class Id, class Wanted>
int64_t SkipSearchAscendingIds(const Id* ids, int64_t from, int64_t to, Wanted wanted, int64_t stride) {
    int64_t r = from;
    while (r < to) {
        if (stride > 1 && r < to - stride && ids[r + stride] < wanted) r += stride;
        const Id v = ids[r];
        if (v == wanted) return r;
        if (v > wanted) return kIdPassed;
        ++r;
    }
    return kIdRanOut;
}

// The index of `wanted` in the ascending IDs, starting near `hint` and
// widening (±10, ±100, ±1000, ±10000, then a skip search); -1 when absent.
template <class Id> int32_t FindLinkedIndex(const Id* ids, int32_t count, int32_t hint, Id wanted);

// Makes sure A's links to B exist for the IDs both hold. Returns true when A.linksToNextDone is set
// on return; false when another preparation holds the claim and did not finish
// within 5000 ms (logged), or when the snapshots cannot be linked. Duplicated
// IDs in A link only their first particle; B may hold its IDs in any order.
bool EnsureParticleLinks(ParticleSnap_cls& a, ParticleSnap_cls& b, bool oneFewerWorker);
