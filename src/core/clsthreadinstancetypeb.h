#pragma once
// Base of the block workers: a detached thread with one status flag of its
// starter's array (0 not started, 1 running, 2 done).
#include <atomic>
#include <cstdint>

#include <wx/thread.h>

using BlockWorkerFlag = std::atomic<int32_t>;

class ThreadInstanceTypeB_cls : public wxThread {
public:
    explicit ThreadInstanceTypeB_cls(BlockWorkerFlag* flag);
    ~ThreadInstanceTypeB_cls() override;

    // Creates and runs the detached thread; when no thread can be started the
    // work runs on the caller's thread. The object is not to be touched after.
    void Launch();

protected:
    // The block's job; Entry marks the flag running before and done after it.
    virtual void Work() = 0;
    ExitCode Entry() override;

    BlockWorkerFlag* mStatus;
};
