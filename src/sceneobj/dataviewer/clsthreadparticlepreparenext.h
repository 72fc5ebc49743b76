#pragma once
// The worker that builds a particle object's next frame for the next sample
// time while the current frame is drawn. It reads only what it was handed
// (fully loaded snapshots, its state copies, a view copy), writes only the
// next frame, frees the copies, and sets the object's prepared flag as its
// very last act; until then the frame and the snapshots belong to it.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/clsthreadinstance.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsviewframe.h"

class ParticleForRender_cls;
class ParticleSnap_cls;

class ThreadParticlePrepareNext_cls : public ThreadInstance_cls {
public:
    explicit ThreadParticlePrepareNext_cls(WorkerFlag* prepared) : ThreadInstance_cls(prepared, 0, 0) {}

    ParticleForRender_cls* frame = nullptr;
    ParticleSnap_cls* now = nullptr;
    ParticleSnap_cls* next = nullptr;
    ParticleSnap_cls* prev = nullptr;
    ParticleSnap_cls* next2 = nullptr;
    int32_t step = 0;
    int32_t subFrame = 0;
    int32_t sampleNumber = 0;
    float fraction = 0.0f;
    double time = 0.0;
    std::unique_ptr<ObjectStateCopy_cls> own;
    std::unique_ptr<ObjectStateCopy_cls> linked; // null: the object is not linked
    ViewFrame sortView;
    bool storeValue = false;

protected:
    void Entry() override;
};
