// The worker pool: every share runs once, on a worker the job may have;
// jobs from several threads at once and from inside shares finish; a busy
// pool or one without threads leaves the work to the submitter; a stop or a
// throwing share skips what has not begun; idle threads do not hold up exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/clsworkerpool.h"

namespace {

// Counts how often each share ran and checks that a worker runs one share
// at a time and that its number is one the job may have.
struct ShareLog {
    explicit ShareLog(int32_t shares, int32_t workers)
        : runs(static_cast<size_t>(shares)), busy(static_cast<size_t>(workers + 1)), allowed(workers) {}
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> busy; // one per worker, and one for numbers out of range
    std::atomic<int> overlaps{0};
    int32_t allowed;

    void Run(int32_t share, int32_t worker) {
        const size_t w = worker >= 0 && worker < allowed ? static_cast<size_t>(worker) : busy.size() - 1;
        if (busy[w].exchange(1) != 0) overlaps.fetch_add(1);
        runs[static_cast<size_t>(share)].fetch_add(1);
        busy[w].store(0);
    }
};

} // namespace

TEST(WorkerPool, EveryShareRunsOnceOnAWorkerTheJobMayHave) {
    WorkerPool pool(4);
    EXPECT_EQ(pool.ThreadCount(), 0) << "threads are made when a job first asks for them";
    struct Case {
        int32_t shares, workers;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{7, 0}, Case{7, -2}, Case{3, 8},
                         Case{100, 4}, Case{1000, 6}, Case{513, 3}}) {
        const int32_t allowed = std::max(1, c.workers);
        ShareLog log(c.shares, allowed);
        // Plain writes, one element per share, read here after the call.
        std::vector<int64_t> out(static_cast<size_t>(c.shares), -1);
        pool.Run(c.shares, c.workers, [&](int32_t i, int32_t w) {
            log.Run(i, w);
            out[static_cast<size_t>(i)] = int64_t(i) * i;
        });
        int wrong = 0;
        for (int32_t i = 0; i < c.shares; ++i)
            wrong +=
                log.runs[static_cast<size_t>(i)].load() != 1 || out[static_cast<size_t>(i)] != int64_t(i) * i;
        EXPECT_EQ(wrong, 0) << c.shares << " shares on " << c.workers << " workers";
        EXPECT_EQ(log.busy.back().load(), 0);
        EXPECT_EQ(log.overlaps.load(), 0) << "a worker ran two shares at once, or a number out of range";
        if (c.workers <= 1) {
            EXPECT_EQ(pool.ThreadCount(), 0) << "a job of one worker needs no thread";
        }
    }
    EXPECT_GE(pool.ThreadCount(), 1);
    EXPECT_LE(pool.ThreadCount(), 4) << "never more threads than the pool may make";
}

// Several threads submit at once, and shares submit jobs of their own, to a
// pool with fewer threads than all of them ask for; each job gets its own
// result. A deadlock would hang here.
TEST(WorkerPool, JobsFromSeveralThreadsAndFromInsideSharesAllFinish) {
    WorkerPool pool(3);
    constexpr int kSubmitters = 4, kRounds = 40, kOuter = 12, kInner = 20;
    std::atomic<int> wrong{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < kSubmitters; ++t)
        submitters.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<int64_t> sums(kOuter, 0);
                pool.Run(kOuter, 4, [&](int32_t i, int32_t) {
                    std::vector<int64_t> parts(kInner, 0);
                    pool.Run(kInner, 3,
                             [&](int32_t j, int32_t) { parts[static_cast<size_t>(j)] = i * 100 + j + t; });
                    for (int64_t p : parts)
                        sums[static_cast<size_t>(i)] += p;
                });
                for (int i = 0; i < kOuter; ++i) {
                    // Sum over j of (i * 100 + j + t).
                    const int64_t expect =
                        int64_t(kInner) * (i * 100 + t) + int64_t(kInner) * (kInner - 1) / 2;
                    if (sums[static_cast<size_t>(i)] != expect) wrong.fetch_add(1);
                }
            }
        });
    for (std::thread& s : submitters)
        s.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(pool.ThreadCount(), 3);
}

