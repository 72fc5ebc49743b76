#pragma once
// The line set a streamline object draws in one frame: the vertices of the
// current step, interpolated towards the next one, then passed through the
// object's streamline filters, transparency by value and transforms.
#include <cstdint>
#include <memory>
#include <vector>
#include <set>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"
#include "core/clsthreadinstance.h"

class StreamlineSnap_cls;
struct ObjectStateCopy_cls;

class StreamlineForRender_cls {
public:
    StreamlineForRender_cls();
    ~StreamlineForRender_cls();
    StreamlineForRender_cls(const StreamlineForRender_cls&) = delete;
    StreamlineForRender_cls& operator=(const StreamlineForRender_cls&) = delete;

    // Rebuilds the set from step a (and b at fraction t, when b is given and
    // has a's vertex count) unless step, fraction and the processors'
    // signature are those of the last build. Processor values are taken at
    // `time`. The state copy is deleted either way. The arrays are charged
    // to the memory account before they are made: a set that does not fit
    // is left empty (RefusedBytes) and made when it is asked for again.
    void Prepare(StreamlineSnap_cls* a, StreamlineSnap_cls* b, int32_t step, double t,
                 std::unique_ptr<ObjectStateCopy_cls> state, double time);
    void FreeArrays();
    // Bytes the last build needed and did not get; 0 when it fitted.
    int64_t RefusedBytes() const { return mRefusedBytes; }
    int64_t HeldBytes() const { return mCharge.Bytes(); }
    // Bytes of the arrays of a set of n vertices.
    static constexpr int64_t kBytesPerVertex = 28;

    int32_t vertexCount = 0;
    std::unique_ptr<float[]> xyz;
    std::unique_ptr<float[]> u;
    std::unique_ptr<float[]> value;
    std::unique_ptr<int32_t[]> lineIndex;
    std::unique_ptr<float[]> alpha;
    int32_t cachedStep = 0;
    float cachedFraction = 0.0f;
    wxString cachedSignature;
    // The time the processors' values were taken at, when any is keyed or
    // scripted; 0 otherwise.
    double cachedTime = 0.0;
    // Incremented at each rebuild; the drawer uploads when it changed.
    int32_t version = 0;

private:
    // Filter lists already reported as too long.
    std::set<wxString> mTold;
    MemoryAccount::Charge mCharge;
    int64_t mRefusedBytes = 0;
};

// A per-vertex processor of a frame, ready to run on any vertex range: a
// filter by listed line indices, or transparency by value.
struct StreamlineVertexPass {
    bool isFilter = true;
    int32_t type = 0;
    std::unique_ptr<uint8_t[]> flags; // filter: listed line indices
    int64_t flagCount = 0;
    float crit = 0.0f; // transparency by value
    void Apply(const int32_t* lineIndex, const float* value, float* alpha, int64_t start, int64_t end) const;
};

// Interpolates the vertices [start, end) of a frame between two steps, then
// runs the per-vertex processors over them.
class ThreadStreamlineInterp_cls : public ThreadInstance_cls {
public:
    ThreadStreamlineInterp_cls(WorkerFlag* flag, int32_t start, int32_t end);
    ~ThreadStreamlineInterp_cls() override;

    const StreamlineSnap_cls* a = nullptr;
    const StreamlineSnap_cls* b = nullptr; // null: copy a
    double t = 0.0;
    float* xyz = nullptr;
    float* u = nullptr;
    float* value = nullptr;
    int32_t* lineIndex = nullptr;
    float* alpha = nullptr; // set to 1
    const std::vector<StreamlineVertexPass>* passes = nullptr;

protected:
    void Entry() override;
};
