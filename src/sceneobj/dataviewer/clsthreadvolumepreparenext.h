#pragma once
// The worker that builds a volume box's next per-frame record for the next
// sample time while the current one is drawn. It reads only the two steps it
// was handed (loaded and pinned by its starter) and its state copy, writes
// only the next record, unpins the steps, and then marks the object's
// prepared flag; until then the record and the steps belong to it.
#include <cstdint>
#include <memory>

#include "core/clsthreadinstance.h"
#include "simdata/clsobjectstatecopy.h"

class VolumeForRender_cls;
class VolumeSnap_cls;

class ThreadVolumePrepareNext_cls : public ThreadInstance_cls {
public:
    explicit ThreadVolumePrepareNext_cls(WorkerFlag* prepared) : ThreadInstance_cls(prepared, 0, 0) {}

    VolumeForRender_cls* record = nullptr;
    VolumeSnap_cls* first = nullptr;
    VolumeSnap_cls* second = nullptr; // null: no blend
    int32_t step = 0;
    float fraction = 0.0f;
    double time = 0.0;
    std::unique_ptr<ObjectStateCopy_cls> state;

protected:
    void Entry() override;
};
