#pragma once
// Fills one contiguous chunk of a particle frame's arrays from the snapshots
// around the frame: positions by the interpolation type (by index or through
// the ID links), material types (from the data or a classify script), sizes,
// colour-curve coordinates, size alpha, IDs and value channels. Links are
// built before the workers start (EnsureParticleLinks); a worker only reads
// them. It owns a depend-script state for each material that runs one; the classify state belongs to
// its slot of the frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "core/clsthreadinstance.h"

class LuaHost;
class ParticleSnap_cls;
struct ParticleMaterialTables;
struct SortPair;
struct InterpSources;
struct InterpMaterialRows;
struct InterpOutputs;

// One budget for every run of a frame's per-particle scripts (classify and
// colour scripts) on all workers: the first run that spends it stops the
// pass, and the particles not yet done keep class 0 and colour value 0.
struct ParticleScriptPass {
    explicit ParticleScriptPass(long long instructions) : budget(instructions) {}
    std::atomic<long long> budget;
    bool Spent() const { return budget.load(std::memory_order_relaxed) <= 0; }
    // Keeps the first stop: which script ("Classify", "CustomDependScript")
    // and the message of its error.
    void Stop(const wxString& script, const wxString& message);
    // Keeps the first Lua error of a script that failed by itself (not by the
    // spent budget), which the pass then records: slot 0 is the classify
    // script, slot 1 + m the colour script of material m.
    static constexpr int kScriptSlots = 11;
    void Fail(int slot, const wxString& message);
    bool Failed(int slot) const { return failed[slot].load(std::memory_order_acquire); }
    // The name the records give the script of a slot.
    static wxString ScriptName(int slot);
    std::mutex mutex;
    wxString stoppedScript;
    wxString stopMessage;
    std::atomic<bool> failed[kScriptSlots]{};
    wxString failError[kScriptSlots];
};

class ThreadInterpStep_cls : public ThreadInstance_cls {
public:
    ThreadInterpStep_cls(WorkerFlag* flag, int32_t start, int32_t end);
    ~ThreadInterpStep_cls() override;

    // Snapshots (not owned); all but mpNow may be null.
    const ParticleSnap_cls* mpNow = nullptr;
    const ParticleSnap_cls* mpNext = nullptr;
    const ParticleSnap_cls* mpPrev = nullptr;
    const ParticleSnap_cls* mpNextNext = nullptr;
    int64_t mOutOffset = 0;
    int32_t mThinStep = 1;
    int32_t mThinKey = 0; // 0 source index, 1 32-bit ID, 2 64-bit ID
    // Downsizing by ID: the chunk keeps its length, the kept particles at its
    // front, the rest hidden; the end of the kept ones goes to mpKeptEnd.
    bool mPackedShare = false;
    int64_t* mpKeptEnd = nullptr;
    double mNormTime = 0.0;
    int32_t mFrame = 0;
    int32_t mSubFrame = 0;
    int32_t mSeq = 0;
    double mFraction = 0.0;
    bool mbByID = false;
    bool mbTimelag = false;
    // True when Now's links to Next (and, for D >= 3, Next's to Next-next) exist.
    bool mbLinksReady = false;
    bool mbNextLinksReady = false;
    int32_t mInterpType = 1;
    int32_t mVanishSizeType = 0;
    int32_t mExtrapolateType = 0;
    int32_t mClassifyType = 0;
    wxString mClassifyScript;
    float mAlphaCrit = 0.0f;
    const ParticleMaterialTables* mpTables = nullptr;
    LuaHost* mpClassifyHost = nullptr;
    // The frame's script budget (not owned); null: each call has its own.
    ParticleScriptPass* mpScriptPass = nullptr;

