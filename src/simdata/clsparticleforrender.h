#pragma once
// One drawable frame of a particle viewer: the particles of the current data
// step interpolated toward the neighbouring steps, with sizes, weights,
// colour-curve coordinates, material flags, a draw order, and the material
// colour table the shaders read. Filled by PrepareData on one thread at a
// time (the main thread for the current frame, a background thread for the
// next); readers wait until that call has returned. No GL is touched here:
// the drawing side owns the colour texture's GL name and uploads the table.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>

#include "core/clssortpair.h"
#include "simdata/clsviewframe.h"

class LuaHost;
class ParamGroup;
class ThreadInstance_cls;
class ParticleSnap_cls;
struct AttributeSnapshot;
struct ObjectStateCopy_cls;

// At most this many particle materials take part in the per-particle tables.
constexpr int kParticleMaterialMax = 10;
// Script hosts kept per frame, one per interpolation-worker slot.
constexpr int kParticleWorkerSlots = 16;

// The material flag byte of a particle material copy: blend type in bits 0-1,
// 4 for the pseudo-sphere shaders, 8 for the "No Rendering" shaders, 16 when
// textured, 32 x texture index, 128 when the point shader is "Point".
uint8_t ParticleMaterialFlag(const AttributeSnapshot& material);

// The channel group of colour curve `index` of a state copy, clamped to the
// curves there are; null when the state has no curve (the colour then comes
// from the material alone).
ParamGroup* ParticleCurveGroup(const ObjectStateCopy_cls& state, long long index);

// Worker pools of the frame preparation take their size from the particle
// count; a count set here (benchmarks compare thread counts) replaces that
// rule as the most workers a pool may have. 0 restores it.
void SetParticleWorkerOverride(int32_t workers);
int32_t GetParticleWorkerOverride();
// Work units (one is a particle of a plain pass, which reads and writes a
// few floats of it) below which a pass that states its work starts no
// further worker; tests set 1 so that small frames use every worker. 0
// restores the default, about a tenth of a millisecond of such work.
void SetParticleWorkPerWorker(int64_t units);
int64_t GetParticleWorkPerWorker();
// CreateWorkerFlags with the override applied.
std::unique_ptr<std::atomic<unsigned char>[]> CreateParticleWorkerFlags(int32_t& count, int32_t size,
                                                                        bool oneFewer);
// What one particle of a pass is worth in those units: a plain pass states
// kParticlePlainPass; 0 (cost unknown) leaves the count to
// CreateParticleWorkerFlags alone.
constexpr int64_t kParticlePlainPass = 1;
// Runs the workers that `make(flag, start, end, slot)` builds over [0, n), as
// many as CreateParticleWorkerFlags gives, worker w with slot w, on the
// calling thread and the threads of the shared WorkerPool, and returns once
// every one has finished. `make` is called on the calling thread only.
// A pass that states particleWorth gets fewer workers when n x particleWorth
// is too little work for them (WorkersForWork); its ranges are then a few
// slices a worker, each run by whichever worker is free, the calling thread
// among them or a thread of the shared WorkerPool, all with slot 0 (such a
// pass must not depend on its ranges or slots), and the call returns once
// every slice is done, without waiting for a thread that found none left.
void RunParticleWorkers(
    int32_t n, bool oneFewer,
    const std::function<ThreadInstance_cls*(std::atomic<unsigned char>*, int32_t, int32_t, int32_t)>& make,
    int64_t particleWorth = 0);
// Runs fn(start, end) over [0, n) split into the ranges of those workers.
void ForParticleRanges(int32_t n, bool oneFewer, const std::function<void(int32_t, int32_t)>& fn,
                       int64_t particleWorth = 0);

// Per-material tables of one preparation, read by its workers.
struct ParticleMaterialTables {
    int numMaterial = 1;
    float sizeFactor[kParticleMaterialMax];
    int32_t sizeType[kParticleMaterialMax] = {};
    int32_t colorCurveType[kParticleMaterialMax] = {};
    int32_t colorCurveDepend[kParticleMaterialMax] = {};
    int32_t alphaType[kParticleMaterialMax] = {};
    float alphaBase[kParticleMaterialMax] = {};
    float alphaMax[kParticleMaterialMax] = {};
    uint8_t matFlag[kParticleMaterialMax] = {};
    float emission[kParticleMaterialMax][3] = {};
    const ParamGroup* curve[kParticleMaterialMax] = {};
    double colorRange[kParticleMaterialMax][2] = {};
    wxString dependScript[kParticleMaterialMax];
    ParticleMaterialTables() {
        for (float& f : sizeFactor)
            f = 1.0f;
    }
};

