#include "simdata/clsparticleforrender.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "core/clschoicevalues.h"
#include "core/clsconfitem.h"
#include "core/clsfileloader.h"
#include "core/clsmemoryaccount.h"
#include "core/clsthreadinstance.h"
#include "core/clsworkerpool.h"
#include "param/clsattributesnapshot.h"
#include "script/clsluahost.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticlelinks.h"
#include "simdata/clsparticlerawexport.h"
#include "simdata/clsthreadfillinitdataparticle.h"

namespace {

ParticleFrameTargets gTargets;
std::atomic<int32_t> gWorkerOverride{0};
// A plain pass runs at one to two nanoseconds a particle on one thread, and
// a worker of the pool costs a wake-up: a tenth of a millisecond of work or
// so is worth one.
constexpr int64_t kDefaultWorkPerWorker = int64_t(1) << 16;
std::atomic<int64_t> gWorkPerWorker{kDefaultWorkPerWorker};

template <class T> std::unique_ptr<T[]> NewArray(int64_t n) {
    return std::unique_ptr<T[]>(new T[static_cast<size_t>(n > 0 ? n : 0)]);
}

// Sizes an array for n particles from the kept arrays (its own when it
// already fits); throws when memory is short, as a new array would.
template <class T> void FitArray(std::unique_ptr<T[]>& p, int64_t n) {
    if (!ParticleArrayPool::Fit(p, n)) throw std::bad_alloc();
}

long long SnapIntOf(const AttributeSnapshot& a, const char* key) {
    const ConfItem* item = a.mSettings.FindItem(key);
    return item ? item->GetInt() : 0;
}

} // namespace

void SetParticleWorkerOverride(int32_t workers) {
    gWorkerOverride.store(std::max<int32_t>(0, std::min<int32_t>(workers, kParticleWorkerSlots)));
}

int32_t GetParticleWorkerOverride() {
    return gWorkerOverride.load();
}

void SetParticleWorkPerWorker(int64_t units) {
    gWorkPerWorker.store(units <= 0 ? kDefaultWorkPerWorker : units);
}

int64_t GetParticleWorkPerWorker() {
    return gWorkPerWorker.load();
}

std::unique_ptr<WorkerFlag[]> CreateParticleWorkerFlags(int32_t& count, int32_t size, bool oneFewer) {
    const int32_t fixed = gWorkerOverride.load();
    if (fixed <= 0) return CreateWorkerFlags(count, size, oneFewer);
    count = fixed;
    std::unique_ptr<WorkerFlag[]> flags(new WorkerFlag[static_cast<size_t>(fixed)]);
    for (int32_t i = 0; i < fixed; ++i)
        flags[i].store(0, std::memory_order_relaxed);
    return flags;
}

namespace {

// Splits [0, n) into `count` ranges, makes each range's worker here before
// any runs (so that `make` runs on this thread only, and one that throws
// leaves nothing running), then runs them on the shared pool on at most
// `workers` threads, the calling one among them; a range deletes itself when
// run. With slotPerRange range i gets slot i, so no slot is used by two
// ranges at once whichever thread runs it; otherwise every range gets slot 0.
void RunParticleRanges(
    int32_t n, int32_t count, int32_t workers, bool slotPerRange,
    const std::function<ThreadInstance_cls*(WorkerFlag*, int32_t, int32_t, int32_t)>& make) {
    std::unique_ptr<WorkerFlag[]> flags(new WorkerFlag[static_cast<size_t>(count)]);
    std::vector<std::unique_ptr<ThreadInstance_cls>> ranges(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        flags[i].store(0, std::memory_order_relaxed);
        int32_t s, e;
        GetWorkerRange(i, count, n, s, e);
        ranges[static_cast<size_t>(i)].reset(make(&flags[i], s, e, slotPerRange ? i : 0));
    }
    WorkerPool::Shared().Run(count, workers, [&ranges](int32_t i, int32_t) {
        ranges[static_cast<size_t>(i)].release()->RunHere();
    });
}

} // namespace

