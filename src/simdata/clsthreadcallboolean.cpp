/*
 * Carries a volume mask through the booleans of a state copy by way of installed functions. Entry
 * walks the attributes in list order, because each boolean works on the mask the ones before it
 * left.
 */
#include "simdata/clsthreadcallboolean.h"

#include <utility>

#include "param/clsattributesnapshot.h"
#include "param/clsmodifierfactory.h"
#include "simdata/clsobjectstatecopy.h"

namespace {
ThreadCallBoolean_cls::Ops& Installed() {
    static ThreadCallBoolean_cls::Ops ops;
    return ops;
}
} // namespace

ThreadCallBoolean_cls::Ops ThreadCallBoolean_cls::SetOps(Ops ops) {
    // After the swap the parameter holds the previous functions, so the caller gets them back and
    // can reinstall them.
    std::swap(Installed(), ops);
    return ops;
}

const ThreadCallBoolean_cls::Ops& ThreadCallBoolean_cls::GetOps() {
    return Installed();
}

// The state copy is held by reference and the mask by pointer: both must outlive the worker.
ThreadCallBoolean_cls::ThreadCallBoolean_cls(WorkerFlag* done, const ObjectStateCopy_cls& state,
                                             unsigned char* mask, int32_t nx, int32_t ny, int32_t nz,
                                             double time)
    : ThreadInstance_cls(done, 0, 1), mState(state), mMask(mask), mNx(nx), mNy(ny), mNz(nz), mTime(time) {}

void ThreadCallBoolean_cls::Entry() {
    const Ops& ops = GetOps();
    if (!ops.applyMask) return;
    for (const auto& a : mState.attributes)
        if (a && EnabledVolumeRole(*a) == VolumeRole::Boolean)
            ops.applyMask(*a, mState, mMask, mNx, mNy, mNz, mTime);
}