    // Output arrays of the frame (not owned); all but positions and sizes
    // may be null (absent, or already holding what would be written).
    float* mpXYZ = nullptr;
    uint8_t* mpType = nullptr;
    float* mpSize = nullptr;
    float* mpWeight = nullptr;
    float* mpSizeAlpha = nullptr;
    float* mpCurveU = nullptr;
    float* mpCurveV = nullptr;
    uint8_t* mpMatFlag = nullptr;
    int32_t* mpID = nullptr;
    int64_t* mpIDLongLong = nullptr;
    float* mpValue[3] = {nullptr, nullptr, nullptr};

    // Set by a preparation that runs nothing between this pass and the sort
    // keys: each particle written also gets the weight, apparent size and
    // sort pair that the reset and key passes would give it, which saves
    // those two passes over the frame. The sort type is one with keys (0-7).
    // mbKeys turns that on; any of the three arrays may then be null, when
    // it already holds what the pass would write.
    bool mbKeys = false;
    SortPair* mpKeyPairs = nullptr;
    float* mpApparentSize = nullptr;
    // The frame has size alphas (the weights take them in), whether or not
    // mpSizeAlpha is handed over for writing.
    bool mbSizeAlphaArray = false;
    int32_t mKeySortType = 0;
    float mKeyEye[3] = {0.0f, 0.0f, 0.0f};
    float mKeyDir[3] = {0.0f, 0.0f, 0.0f};

    // The work of Entry on the calling thread (the flag is not touched).
    void Work();
    // Old value until a particle's staggered switch time, new after it, when
    // timelag is on and the two differ by more than 10 %; else linear.
    float TimelagBlend(float a, float b, float t, int64_t n) const;
    // Effective interpolation mode D for these inputs.
    int32_t EffectiveMode() const;

protected:
    void Entry() override { Work(); }

private:
    void RunClassifyScript(int64_t i, const float* p, int32_t& type);
    float EvalDependScript(int m, int64_t i, const float* p, float v0, float v1, float v2);
    void Position(int32_t d, int64_t i, int32_t link, float* out) const;
    // The loop of Work for interpolation mode D, by ID or by index; General
    // adds thinning, the scripts and the four-point curves. Returns the next
    // output slot.
    template <int D, bool ById, bool General> int64_t FillLoop(const int32_t* source, int numMaterial);
    // The steps of FillLoop: what it reads and writes, then per particle its
    // position, material, size, values and colour-curve coordinate.
    template <int D, bool ById> void LoadSources(InterpSources& in) const;
    void LoadMaterialRows(InterpMaterialRows& rows, const int32_t* source, int numMaterial,
                          bool nowHasSizes) const;
    void LoadOutputs(InterpOutputs& out) const;
    template <int D, bool ById>
    void PositionOf(const InterpSources& in, int64_t i, int32_t link, bool linked, float t, float* p) const;
    int MaterialOf(const InterpSources& in, int64_t i, const float* p, bool classify, int numMaterial);
    template <int D>
    float SizeOf(const InterpSources& in, const InterpMaterialRows& rows, int m, int64_t i, int32_t link,
                 bool linked, float t) const;
    template <int D>
    void ValuesOf(const InterpSources& in, const InterpOutputs& out, int64_t i, int64_t o, int32_t link,
                  bool linked, float t, float* values) const;
    template <bool General>
    float CurveCoordinateOf(const InterpSources& in, const InterpMaterialRows& rows, int m, int64_t i,
                            const float* p, float size, const float* values);
    template <bool General>
    int64_t DispatchLoop(int32_t d, bool byId, const int32_t* source, int numMaterial);
    // FillLoop for the frames where every particle is of material 0 and
    // none is thinned out: output by output over blocks of particles that
    // stay in cache, so each step is a short loop the compiler vectorises.
    template <int D, bool ById> int64_t BlockLoop(const int32_t* source, int numMaterial);

    std::unique_ptr<LuaHost> mDependHost[10];
    bool mDependReady[10] = {};
    // The message of a colour text that does not compile, per material.
    wxString mDependCompileError[10];
    bool mClassifyReady = false;
    bool mClassifyHasId = false;
    wxString mClassifyCompileError; // the message of a classify text that does not compile
};
