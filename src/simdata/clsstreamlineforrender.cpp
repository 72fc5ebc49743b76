#include "simdata/clsstreamlineforrender.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "param/clsattributesnapshot.h"
#include "param/clsmodifierfactory.h"
#include "platform/clsplatform.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlinesnap.h"

namespace {

// The entries a frame's preparation runs: trimming acts while drawing.
bool IsStreamProcessor(const AttributeSnapshot& s) {
    const StreamlineRole role = StreamlineRoleOf(s);
    return role == StreamlineRole::Filter || role == StreamlineRole::Alpha ||
           role == StreamlineRole::Transform;
}

// Vertices handed out at a time. Chunks are taken as threads ask for them, so
// the caller works on until none is left and never waits for a helper the
// system has not yet run; with fixed shares it slept until the slowest
// helper had done its whole share.
constexpr int32_t kInterpChunk = 1 << 16;

struct InterpJob {
    const StreamlineSnap_cls* a = nullptr;
    const StreamlineSnap_cls* b = nullptr;
    double t = 0.0;
    float* xyz = nullptr;
    float* u = nullptr;
    float* value = nullptr;
    int32_t* lineIndex = nullptr;
    float* alpha = nullptr;
    const std::vector<StreamlineVertexPass>* passes = nullptr;
    int32_t n = 0;
    int32_t chunks = 0;
    std::unique_ptr<WorkerFlag[]> done;
    std::atomic<int32_t> next{0};

    void Run() {
        for (int32_t c = next.fetch_add(1, std::memory_order_relaxed); c < chunks;
             c = next.fetch_add(1, std::memory_order_relaxed)) {
            const int32_t s = c * kInterpChunk;
            auto* range = new ThreadStreamlineInterp_cls(&done[c], s, std::min(n, s + kInterpChunk));
            range->a = a;
            range->b = b;
            range->t = t;
            range->xyz = xyz;
            range->u = u;
            range->value = value;
            range->lineIndex = lineIndex;
            range->alpha = alpha;
            range->passes = passes;
            range->RunHere();
        }
    }
};

template <class T> std::unique_ptr<T[]> MakeArray(int64_t n) {
    return Platform::NewLargeArray<T>(static_cast<size_t>(n), false);
}

} // namespace

StreamlineForRender_cls::StreamlineForRender_cls() = default;
StreamlineForRender_cls::~StreamlineForRender_cls() = default;

void StreamlineForRender_cls::FreeArrays() {
    xyz.reset();
    u.reset();
    value.reset();
    lineIndex.reset();
    alpha.reset();
    mCharge.Reset();
    vertexCount = 0;
}

