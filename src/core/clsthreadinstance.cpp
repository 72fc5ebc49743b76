/*
 * Splits a job into ranges, runs them on detached threads and lets the starter learn of their end
 * by polling. CreateWorkerFlags fixes the worker count, GetWorkerRange cuts the array to match,
 * and WaitForWorkerFlags blocks until every flag is set. The release store in RunAndFinish pairs
 * with the acquire load in that wait, which is what makes the results visible to the starter.
 */
#include "core/clsthreadinstance.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsprogramstate.h"

ThreadInstance_cls::ThreadInstance_cls(WorkerFlag* flag, int32_t start, int32_t end)
    : mStart(start), mEnd(end), mStatus(flag) {}

ThreadInstance_cls::~ThreadInstance_cls() = default;

void ThreadInstance_cls::RunAndFinish(ThreadInstance_cls* worker) {
    // Read before the delete, as the pointer is a member of the worker.
    WorkerFlag* flag = worker->mStatus;
    worker->Entry();
    delete worker;
    // Last act: publishes every write of the job to the starter.
    flag->store(1, std::memory_order_release);
}

void ThreadInstance_cls::Launch() {
    try {
        std::thread(&ThreadInstance_cls::RunAndFinish, this).detach();
    } catch (const std::system_error&) {
        // No thread to be had (resource limits): do the job here rather than
        // leave the starter polling a flag nobody will set.
        wxLogDebug("worker thread could not be started; running its range on the caller's thread");
        RunAndFinish(this);
    }
}

void ThreadInstance_cls::RunHere() {
    RunAndFinish(this);
}

std::unique_ptr<WorkerFlag[]> CreateWorkerFlags(int32_t& count, int32_t size, bool oneFewer) {
    int32_t n = 1;
    if (size > 10000) n = 2;
    if (size > 100000) n = 3;
    if (size > 1000000) n = 4;
    if (size > 10000000) n = 5;
    if (size > 100000000) n = 6;
    if (oneFewer) --n;
    if (n < 1) n = 1;
    // Tested after the reduction: on a machine with 16 processors, size 20000000 gives 5 and then
    // 10, or with oneFewer 4 and then 8.
    if (n > 3 && ProcessorCount > 12) n *= 2;
    if (n > 16) n = 16;
    count = n;
    std::unique_ptr<WorkerFlag[]> flags(new WorkerFlag[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i)
        flags[i].store(0, std::memory_order_relaxed);
    return flags;
}

int32_t WorkersForWork(int64_t work, int64_t workPerWorker, int32_t maxWorkers) {
    if (maxWorkers <= 1) return 1;
    if (workPerWorker < 1) workPerWorker = 1;
    const int64_t byWork = work / workPerWorker;
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(byWork, maxWorkers)));
}

void GetWorkerRange(int32_t i, int32_t n, int32_t size, int32_t& start, int32_t& end) {
    // Rounds down: 10 elements over 3 workers give [0, 3), [3, 6) and [6, 10).
    int32_t len = n > 0 ? size / n : size;
    start = i * len;
    end = (i == n - 1) ? size : start + len;
}

void WaitForWorkerFlags(const WorkerFlag* flags, int32_t n, int sleepMs) {
    for (int32_t i = 0; i < n; ++i)
        while (flags[i].load(std::memory_order_acquire) == 0)
            wxMilliSleep(sleepMs);
}
