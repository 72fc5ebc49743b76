/*
 * Runs a block's job on a detached thread, or on the caller's when none can be started, and stores
 * its progress in the flag around the call of Entry.
 */
#include "core/clsthreadinstancetypeb.h"

#include <memory>
#include <system_error>
#include <thread>

#include <wx/log.h>

ThreadInstanceTypeB_cls::ThreadInstanceTypeB_cls(BlockWorkerFlag* flag) : mStatus(flag) {}

ThreadInstanceTypeB_cls::~ThreadInstanceTypeB_cls() = default;

void ThreadInstanceTypeB_cls::RunAndFinish(ThreadInstanceTypeB_cls* worker) {
    BlockWorkerFlag* flag = worker->mStatus;
    // Moved out of the worker so that the flag's storage outlives the delete and the final store.
    const std::shared_ptr<void> owner = std::move(worker->mFlagOwner);
    flag->store(1, std::memory_order_relaxed);
    worker->Entry();
    delete worker;
    flag->store(2, std::memory_order_release);
}

void ThreadInstanceTypeB_cls::Launch() {
    try {
        std::thread(&ThreadInstanceTypeB_cls::RunAndFinish, this).detach();
    } catch (const std::system_error&) {
        wxLogDebug("block worker could not be started; running it on the caller's thread");
        RunAndFinish(this);
    }
}
