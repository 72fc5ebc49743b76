// Worker counts, range splitting and the flag protocols of range and block workers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/clsthreadcommon.h"
#include "core/clsthreadinstance.h"
#include "core/clsthreadinstancetypeb.h"
#include "core/clsprogramstate.h"

namespace {

// Sets the stored processor count for one test and restores it after.
class ProcessorCountScope {
public:
    // The initialiser saves the old count before the body overwrites the global, and the
    // destructor puts it back when the scope ends, so each table row below starts from the real
    // count.
    explicit ProcessorCountScope(int n) : mOld(ProcessorCount) { ProcessorCount = n; }
    ~ProcessorCountScope() { ProcessorCount = mOld; }

private:
    int mOld;
};

// Writes value(i) = 3 * i + 1 into its range.
class FillWorker : public ThreadInstance_cls {
public:
    // The vector is not owned. It must already have its full size and outlive the worker, which
    // writes by index and takes no lock; that works because the ranges of different workers do not
    // overlap.
    FillWorker(WorkerFlag* flag, int32_t start, int32_t end, std::vector<int64_t>* out)
        : ThreadInstance_cls(flag, start, end), mOut(out) {}

protected:
    // The start is included and the end is not, so an empty range writes nothing. The values begin
    // at 1, so an element left at the caller's -1 shows up as unwritten.
    void Entry() override {
        for (int32_t i = mStart; i < mEnd; ++i)
            (*mOut)[i] = 3 * int64_t(i) + 1;
    }

private:
    std::vector<int64_t>* mOut;
};

// Sums its block of the input into its own slot.
class BlockSumWorker : public ThreadInstanceTypeB_cls {
public:
    BlockSumWorker(BlockWorkerFlag* flag, const std::vector<int>* in, int block, int blockSize, int64_t* sum)
        : ThreadInstanceTypeB_cls(flag), mIn(in), mBlock(block), mBlockSize(blockSize), mSum(sum) {}

protected:
    // Block 2 of size 5000 covers the indices 10000 to 14999. The total is built in a local and
    // stored once at the end, in a slot that belongs to this block alone.
    void Entry() override {
        int64_t s = 0;
        for (int i = mBlock * mBlockSize; i < (mBlock + 1) * mBlockSize; ++i)
            s += (*mIn)[i];
        *mSum = s;
    }

private:
    const std::vector<int>* mIn;
    int mBlock;
    int mBlockSize;
    int64_t* mSum;
};

} // namespace

TEST(WorkerCount, FollowsSizeOneFewerAndProcessorCount) {
    struct Case {
        int32_t size;
        bool oneFewer;
        int processors;
        int32_t expected;
    };
    // The rows sit on both sides of the limits: 10000 elements give one worker and 10001 two, and
    // 2000000 elements give four on 12 processors but eight on 13. The oneFewer flag does more
    // than subtract one: on 64 processors it takes the largest size from 12 workers to 10.
    const Case cases[] = {
        {0, false, 4, 1},         {10000, false, 4, 1},       {10001, false, 4, 2},
        {100000, false, 4, 2},    {100001, false, 4, 3},      {1000001, false, 4, 4},
        {2000000, false, 4, 4},   {2000000, false, 13, 8},    {2000000, false, 12, 4},
        {2000000, true, 16, 3},   {5000, true, 16, 1},        {10000001, false, 16, 10},
        {100000001, false, 4, 6}, {100000001, false, 64, 12}, {100000001, true, 64, 10},
    };
    for (const Case& c : cases) {
        ProcessorCountScope scope(c.processors);
        // Starts at a value that cannot be a result, so a count left unset by the call would fail
        // the check.
        int32_t count = -1;
        std::unique_ptr<WorkerFlag[]> flags = CreateWorkerFlags(count, c.size, c.oneFewer);
        EXPECT_EQ(count, c.expected) << c.size << (c.oneFewer ? " one fewer" : "") << " on " << c.processors;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(flags[i].load(), 0);
    }
}