// How a particle viewer finds the frame of another viewer for its merge and
// exclude data processors. The upper layer installs it; it answers on the
// thread of the preparation and must serialise with the main thread itself.
struct ParticleFrameTargets {
    struct Target {
        class ParticleForRender_cls* frame = nullptr; // the target's current frame
        std::vector<wxString> mergeTargets;           // whom the target merges or excludes
    };
    // False when no visible particle viewer has that name.
    bool (*find)(const wxString& objectName, Target& out) = nullptr;
};
void SetParticleFrameTargets(ParticleFrameTargets targets);
const ParticleFrameTargets& GetParticleFrameTargets();

// What one preparation of a frame is given.
struct ParticlePrepareInput {
    // The snapshots of steps s, s+1, s-1 and s+2; only now is required.
    ParticleSnap_cls* now = nullptr;
    ParticleSnap_cls* next = nullptr;
    ParticleSnap_cls* prev = nullptr;
    ParticleSnap_cls* next2 = nullptr;
    int32_t step = 0;        // the data step s
    int32_t subStep = 0;     // handed through to the scripts
    int32_t globalFrame = 0; // handed through to the scripts
    double fraction = 0.0;   // position between step s and s+1
    // Owned by the preparation, which deletes both (once when they are the
    // same object) on every path. A null material state means the modifier
    // state's own materials.
    ObjectStateCopy_cls* modifierState = nullptr;
    ObjectStateCopy_cls* materialState = nullptr;
    double time = 0.0; // normalised time
    ViewFrame view;    // in world coordinates
    bool keepId64 = false;
    bool keepValues = false;
    // The background preparation of the next frame: its pools are one
    // worker smaller.
    bool isNext = false;
};
struct ParticlePrepareCall;

class ParticleForRender_cls {
public:
    ParticleForRender_cls();
    ~ParticleForRender_cls();
    ParticleForRender_cls(const ParticleForRender_cls&) = delete;
    ParticleForRender_cls& operator=(const ParticleForRender_cls&) = delete;

    void FreeArrays();
    // Bytes the last build of the arrays needed and the memory limit did not
    // give (the frame is then empty and built again when asked); 0 when it
    // fitted.
    int64_t RefusedBytes() const { return mRefusedBytes; }
    // Bytes the frame's arrays hold in the memory account.
    int64_t HeldBytes() const;
    void AllocFrameArrays(int64_t count, bool withApparentSize, bool withId64, const bool withValue[3]);
    // Position of the ID in the ID arrays (ascending IDs assumed), or -1.
    int64_t FindIndexByID(int64_t id) const;
    void LoadTextureSettings(const ObjectStateCopy_cls& materialState);
    void BuildMaterialColorTable(const ObjectStateCopy_cls& materialState, double time);
    wxString MakeModifierSignature(const ObjectStateCopy_cls& modifierState, double time) const;

    // Fills the frame (see the class comment and ParticlePrepareInput).
    void PrepareData(const ParticlePrepareInput& input);

    // Modifier pass and sort keys (weights reset, keys, sort-dependent curve
    // coordinates). keysDone: the interpolation workers already wrote the
    // weights and pairs of a rebuild, so the reset and key passes are skipped.
    void ProcIndexAndZ(double time, const ObjectStateCopy_cls& modifierState, const ViewFrame& localView,
                       int32_t sortType, int32_t numMaterial, const int32_t* colorCurveType,
                       const int32_t* colorCurveDepend, const double (*colorRange)[2], double fraction,
                       bool isNext, bool keysDone = false);

    // Raw export of the prepared frame; false when the file cannot be written.
    bool ExportRaw(const wxString& path, int32_t mode) const;
    wxString DescribeRawLayout(int32_t mode) const;

    // GL side of the colour table: the drawing side creates and deletes the
    // texture name on the main thread; a rebuild only asks for a new one.
    bool ColorTextureReleaseWanted() const { return mColorTextureReleaseWanted; }
    void ColorTextureReleased() { mColorTextureReleaseWanted = false; }

