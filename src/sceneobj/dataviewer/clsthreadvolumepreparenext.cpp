/*
 * Builds one volume record on a worker thread, then unpins the steps it read.
 */
#include "sceneobj/dataviewer/clsthreadvolumepreparenext.h"

#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesnap.h"

void ThreadVolumePrepareNext_cls::Entry() {
    record->Prepare(first, second, step, fraction, std::move(state), false, time);
    first->Unpin();
    if (second) second->Unpin();
}
