#pragma once
// The mask worker of a volume preparation: runs the volume booleans of a
// state copy in list order over a mask of one byte per voxel (1 keeps the
// voxel). It reads only the state copy; whatever a boolean needs of other
// objects (target matrices, meshes) was resolved into the copy on the main
// thread when it was taken.
#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "core/clsthreadinstance.h"

struct AttributeSnapshot;
struct ObjectStateCopy_cls;

class ThreadCallBoolean_cls : public ThreadInstance_cls {
public:
    // What the volume booleans do, installed by their class: clear or set
    // the mask bytes over one boolean's shape, and the signature text of one
    // boolean copy. Without them a boolean keeps every voxel and signs empty.
    struct Ops {
        std::function<void(const AttributeSnapshot& boolean, const ObjectStateCopy_cls& state,
                           unsigned char* mask, int32_t nx, int32_t ny, int32_t nz, double time)>
            applyMask;
        std::function<wxString(const ObjectStateCopy_cls& state, const AttributeSnapshot& boolean,
                               double time)>
            signature;
    };
    // Main thread, before any worker starts; returns the previous ops.
    static Ops SetOps(Ops ops);
    static const Ops& GetOps();

    ThreadCallBoolean_cls(WorkerFlag* done, const ObjectStateCopy_cls& state, unsigned char* mask, int32_t nx,
                          int32_t ny, int32_t nz, double time);

protected:
    void Entry() override;

private:
    const ObjectStateCopy_cls& mState;
    unsigned char* mMask;
    int32_t mNx, mNy, mNz;
    double mTime;
};
