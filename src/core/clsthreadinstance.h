#pragma once
// Base of the range workers: a detached thread that works on [start, end) of
// its starter's arrays and, as its last act, marks its done flag. The starter
// polls the flags and touches the arrays only after every flag reads done.
#include <atomic>
#include <cstdint>
#include <memory>

// One done flag of a range worker: 0 not done, 1 done.
using WorkerFlag = std::atomic<unsigned char>;

class ThreadInstance_cls {
public:
    ThreadInstance_cls(WorkerFlag* flag, int32_t start, int32_t end);
    virtual ~ThreadInstance_cls();
    ThreadInstance_cls(const ThreadInstance_cls&) = delete;
    ThreadInstance_cls& operator=(const ThreadInstance_cls&) = delete;

    // Starts the detached thread, which runs Entry, deletes the worker and
    // then marks the flag. When the system cannot start a thread the work
    // runs here on the caller's thread instead. Either way the object must
    // not be touched afterwards.
    void Launch();

    // Runs the work on the caller's thread, deletes the worker and marks the
    // flag, without a thread (for a job that gets one worker).
    void RunHere();

protected:
    // The job on [mStart, mEnd); the flag is marked after it by the base.
    virtual void Entry() = 0;

    int32_t mStart;
    int32_t mEnd;

private:
    // Entry, then delete, then the flag: after the flag nothing of the worker
    // remains that the starter could race with.
    static void RunAndFinish(ThreadInstance_cls* worker);

    WorkerFlag* mStatus;
};

// Chooses the worker count of a job of the given size and returns that many
// zeroed done flags: 1 worker up to 10000 elements, one more per factor of ten
// up to 6, one fewer on request (never below 1), doubled above 3 on machines
// with more than twelve processors, never more than 16.
std::unique_ptr<WorkerFlag[]> CreateWorkerFlags(int32_t& count, int32_t size, bool oneFewer);

// Workers worth using for a job of `work` units (voxels, particles, or
// their worth) when each worker should have at least `workPerWorker` of them:
// between 1 and maxWorkers. Each worker more costs a wake-up of a pool thread
// (WorkerPool) and its share of the job's bookkeeping, so a job too small to
// pay for that gets fewer workers than it may have.
int32_t WorkersForWork(int64_t work, int64_t workPerWorker, int32_t maxWorkers);

// The range [start, end) of worker i of n over size elements; the last worker
// also takes the remainder.
void GetWorkerRange(int32_t i, int32_t n, int32_t size, int32_t& start, int32_t& end);

// Returns when each of the n flags reads done, looking at them in order and
// sleeping sleepMs between looks.
void WaitForWorkerFlags(const WorkerFlag* flags, int32_t n, int sleepMs);
