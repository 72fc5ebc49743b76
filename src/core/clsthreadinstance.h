#pragma once
// Base of the range workers: a detached thread that works on [start, end) of
// its starter's arrays and, as its last act, marks its done flag. The starter
// polls the flags and touches the arrays only after every flag reads done.
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/thread.h>

// One done flag of a range worker: 0 not done, 1 done.
using WorkerFlag = std::atomic<unsigned char>;

class ThreadInstance_cls : public wxThread {
public:
    ThreadInstance_cls(WorkerFlag* flag, int32_t start, int32_t end);
    ~ThreadInstance_cls() override;

    // Creates and runs the detached thread. When the system cannot start one,
    // the work runs here on the caller's thread instead and the object is
    // deleted: either way the object must not be touched afterwards.
    void Launch();

    // Runs the work on the caller's thread, marks the flag and deletes the
    // object without starting a thread (for a job that gets one worker).
    void RunHere();

protected:
    // The job of a range worker, without the flag; Entry runs it and then
    // stores the flag.
    virtual void Work() = 0;
    ExitCode Entry() override;

    WorkerFlag* mStatus;
    int32_t mStart;
    int32_t mEnd;
};

// Chooses the worker count of a job of the given size and returns that many
// zeroed done flags: 1 worker up to 10000 elements, one more per factor of ten
// up to 6, one fewer on request (never below 1), doubled above 3 on machines
// with more than twelve processors, never more than 16.
std::unique_ptr<WorkerFlag[]> CreateWorkerFlags(int32_t& count, int32_t size, bool oneFewer);

// The range [start, end) of worker i of n over size elements; the last worker
// also takes the remainder.
void GetWorkerRange(int32_t i, int32_t n, int32_t size, int32_t& start, int32_t& end);

// Returns when each of the n flags reads done, looking at them in order and
// sleeping sleepMs between looks.
void WaitForWorkerFlags(const WorkerFlag* flags, int32_t n, int sleepMs);
