#pragma once
// Base of the block workers: a detached thread with one status flag of its
// starter's array (0 not started, 1 running, 2 done).
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

using BlockWorkerFlag = std::atomic<int32_t>;

class ThreadInstanceTypeB_cls {
public:
    explicit ThreadInstanceTypeB_cls(BlockWorkerFlag* flag);
    virtual ~ThreadInstanceTypeB_cls();
    ThreadInstanceTypeB_cls(const ThreadInstanceTypeB_cls&) = delete;
    ThreadInstanceTypeB_cls& operator=(const ThreadInstanceTypeB_cls&) = delete;

    // Starts the detached thread: it marks the flag running, runs Entry,
    // deletes the worker and marks the flag done. When no thread can be
    // started the work runs on the caller's thread. The object is not to be
    // touched afterwards.
    void Launch();

protected:
    // The block's job.
    virtual void Entry() = 0;
    // For a flag that lives in state shared with the starter: that state is
    // kept until the flag is stored, after the worker is deleted, so a
    // starter that no longer waits for this worker may let it go.
    void HoldFlagOwner(std::shared_ptr<void> owner) { mFlagOwner = std::move(owner); }

private:
    static void RunAndFinish(ThreadInstanceTypeB_cls* worker);

    BlockWorkerFlag* mStatus;
    std::shared_ptr<void> mFlagOwner;
};
