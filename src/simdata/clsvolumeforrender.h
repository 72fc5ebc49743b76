#pragma once
// The voxels drawn for one frame of a volume object: the loaded step, or a
// blend of two steps at a fraction, reduced by the object's volume downsizers
// and masked by its volume booleans (both read from the state copy by their
// class names). Rebuilt only when step, fraction, size or the data processors
// changed; consumers see a new result by the change counter.
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"
#include "core/clsthreadinstance.h"
#include "simdata/clsvolumeexporter.h"

struct ObjectStateCopy_cls;
struct VolumeDownsizing;
class VolumeSnap_cls;

class VolumeForRender_cls : public VolumeExporter {
public:
    VolumeForRender_cls();
    ~VolumeForRender_cls();

    // Frees the voxels and the mask and forgets size, step and fraction.
    void FreeArrays();
    // Builds the voxels from the first step (and the second at the fraction).
    // Where nothing changes the step's voxels (no downsizing, no mask, no
    // blend) the frame shares them instead of copying; voxels of its own are
    // charged to the memory account first, and a frame that does not fit is
    // left empty (RefusedBytes tells what it needed). The caller keeps both
    // steps pinned until this returns. The state copy is deleted before it
    // returns, on every path.
    void Prepare(const VolumeSnap_cls* first, const VolumeSnap_cls* second, int32_t stepIndex,
                 double fraction, std::unique_ptr<ObjectStateCopy_cls> state, bool force, double time);
    // What the data processors of a state copy contribute to the result.
    static wxString MakeDataProcSignature(const ObjectStateCopy_cls& state, double time);

    int32_t GetStepIndex() const { return mStepIndex; }
    float GetFraction() const { return mFraction; }
    int32_t GetChangeCounter() const { return mChangeCounter; }
    const wxString& GetDataProcSignature() const { return mDataProcSignature; }
    const wxString& GetFirstPath() const { return mFirstPath; }
    const wxString& GetSecondPath() const { return mSecondPath; }
    double GetTime() const { return mTime; }
    const unsigned char* GetMask() const { return mMask.get(); }
    // Whether the voxels are a step's own, shared as they are.
    bool SharesStep() const { return mShared; }
    // Bytes the frame holds in the memory account of its own: voxels not
    // shared with a step, the mask and the texture.
    int64_t HeldBytes() const;
    // Bytes the last preparation needed and did not get; 0 when it fitted.
    int64_t RefusedBytes() const { return mRefusedBytes; }

    // Set by the volume object once it uploaded these voxels as a 3-D texture.
    unsigned char textureUploaded = 0;
    uint32_t textureName = 0;
    // The texture's memory, which the GL driver holds beside the voxels;
    // the volume object charges it before an upload and gives it back with
    // the texture.
    MemoryAccount::Charge textureCharge;

private:
    // The downsizing of the state copy's enabled "Volume Downsize" entries.
    VolumeDownsizing Downsizing(const ObjectStateCopy_cls& state);
    void CopyOrBlend(const VolumeSnap_cls& a, const VolumeSnap_cls* b, float f);
    void DownsampleOrBlend(const VolumeSnap_cls& a, const VolumeSnap_cls* b, float f);
    void GatherMask();
    // Voxels of this frame's own for n samples; false when the account
    // refused them.
    bool OwnVoxels(int64_t n, bool wide);
    bool MakeMask(int64_t n);

    std::unique_ptr<unsigned char[]> mMask;
    MemoryAccount::Charge mMaskCharge;
    bool mShared = false;
    int64_t mRefusedBytes = 0;
    int64_t mAllocVoxels = 0;
    int64_t mAllocMask = 0;
    int32_t mStepIndex = -1;
    float mFraction = -1.0f;
    wxString mDataProcSignature;
    WorkerFlag mMaskDone{1};
    wxString mFirstPath, mSecondPath;
    double mTime = 0.0;
    int32_t mChangeCounter = 0;
    bool mDownsizeLogged = false;
    bool mMismatchLogged = false;
};