void RunParticleWorkers(
    int32_t n, bool oneFewer,
    const std::function<ThreadInstance_cls*(WorkerFlag*, int32_t, int32_t, int32_t)>& make,
    int64_t particleWorth) {
    int32_t workers = 1;
    std::unique_ptr<WorkerFlag[]> flags = CreateParticleWorkerFlags(workers, n, oneFewer);
    if (particleWorth > 0) {
        workers = WorkersForWork(int64_t(std::max(n, 0)) * particleWorth, gWorkPerWorker.load(), workers);
        if (workers > 1) {
            // A few slices a worker, taken by whichever worker is free, so
            // that a worker that starts late leaves its share to the others.
            RunParticleRanges(n, std::max(1, std::min(4 * workers, n)), workers, false, make);
        } else {
            make(&flags[0], 0, n, 0)->RunHere();
        }
        return;
    }
    // One range a worker, each with its own slot.
    RunParticleRanges(n, workers, workers, true, make);
}

namespace {
// A range worker that runs a function on its range.
class RangeWorker : public ThreadInstance_cls {
public:
    RangeWorker(WorkerFlag* flag, int32_t start, int32_t end, const std::function<void(int32_t, int32_t)>& fn)
        : ThreadInstance_cls(flag, start, end), mFn(fn) {}

protected:
    void Entry() override { mFn(mStart, mEnd); }

private:
    const std::function<void(int32_t, int32_t)>& mFn;
};
} // namespace

void ForParticleRanges(int32_t n, bool oneFewer, const std::function<void(int32_t, int32_t)>& fn,
                       int64_t particleWorth) {
    RunParticleWorkers(
        n, oneFewer,
        [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) { return new RangeWorker(f, s, e, fn); },
        particleWorth);
}

void SetParticleFrameTargets(ParticleFrameTargets targets) {
    gTargets = targets;
}

const ParticleFrameTargets& GetParticleFrameTargets() {
    return gTargets;
}

uint8_t ParticleMaterialFlag(const AttributeSnapshot& material) {
    const long long blend = SnapIntOf(material, "BlendType=");
    const long long base = SnapIntOf(material, "BaseType=");
    const long long point = SnapIntOf(material, "ShaderTypePoint=");
    const long long billboard = SnapIntOf(material, "ShaderTypeBillboard=");
    const long long sphere = SnapIntOf(material, "ShaderTypeSphere=");
    const long long texture = SnapIntOf(material, "TextureType=");
    const long long textureIndex = SnapIntOf(material, "TextureIndex=");
    unsigned flag = static_cast<unsigned>(blend & 3);
    if ((base == ParticleBase_Point && point == PointShader_PseudoSphere) ||
        (base == ParticleBase_Billboard && billboard == BillboardShader_PseudoSphere))
        flag += 4;
    if ((base == ParticleBase_Point && point == PointShader_NoRendering) ||
        (base == ParticleBase_Billboard && billboard == BillboardShader_NoRendering) ||
        (base == ParticleBase_Sphere && sphere == SphereShader_NoRendering))
        flag += 8;
    if (texture != 0) flag += 16;
    flag += 32u * static_cast<unsigned>(textureIndex & 3);
    if (point == PointShader_Point) flag += 128;
    return static_cast<uint8_t>(flag & 0xff);
}

ParticleForRender_cls::ParticleForRender_cls() {
    for (auto& h : mScriptHost)
        h = std::make_unique<LuaHost>(LuaLibs::Project);
}

// The arrays go back to the pool for the next frame.
ParticleForRender_cls::~ParticleForRender_cls() {
    FreeArrays();
}

