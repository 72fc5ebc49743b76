#pragma once
// Worker threads kept from job to job. A job is split into shares; the
// thread that submits it takes shares too, and pool threads that are free
// join in, so starting a job costs a wake-up instead of a thread's start and
// a small job is worth splitting. The submitter waits only for shares that
// some thread has begun: a job never waits for a pool thread that has not
// run yet, a busy pool only means fewer helpers, and jobs submitted at once
// from several threads, or from inside a share, all finish.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // The pool the program's jobs share. It is made on first use and never
    // destroyed: its threads sleep when idle, end with the process, and a
    // job submitted during static destruction still finds it.
    static WorkerPool& Shared();

    // Threads are made on demand, up to maxThreads in all.
    explicit WorkerPool(int32_t maxThreads = kMaxThreads);
    // Ends the idle threads and joins them; no job may be running.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs share(i, worker) once for every i in [0, shares) on the calling
    // thread (worker 0) and on at most workers - 1 pool threads (workers 1,
    // 2, ...: each worker runs its shares one after another, so per-worker
    // scratch indexed by it is never shared), and returns when every share
    // has ended; everything the shares wrote is then visible to the caller.
    // With a stop flag, shares not yet begun when it reads set are skipped.
    // When a share throws, the shares not yet begun are skipped and the
    // first exception is thrown here once no share runs any more. When no
    // thread can be made, the caller runs the shares itself.
    void Run(int32_t shares, int32_t workers, const std::function<void(int32_t share, int32_t worker)>& share,
             const std::atomic<bool>* stop = nullptr);

    // Threads made so far.
    int32_t ThreadCount() const;

    static constexpr int32_t kMaxThreads = 64;

private:
    struct Job;
    void Serve();
    // Queues the job for `helpers` pool threads, making threads as needed.
    void Offer(const std::shared_ptr<Job>& job, int32_t helpers);
    // Takes the job out of the queue (all its shares are handed out).
    void Withdraw(const std::shared_ptr<Job>& job);

    const int32_t mMaxThreads;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::shared_ptr<Job>> mJobs; // jobs that may take more helpers
    std::vector<std::thread> mThreads;
    bool mQuit = false;
};
