#include "core/clsworkerpool.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include <wx/log.h>

// One submitted job: its shares, handed out one at a time to whoever asks,
// and the count of those ended. It lives as long as its last holder, so a
// pool thread that comes to it after every share was handed out finds none
// and touches nothing of the submitter's.
struct WorkerPool::Job {
    const std::function<void(int32_t, int32_t)>* share = nullptr;
    const std::atomic<bool>* stop = nullptr;
    int32_t shares = 0;
    int32_t workers = 1;
    int32_t nextWorker = 1; // under the pool's mutex
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    int64_t done = 0;         // shares ended or skipped, under mutex
    std::exception_ptr error; // the first a share threw, under mutex

    bool Skipping() const {
        return failed.load(std::memory_order_relaxed) || (stop && stop->load(std::memory_order_relaxed));
    }

    // Takes shares until none is left and counts them as ended. The share
    // function is called only for a share taken, so only while its
    // submitter still waits.
    void Work(int32_t worker) {
        int64_t mine = 0;
        std::exception_ptr caught;
        for (int64_t i = next.fetch_add(1, std::memory_order_relaxed); i < shares;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            ++mine;
            if (Skipping()) continue;
            try {
                (*share)(static_cast<int32_t>(i), worker);
            } catch (...) {
                if (!caught) caught = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
        if (mine == 0) return;
        // The mutex also publishes this worker's writes to the submitter,
        // which reads the count under it.
        std::lock_guard<std::mutex> lock(mutex);
        // Handed over whole: the submitter ends up its only holder, so it is
        // freed on the thread that catches it.
        if (caught && !error) error = std::move(caught);
        done += mine;
        if (done == shares) finished.notify_all();
    }
};

WorkerPool& WorkerPool::Shared() {
    // Never destroyed: a static pool would be torn down while other static
    // objects' destructors or threads not yet ended may still submit, and
    // its idle threads need nothing from it once the process exits.
    static WorkerPool* const pool = new WorkerPool();
    return *pool;
}

WorkerPool::WorkerPool(int32_t maxThreads) : mMaxThreads(std::max<int32_t>(0, maxThreads)) {
    mThreads.reserve(static_cast<size_t>(mMaxThreads));
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQuit = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads)
        t.join();
}

int32_t WorkerPool::ThreadCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int32_t>(mThreads.size());
}

void WorkerPool::Serve() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mQuit || !mJobs.empty(); });
        if (mQuit) return;
        std::shared_ptr<Job> job = mJobs.front();
        if (job->next.load(std::memory_order_relaxed) >= job->shares) {
            mJobs.pop_front(); // every share handed out: nothing to help with
            continue;
        }
        const int32_t worker = job->nextWorker++;
        if (job->nextWorker >= job->workers) mJobs.pop_front();
        lock.unlock();
        job->Work(worker);
        job.reset();
        lock.lock();
    }
}

void WorkerPool::Offer(const std::shared_ptr<Job>& job, int32_t helpers) {
    int32_t threads = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const size_t wanted = static_cast<size_t>(std::min(helpers, mMaxThreads));
        while (mThreads.size() < wanted) {
            try {
                mThreads.emplace_back(&WorkerPool::Serve, this);
            } catch (const std::system_error&) {
                // No thread to be had (resource limits): the threads there
                // are, and the submitter itself, do the work.
                wxLogDebug("worker pool thread could not be started");
                break;
            }
        }
        threads = static_cast<int32_t>(mThreads.size());
        if (threads == 0) return;
        mJobs.push_back(job);
    }
    if (helpers >= threads) {
        mWake.notify_all();
    } else {
        for (int32_t i = 0; i < helpers; ++i)
            mWake.notify_one();
    }
}

void WorkerPool::Withdraw(const std::shared_ptr<Job>& job) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = std::find(mJobs.begin(), mJobs.end(), job);
    if (it != mJobs.end()) mJobs.erase(it);
}

void WorkerPool::Run(int32_t shares, int32_t workers, const std::function<void(int32_t, int32_t)>& share,
                     const std::atomic<bool>* stop) {
    if (shares <= 0) return;
    workers = std::max<int32_t>(1, std::min(workers, shares));
    const auto job = std::make_shared<Job>();
    job->share = &share;
    job->stop = stop;
    job->shares = shares;
    job->workers = workers;
    if (workers > 1) Offer(job, workers - 1);
    job->Work(0);
    if (workers > 1) Withdraw(job);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&job] { return job->done == job->shares; });
        // Taken out of the job, which a pool thread may be the last to let go.
        error = std::move(job->error);
    }
    if (error) std::rethrow_exception(error);
}