    int64_t mNum = 0;
    int64_t mNumAlloc = -1;
    std::unique_ptr<float[]> mpXYZ;
    std::unique_ptr<float[]> mpCurveU;
    std::unique_ptr<float[]> mpCurveV;
    std::unique_ptr<float[]> mpWeight;
    std::unique_ptr<float[]> mpSizeAlpha;
    std::unique_ptr<uint8_t[]> mpMatFlag;
    std::unique_ptr<SortPair[]> mpSortPair;
    std::unique_ptr<float[]> mpSize;
    std::unique_ptr<float[]> mpApparentSize;
    std::unique_ptr<uint8_t[]> mpType;
    std::unique_ptr<int32_t[]> mpID;
    std::unique_ptr<int64_t[]> mpIDLongLong;
    std::unique_ptr<float[]> mpValue[3];
    int32_t mFrame = -1;
    float mFraction = 0.0f;
    int32_t mSortType = -1;
    bool mbForceOnTimeChange = false;
    // The 32-bit IDs come from the data; without IDs there they hold indices.
    bool mHasIds = false;
    double mTime = 0.0;
    ViewFrame mSortView;
    std::vector<float> mpColorTable;
    std::vector<uint16_t> mpColorTableHalf;
    uint32_t mColorTableVersion = 0;
    uint32_t mColorTableUploaded = 0;
    int32_t mColorTableMaterials = 0;
    wxString mTexturePath[3];
    double mDistanceBase = 0.0;
    wxString mSignature;
    // GL name of the colour table's texture; written by the drawing side only.
    uint32_t mColorTexture = 0;
    std::unique_ptr<LuaHost> mScriptHost[kParticleWorkerSlots];
    int32_t mDataVersion = -1;
    int32_t mSortVersion = -1;
    // The object's name, for merge and exclude targets (set by the holder).
    wxString mOwnerName;
    // What the modifiers of this frame's object have logged already: each
    // fault of an entry's settings is told once, not on every frame.
    std::set<wxString> mToldOnce;
    int64_t mRefusedBytes = 0;

private:
    // AllocFrameArrays without the fill of weights and sort indices, for a
    // rebuild whose workers write every weight and pair themselves.
    void AllocFrameArraysUnfilled(int64_t count, bool withApparentSize, bool withId64,
                                  const bool withValue[3]);
    void RunDataProcessors(const ObjectStateCopy_cls& modifierState);
    // The steps of PrepareData, in their order.
    bool NeedsRebuild(const ParticlePrepareCall& call);
    bool Rebuild(ParticlePrepareCall& call);
    void SizeArrays(ParticlePrepareCall& call);
    void LinkSnapshots(ParticlePrepareCall& call);
    void Interpolate(ParticlePrepareCall& call);
    // A per-particle script spent the frame's budget: one log record and one
    // message to the user naming the object and the script.
    void ReportStoppedScript(const wxString& script, const wxString& message);
    // A log record of a classify or colour script ("Classify",
    // "CustomDependScript (material m)") that failed with a Lua error.
    void ReportFailedScript(const wxString& script, const wxString& message);
    bool SortKeysNeeded(const ParticlePrepareCall& call, bool rebuilt) const;
    void SortDrawOrder(const ParticlePrepareCall& call);

    // What an array of the frame is known to hold since the rebuild that
    // wrote it: one value throughout, or the IDs of one revision of a
    // snapshot. A later rebuild of the same step that would write the same
    // leaves the array as it is, which spares most of the bytes a frame
    // writes. Everything else that writes the arrays (another block from the
    // pool, the fill and key passes, modifiers, data processors, sorting)
    // forgets what it touches. Used on the preparing thread only.
    enum KnownArray {
        Known_Type,
        Known_CurveU,
        Known_CurveV,
        Known_MatFlag,
        Known_SizeAlpha,
        Known_Weight,
        Known_ApparentSize,
        Known_SortPair,
        Known_ID,
        Known_IDLongLong,
        Known_Count
    };
    struct KnownContent {
        const void* array = nullptr;
        int64_t count = -1;
        const void* source = nullptr;
        uint64_t value = 0;
        bool operator==(const KnownContent& o) const {
            return array && array == o.array && count == o.count && source == o.source && value == o.value;
        }
    };
    struct KnownOutputs;
    KnownOutputs PlanKnownOutputs(const ParticlePrepareCall& call, bool packed) const;
    void ForgetKnown(std::initializer_list<KnownArray> arrays);
    void ForgetAllKnown();
    KnownContent mKnown[Known_Count];

    bool mColorTextureReleaseWanted = false;
    bool mCycleLogged = false;
};
