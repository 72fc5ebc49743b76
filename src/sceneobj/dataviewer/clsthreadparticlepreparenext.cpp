#include "sceneobj/dataviewer/clsthreadparticlepreparenext.h"

#include "simdata/clsparticleforrender.h"

void ThreadParticlePrepareNext_cls::Entry() {
    // The 64-bit IDs are never kept by the background preparation.
    frame->PrepareData(now, next, prev, next2, step, subFrame, sampleNumber, static_cast<double>(fraction),
                       own.release(), linked.release(), time, sortView, false, storeValue, true);
}