void StreamlineForRender_cls::Prepare(StreamlineSnap_cls* a, StreamlineSnap_cls* b, int32_t step, double t,
                                      std::unique_ptr<ObjectStateCopy_cls> state, double time) {
    if (!a) return;
    wxString signature = a->preparedPath + "::";
    // Keyed or scripted processor values change with the time, not only
    // with the step shown: then the time is part of what was built.
    bool timed = false;
    if (state)
        for (const auto& s : state->attributes)
            if (s && IsStreamProcessor(*s)) {
                signature += s->GetSignature();
                for (const auto& g : s->mGroups)
                    timed = timed || g->IsTimeDependent();
            }
    const double builtTime = timed ? time : 0.0;
    const float fraction = static_cast<float>(t);
    const bool rebuild = step != cachedStep || fraction != cachedFraction || signature != cachedSignature ||
                         builtTime != cachedTime || !xyz;
    cachedStep = step;
    cachedFraction = fraction;
    cachedSignature = signature;
    cachedTime = builtTime;
    if (!rebuild) return;

    const int32_t n = a->xyz ? std::min(a->vertexCount, a->allocatedCount) : 0;
    // Arrays of the same length are reused: every element is written below.
    if (n != vertexCount || !xyz) {
        FreeArrays();
        mRefusedBytes = 0;
        if (n <= 0) return;
        if (!mCharge.Add(n * kBytesPerVertex)) {
            // Made again when it is asked for.
            mRefusedBytes = n * kBytesPerVertex;
            cachedSignature.clear();
            return;
        }
        xyz = MakeArray<float>(3 * int64_t(n));
        u = MakeArray<float>(n);
        value = MakeArray<float>(n);
        lineIndex = MakeArray<int32_t>(n);
        alpha = MakeArray<float>(n);
        if (!xyz || !u || !value || !lineIndex || !alpha) {
            wxLogWarning("Not enough memory for the %d vertices of the streamline frame", n);
            FreeArrays();
            return;
        }
    }
    vertexCount = n;

    // Steps of different vertex counts are not interpolated: a shows as it is.
    const StreamlineSnap_cls* next =
        (b && b->xyz && b->vertexCount == a->vertexCount && b->allocatedCount == a->allocatedCount) ? b
                                                                                                    : nullptr;
    // Filters, then transparency by value, each in entry order: every vertex
    // on its own, so they run in the chunks right after the interpolation.
    std::vector<StreamlineVertexPass> passes;
    if (state)
        for (const StreamlineRole role : {StreamlineRole::Filter, StreamlineRole::Alpha})
            for (const auto& s : state->attributes) {
                if (!s || StreamlineRoleOf(*s) != role) continue;
                const auto makePass = ModifierFlagsOf(s->mClassName.GetValue()).streamlinePass;
                StreamlineVertexPass pass;
                if (makePass && makePass(*s, pass, &mTold)) passes.push_back(std::move(pass));
            }
    auto job = std::make_shared<InterpJob>();
    job->passes = &passes;
    job->a = a;
    job->b = next;
    job->t = t;
    job->xyz = xyz.get();
    job->u = u.get();
    job->value = value.get();
    job->lineIndex = lineIndex.get();
    job->alpha = alpha.get();
    job->n = n;
    job->chunks = static_cast<int32_t>((int64_t(n) + kInterpChunk - 1) / kInterpChunk);
    job->done.reset(new WorkerFlag[static_cast<size_t>(job->chunks)]);
    for (int32_t c = 0; c < job->chunks; ++c)
        job->done[c].store(0, std::memory_order_relaxed);
    int32_t workers = 0;
    CreateWorkerFlags(workers, n, false);
    workers = std::min(workers, job->chunks);
    // The helpers share the job: one that starts after the last chunk was
    // taken finds nothing to do and touches nothing but the job.
    for (int32_t w = 1; w < workers; ++w) {
        try {
            std::thread([job] { job->Run(); }).detach();
        } catch (const std::system_error&) {
            break; // no thread to be had: this thread takes the chunks
        }
    }
    job->Run();
    // Only chunks still being worked on remain.
    for (int32_t c = 0; c < job->chunks; ++c)
        while (job->done[c].load(std::memory_order_acquire) == 0)
            std::this_thread::yield();
    if (a->owner) {
        a->useStamp.store(a->owner->useClock.load(), std::memory_order_relaxed);
        a->owner->useClock.fetch_add(1);
    }
    ++version;

    if (!state) return;
    for (const auto& s : state->attributes) {
        if (!s || StreamlineRoleOf(*s) != StreamlineRole::Transform) continue;
        if (const auto move = ModifierFlagsOf(s->mClassName.GetValue()).streamlineMove)
            move(*s, time, xyz.get(), n);
    }
}

ThreadStreamlineInterp_cls::ThreadStreamlineInterp_cls(WorkerFlag* flag, int32_t start, int32_t end)
    : ThreadInstance_cls(flag, start, end) {}

ThreadStreamlineInterp_cls::~ThreadStreamlineInterp_cls() = default;

void ThreadStreamlineInterp_cls::Entry() {
    const int64_t s = mStart, e = mEnd;
    if (e <= s) return;
    if (!b) {
        std::memcpy(xyz + 3 * s, a->xyz.get() + 3 * s, sizeof(float) * 3 * (e - s));
        std::memcpy(u + s, a->u.get() + s, sizeof(float) * (e - s));
        std::memcpy(value + s, a->value.get() + s, sizeof(float) * (e - s));
    } else {
        const float tb = static_cast<float>(t), ta = static_cast<float>(1.0 - t);
        const float* pa = a->xyz.get();
        const float* pb = b->xyz.get();
        for (int64_t i = 3 * s; i < 3 * e; ++i)
            xyz[i] = pb[i] * tb + pa[i] * ta;
        const float* ua = a->u.get();
        const float* ub = b->u.get();
        const float* va = a->value.get();
        const float* vb = b->value.get();
        for (int64_t i = s; i < e; ++i) {
            u[i] = ub[i] * tb + ua[i] * ta;
            value[i] = vb[i] * tb + va[i] * ta;
        }
    }
    std::memcpy(lineIndex + s, a->lineIndex.get() + s, sizeof(int32_t) * (e - s));
    // Every vertex is shown until the processors run.
    std::fill(alpha + s, alpha + e, 1.0f);
    if (passes)
        for (const StreamlineVertexPass& pass : *passes)
            pass.Apply(lineIndex, value, alpha, s, e);
}

void StreamlineVertexPass::Apply(const int32_t* lineIndex, const float* value, float* alpha, int64_t start,
                                 int64_t end) const {
    if (!isFilter) {
        for (int64_t i = start; i < end; ++i)
            if (type == 0 ? value[i] > crit : value[i] < crit) alpha[i] = 0.0f;
        return;
    }
    const uint8_t* listed = flags.get();
    for (int64_t i = start; i < end; ++i) {
        const int64_t k = lineIndex[i];
        const bool on = k >= 0 && k < flagCount && listed[k] != 0;
        switch (type) {
        case 0:
            if (!on) alpha[i] = 0.0f;
            break;
        case 1:
            if (on) alpha[i] = 0.0f;
            break;
        default:
            if (on) alpha[i] = 1.0f;
            break;
        }
    }
}
