/*
 * Gathers the worker's fields into one input and runs the frame's preparation with it; both state
 * copies are released into that input, so the worker owns neither once PrepareData is called.
 */
#include "sceneobj/dataviewer/clsthreadparticlepreparenext.h"

#include "simdata/clsparticleforrender.h"

void ThreadParticlePrepareNext_cls::Entry() {
    // The 64-bit IDs are never kept by the background preparation.
    ParticlePrepareInput in;
    in.now = now;
    in.next = next;
    in.prev = prev;
    in.next2 = next2;
    in.step = step;
    in.subStep = subFrame;
    in.globalFrame = sampleNumber;
    in.fraction = static_cast<double>(fraction);
    in.modifierState = own.release();
    in.materialState = linked.release();
    in.time = time;
    in.view = sortView;
    in.keepValues = storeValue;
    in.isNext = true;
    frame->PrepareData(in);
}
