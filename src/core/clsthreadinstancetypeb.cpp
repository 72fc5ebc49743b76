#include "core/clsthreadinstancetypeb.h"

#include <wx/log.h>

ThreadInstanceTypeB_cls::ThreadInstanceTypeB_cls(BlockWorkerFlag* flag)
    : wxThread(wxTHREAD_DETACHED), mStatus(flag) {}

ThreadInstanceTypeB_cls::~ThreadInstanceTypeB_cls() = default;

wxThread::ExitCode ThreadInstanceTypeB_cls::Entry() {
    mStatus->store(1, std::memory_order_relaxed);
    Work();
    mStatus->store(2, std::memory_order_release);
    return 0;
}

void ThreadInstanceTypeB_cls::Launch() {
    if (Create() == wxTHREAD_NO_ERROR && Run() == wxTHREAD_NO_ERROR) return;
    wxLogDebug("block worker could not be started; running it on the caller's thread");
    Entry();
    delete this;
}
