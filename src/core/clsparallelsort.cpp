#include "core/clsparallelsort.h"

#include <algorithm>
#include <memory>

#include "core/clsthreadsortmergeinv.h"
#include "core/clsthreadsortmergeord.h"
#include "core/clsthreadsortparallel.h"

namespace {

constexpr int kSortPollMs = 2;

std::unique_ptr<WorkerFlag[]> ZeroFlags(int n) {
    std::unique_ptr<WorkerFlag[]> flags(new WorkerFlag[static_cast<size_t>(n)]);
    for (int i = 0; i < n; ++i)
        flags[i].store(0, std::memory_order_relaxed);
    return flags;
}

} // namespace

void ParallelSort(SortPair* pairs, int32_t count) {
    if (!pairs || count <= 1) return;
    if (count < 4) {
        // Every quarter must hold an entry; so few need no threads.
        std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
        return;
    }
    const int32_t q = count / 4;
    const int32_t bounds[5] = {0, q, 2 * q, 3 * q, count};

    // Stage 1: each quarter sorted by its own worker.
    {
        std::unique_ptr<WorkerFlag[]> flags = ZeroFlags(4);
        ThreadSortParallel_cls* workers[4];
        for (int i = 0; i < 4; ++i)
            workers[i] = new ThreadSortParallel_cls(&flags[i], bounds[i], bounds[i + 1], pairs);
        for (ThreadSortParallel_cls* w : workers)
            w->Launch();
        WaitForWorkerFlags(flags.get(), 4, kSortPollMs);
    }

    // The merge stages need no zeroed scratch: every position is written.
    std::unique_ptr<SortPair[]> scratch(new SortPair[static_cast<size_t>(count)]);

    // Stage 2: quarters 0+1 and 2+3 merged into the scratch array, each pair
    // by a front and a back worker.
    {
        std::unique_ptr<WorkerFlag[]> flags = ZeroFlags(4);
        ThreadInstance_cls* workers[4] = {
            new ThreadSortMergeOrd_cls(&flags[0], pairs, scratch.get(), bounds[0], bounds[1], bounds[1],
                                       bounds[2]),
            new ThreadSortMergeInv_cls(&flags[1], pairs, scratch.get(), bounds[0], bounds[1], bounds[1],
                                       bounds[2]),
            new ThreadSortMergeOrd_cls(&flags[2], pairs, scratch.get(), bounds[2], bounds[3], bounds[3],
                                       bounds[4]),
            new ThreadSortMergeInv_cls(&flags[3], pairs, scratch.get(), bounds[2], bounds[3], bounds[3],
                                       bounds[4]),
        };
        for (ThreadInstance_cls* w : workers)
            w->Launch();
        WaitForWorkerFlags(flags.get(), 4, kSortPollMs);
    }

    // Stage 3: the two halves merged back into the caller's array.
    {
        std::unique_ptr<WorkerFlag[]> flags = ZeroFlags(2);
        ThreadInstance_cls* workers[2] = {
            new ThreadSortMergeOrd_cls(&flags[0], scratch.get(), pairs, bounds[0], bounds[2], bounds[2],
                                       bounds[4]),
            new ThreadSortMergeInv_cls(&flags[1], scratch.get(), pairs, bounds[0], bounds[2], bounds[2],
                                       bounds[4]),
        };
        for (ThreadInstance_cls* w : workers)
            w->Launch();
        WaitForWorkerFlags(flags.get(), 2, kSortPollMs);
    }
}