// While every pool thread is held by another job, a job runs entirely on
// its submitter instead of waiting for a thread.
TEST(WorkerPool, ABusyPoolLeavesTheJobToItsSubmitter) {
    WorkerPool pool(1);
    std::atomic<int> holding{0};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        pool.Run(2, 2, [&](int32_t, int32_t) {
            holding.fetch_add(1);
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    // Both shares begun: one on the holder, one on the pool's only thread.
    while (holding.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const std::thread::id me = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    ShareLog log(50, 4);
    pool.Run(50, 4, [&](int32_t i, int32_t w) {
        log.Run(i, w);
        if (std::this_thread::get_id() != me || w != 0) elsewhere.fetch_add(1);
    });
    int ran = 0;
    for (const auto& r : log.runs)
        ran += r.load();
    EXPECT_EQ(ran, 50);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_FALSE(release.load()) << "the job finished while the pool thread was still held";
    release.store(true);
    holder.join();
}

// Without any thread to be had the submitter runs every share.
TEST(WorkerPool, WithoutThreadsTheSubmitterRunsEveryShare) {
    WorkerPool pool(0);
    const std::thread::id me = std::this_thread::get_id();
    int ran = 0, elsewhere = 0; // plain: only this thread may touch them
    pool.Run(30, 6, [&](int32_t, int32_t w) {
        ++ran;
        elsewhere += std::this_thread::get_id() != me || w != 0;
    });
    EXPECT_EQ(ran, 30);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(pool.ThreadCount(), 0);
}

// A stop skips the shares not yet begun; those begun end before Run returns.
// A throwing share does the same and its exception reaches the submitter;
// the pool serves the next job as before.
TEST(WorkerPool, StopAndThrowSkipTheSharesNotBegun) {
    WorkerPool pool(4);
    for (int32_t workers : {1, 4}) {
        for (bool viaThrow : {false, true}) {
            SCOPED_TRACE(std::to_string(workers) +
                         (viaThrow ? " workers, a share throws" : " workers, stopped"));
            std::atomic<bool> stop{false};
            std::atomic<int> begun{0}, ended{0}, inside{0};
            std::vector<std::atomic<int>> runs(200);
            auto share = [&](int32_t i, int32_t) {
                begun.fetch_add(1);
                inside.fetch_add(1);
                runs[static_cast<size_t>(i)].fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
                ended.fetch_add(1);
                if (i == 10) {
                    if (viaThrow) throw std::runtime_error("share 10");
                    stop.store(true);
                }
            };
            bool caught = false;
            try {
                pool.Run(200, workers, share, &stop);
            } catch (const std::runtime_error& e) {
                caught = std::string(e.what()) == "share 10";
            }
            EXPECT_EQ(caught, viaThrow);
            EXPECT_EQ(inside.load(), 0) << "a share still ran after Run returned";
            EXPECT_EQ(begun.load(), ended.load());
            EXPECT_LT(begun.load(), 200) << "the shares after the stop were skipped";
            if (workers == 1) {
                EXPECT_EQ(begun.load(), 11) << "one worker takes the shares in order";
            }
            for (const auto& r : runs)
                EXPECT_LE(r.load(), 1);
        }
    }
    std::atomic<int> after{0};
    pool.Run(20, 4, [&](int32_t, int32_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 20);
}

// The shared pool's threads, idle after a job, neither keep the process
// from ending nor fail in its static destruction.
TEST(WorkerPool, IdleThreadsOfTheSharedPoolLetTheProcessExit) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    auto useAndExit = [] {
        std::atomic<int> ran{0};
        WorkerPool::Shared().Run(64, 4, [&](int32_t, int32_t) {
            ran.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
        if (ran.load() != 64 || WorkerPool::Shared().ThreadCount() < 1) std::exit(3);
        std::exit(0);
    };
    EXPECT_EXIT(useAndExit(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