void ParticleForRender_cls::FreeArrays() {
    ParticleArrayPool::Give(mpXYZ);
    ParticleArrayPool::Give(mpCurveU);
    ParticleArrayPool::Give(mpCurveV);
    ParticleArrayPool::Give(mpWeight);
    ParticleArrayPool::Give(mpSizeAlpha);
    ParticleArrayPool::Give(mpMatFlag);
    ParticleArrayPool::Give(mpSortPair);
    ParticleArrayPool::Give(mpSize);
    ParticleArrayPool::Give(mpApparentSize);
    ParticleArrayPool::Give(mpType);
    ParticleArrayPool::Give(mpID);
    ParticleArrayPool::Give(mpIDLongLong);
    for (auto& v : mpValue)
        ParticleArrayPool::Give(v);
    mNum = 0;
    mNumAlloc = -1;
    ForgetAllKnown();
}

int64_t ParticleForRender_cls::HeldBytes() const {
    int64_t bytes = 0;
    for (const void* p :
         {static_cast<const void*>(mpXYZ.get()), static_cast<const void*>(mpCurveU.get()),
          static_cast<const void*>(mpCurveV.get()), static_cast<const void*>(mpWeight.get()),
          static_cast<const void*>(mpSizeAlpha.get()), static_cast<const void*>(mpMatFlag.get()),
          static_cast<const void*>(mpSortPair.get()), static_cast<const void*>(mpSize.get()),
          static_cast<const void*>(mpApparentSize.get()), static_cast<const void*>(mpType.get()),
          static_cast<const void*>(mpID.get()), static_cast<const void*>(mpIDLongLong.get()),
          static_cast<const void*>(mpValue[0].get()), static_cast<const void*>(mpValue[1].get()),
          static_cast<const void*>(mpValue[2].get())})
        bytes += ParticleArrayPool::BlockBytes(p);
    return bytes;
}

void ParticleForRender_cls::ForgetKnown(std::initializer_list<KnownArray> arrays) {
    for (KnownArray k : arrays)
        mKnown[k] = KnownContent();
}

void ParticleForRender_cls::ForgetAllKnown() {
    for (KnownContent& k : mKnown)
        k = KnownContent();
}

void ParticleForRender_cls::AllocFrameArrays(int64_t count, bool withApparentSize, bool withId64,
                                             const bool withValue[3]) {
    AllocFrameArraysUnfilled(count, withApparentSize, withId64, withValue);
    ForgetKnown({Known_Weight, Known_SortPair});
    float* weight = mpWeight.get();
    SortPair* pairs = mpSortPair.get();
    RunParticleWorkers(static_cast<int32_t>(mNum), false, [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) {
        return new ThreadFillInitDataParticle_cls(f, s, e, weight, nullptr, pairs, 0);
    });
}

void ParticleForRender_cls::AllocFrameArraysUnfilled(int64_t count, bool withApparentSize, bool withId64,
                                                     const bool withValue[3]) {
    if (count < 0) count = 0;
    mRefusedBytes = 0;
    // What the frame's arrays take: each is charged by the pool it comes from.
    int64_t wantedBytes = 0;
    try {
        // Arrays of another count are exchanged through the pool, which keeps
        // an array that still fits (same or a little smaller count) as it is.
        const bool resized = count != mNumAlloc;
        // A block from the pool holds what its last user left there.
        if (resized) ForgetAllKnown();
        auto fit = [&](auto& p, int64_t n, bool wanted) {
            if (wanted) wantedBytes += n * static_cast<int64_t>(sizeof(p[0]));
            const void* before = p.get();
            if (!wanted)
                ParticleArrayPool::Give(p);
            else if (resized || !p)
                FitArray(p, n);
            if (p.get() != before) ForgetAllKnown();
        };
        fit(mpXYZ, 3 * count, true);
        fit(mpType, count, true);
        fit(mpSize, count, true);
        fit(mpCurveU, count, true);
        fit(mpCurveV, count, true);
        fit(mpSizeAlpha, count, true);
        fit(mpWeight, count, true);
        fit(mpApparentSize, count, withApparentSize);
        fit(mpID, count, true);
        fit(mpIDLongLong, count, withId64);
        for (int k = 0; k < 3; ++k)
            fit(mpValue[k], count, withValue[k]);
        fit(mpMatFlag, count, true);
        fit(mpSortPair, count, true);
    } catch (const std::bad_alloc&) {
        // A frame that does not fit is shown empty rather than half made; one
        // the memory limit refused is made again when it is asked for (its
        // object tells the refusal).
        FreeArrays();
        if (!MemoryAccount::MakeRoom(wantedBytes)) {
            mRefusedBytes = wantedBytes;
            mSignature.clear();
        } else {
            wxLogWarning("Not enough memory for a particle frame of %lld particles",
                         static_cast<long long>(count));
        }
        count = 0;
        mpXYZ = NewArray<float>(0);
        mpType = NewArray<uint8_t>(0);
        mpSize = NewArray<float>(0);
        mpCurveU = NewArray<float>(0);
        mpCurveV = NewArray<float>(0);
        mpSizeAlpha = NewArray<float>(0);
        mpWeight = NewArray<float>(0);
        mpID = NewArray<int32_t>(0);
        mpMatFlag = NewArray<uint8_t>(0);
        mpSortPair.reset(new SortPair[1]());
    }
    mNum = count;
    mNumAlloc = count;
}