// A job gets one worker per full share of work, at least one and never more
// than it may have.
TEST(WorkerCount, WorkSizedCountsGiveEachWorkerAFullShare) {
    struct Case {
        int64_t work, perWorker;
        int32_t most, expected;
    };
    // The result is work / perWorker rounded down, then held between 1 and most: 399 / 100 gives
    // 3. A share of 0 or less counts as 1, so 5 units give 5 workers, or 4 where that is the
    // limit. The row with 2 to the power 40 needs the limit applied in 64 bits, because its low 32
    // bits are all zero.
    const Case cases[] = {
        {0, 100, 4, 1},     {99, 100, 4, 1},
        {100, 100, 4, 1},   {199, 100, 4, 1},
        {200, 100, 4, 2},   {399, 100, 4, 3},
        {400, 100, 4, 4},   {10000, 100, 4, 4},
        {10000, 100, 6, 6}, {10000, 100, 1, 1},
        {10000, 100, 0, 1}, {5, 0, 4, 4},
        {5, -3, 8, 5},      {int64_t(1) << 40, 1, 16, 16},
        {-7, 100, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkersForWork(c.work, c.perWorker, c.most), c.expected)
            << c.work << " units, " << c.perWorker << " a worker, at most " << c.most;
}

TEST(WorkerCount, RangesCoverTheArrayAndTheLastTakesTheRest) {
    struct Case {
        int32_t n;
        int32_t size;
    };
    // With 10 elements on 4 workers the shares are 2, 2, 2 and 4. With 3 elements on 5 workers the
    // share is 0, so the first four ranges are empty and the last takes all three.
    for (Case c : {Case{4, 10}, Case{3, 3}, Case{5, 3}, Case{1, 7}, Case{6, 0}}) {
        int32_t expectStart = 0;
        for (int32_t i = 0; i < c.n; ++i) {
            int32_t s = 0, e = 0;
            GetWorkerRange(i, c.n, c.size, s, e);
            // Each range must begin where the one before ended, which rules out gaps and overlaps.
            EXPECT_EQ(s, expectStart);
            EXPECT_LE(s, e);
            if (i < c.n - 1) {
                EXPECT_EQ(e - s, c.size / c.n);
            }
            expectStart = e;
        }
        EXPECT_EQ(expectStart, c.size) << c.n << " over " << c.size;
    }
}

TEST(RangeWorkers, EveryWorkerFillsItsRangeBeforeItsFlagReadsDone) {
    ProcessorCountScope scope(16);
    for (int32_t size : {7, 250001, 3000003}) {
        std::vector<int64_t> out(static_cast<size_t>(size), -1);
        int32_t n = 0;
        std::unique_ptr<WorkerFlag[]> flags = CreateWorkerFlags(n, size, false);
        std::vector<ThreadInstance_cls*> workers;
        for (int32_t i = 0; i < n; ++i) {
            int32_t s = 0, e = 0;
            GetWorkerRange(i, n, size, s, e);
            workers.push_back(new FillWorker(&flags[i], s, e, &out));
        }
        // A single worker goes through RunHere() and several through Launch(); the wait below is
        // the same, so both ways have to mark the flag as done.
        if (n == 1)
            workers[0]->RunHere();
        else
            for (ThreadInstance_cls* w : workers)
                w->Launch();
        // The output may be read only after this wait, since launched workers may still be writing
        // until then.
        WaitForWorkerFlags(flags.get(), n, 1);
        int32_t wrong = 0;
        for (int32_t i = 0; i < size; ++i)
            wrong += out[i] != 3 * int64_t(i) + 1;
        EXPECT_EQ(wrong, 0) << size << " elements on " << n << " workers";
    }
}

TEST(BlockWorkers, WaitForFreeSlotCountsOnlyRunningFlags) {
    ThreadCommon_cls common;
    common.mFlagCount = 4;
    common.mMaxRunning = 2;
    BlockWorkerFlag flags[4];
    // In these flags 1 means running and 2 finished, while 0 has not started; only the 1s count
    // towards mMaxRunning.
    flags[0] = 0;
    flags[1] = 2;
    flags[2] = 0;
    flags[3] = 2;
    common.WaitForFreeSlot(flags); // none running: returns at once

    flags[0] = 1;
    flags[2] = 1; // two running: the limit is reached until one finishes
    std::atomic<bool> finished{false};
    // The relaxed store comes before the release store of the flag, so a waiter that reads the 2
    // with acquire also sees finished as true. A wait that returned too early could find it still
    // false.
    std::thread other([&] {
        finished.store(true, std::memory_order_relaxed);
        flags[2].store(2, std::memory_order_release);
    });
    common.WaitForFreeSlot(flags);
    EXPECT_TRUE(finished.load());
    other.join();
}

TEST(BlockWorkers, ThrottledBlocksAllFinishWithTheirResults) {
    const int blocks = 40, blockSize = 5000;
    std::vector<int> in(static_cast<size_t>(blocks * blockSize));
    // Every block spans five whole runs of 0 to 999, so its sum is 5 * 499500 = 2497500.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int>(i % 1000);
    std::vector<int64_t> sums(blocks, -1);
    std::unique_ptr<BlockWorkerFlag[]> flags(new BlockWorkerFlag[blocks]);
    ThreadCommon_cls common;
    common.mFlagCount = blocks;
    common.mMaxRunning = 3;
    // Blocks 3, 10, 17, 24, 31 and 38 are marked finished before the first launch, so they take up
    // no slot and the last wait passes over them. Their sums stay at -1.
    for (int b = 0; b < blocks; ++b)
        flags[b].store(b % 7 == 3 ? 2 : 0); // some blocks need no work
    // Only this thread launches workers, so a slot found free cannot be taken by someone else
    // before the launch.
    for (int b = 0; b < blocks; ++b) {
        if (flags[b].load() == 2) continue;
        common.WaitForFreeSlot(flags.get());
        (new BlockSumWorker(&flags[b], &in, b, blockSize, &sums[b]))->Launch();
    }
    // The throttle ends with the last launch, so up to three blocks may still be running; the sums
    // are read once every flag is 2.
    for (int b = 0; b < blocks; ++b)
        while (flags[b].load(std::memory_order_acquire) != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int b = 0; b < blocks; ++b) {
        int64_t expect = 0;
        for (int i = b * blockSize; i < (b + 1) * blockSize; ++i)
            expect += in[i];
        EXPECT_EQ(sums[b], b % 7 == 3 ? -1 : expect) << "block " << b;
    }
}