int64_t ParticleForRender_cls::FindIndexByID(int64_t id) const {
    if (mNum <= 0) return -1;
    // The 64-bit IDs first; when the search runs off their end the 32-bit
    // ones are tried as well.
    if (mpIDLongLong) {
        const int64_t at = SkipSearchAscendingIds(mpIDLongLong.get(), 0, mNum, id, 1000);
        if (at != kIdRanOut) return at >= 0 ? at : -1;
    }
    if (!mpID) return -1;
    const int64_t at = SkipSearchAscendingIds(mpID.get(), 0, mNum, id, 1000);
    return at >= 0 ? at : -1;
}

void ParticleForRender_cls::LoadTextureSettings(const ObjectStateCopy_cls& materialState) {
    for (int k = 0; k < 3; ++k)
        mTexturePath[k] = materialState.GetText(wxString::Format("TexturePath%d=", k), "None");
    const long long used = materialState.GetInt("TextureNum=", 0);
    for (long long k = std::max(0LL, used); k < 3; ++k)
        mTexturePath[k] = "None";
    mDistanceBase =
        materialState.GetInt("DependDistance=", 0) != 0 ? materialState.GetDouble("DistanceBase=", 0.0) : 0.0;
}

bool ParticleForRender_cls::ExportRaw(const wxString& path, int32_t mode) const {
    ParticleRawFields f;
    f.count = mNum > 0 ? static_cast<size_t>(mNum) : 0;
    f.xyz = mpXYZ.get();
    f.id = mpID.get();
    f.id64 = mpIDLongLong.get();
    f.type = mpType.get();
    f.size = mpSize.get();
    for (int c = 0; c < 3; ++c)
        f.value[c] = mpValue[c].get();
    return ExportParticlesRaw(path, mode, f);
}

wxString ParticleForRender_cls::DescribeRawLayout(int32_t mode) const {
    wxString t;
    const long long n = static_cast<long long>(mNum);
    if (mode == 0) {
        wxString line;
        if (mpXYZ) line << "x y z ";
        if (mpID) line << "ID ";
        if (mpIDLongLong) line << "ID(long long) ";
        if (mpType) line << "type(int) ";
        if (mpSize) line << "size ";
        for (int c = 0; c < 3; ++c)
            if (mpValue[c]) line << "value" << c << " ";
        t << line << "\n" << line << "\n...\n";
    } else if (mode == 1) {
        if (mpXYZ) t << "xyz : float[" << n << "][3]\n";
        if (mpID) t << "ID : int[" << n << "]\n";
        if (mpIDLongLong) t << "ID(long long) : long long[" << n << "]\n";
        if (mpType) t << "type : int[" << n << "]\n";
        if (mpSize) t << "size : float[" << n << "]\n";
        for (int c = 0; c < 3; ++c)
            if (mpValue[c]) t << "value" << c << " : float[" << n << "]\n";
    }
    return t;
}
