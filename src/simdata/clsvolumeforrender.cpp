#include "simdata/clsvolumeforrender.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/log.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/clsmemoryaccount.h"
#include "core/clsrecordtext.h"
#include "core/clsthreadinstance.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsvolumedownsize.h"
#include "param/clsattributesnapshot.h"
#include "param/clsmodifierfactory.h"
#include "platform/clsplatform.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsthreadcallboolean.h"
#include "simdata/clsvolumesnap.h"

namespace {

bool SameGrid(const VolumeExporter& a, const VolumeExporter& b) {
    return a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.Is16() == b.Is16();
}

void Stamp(const VolumeSnap_cls& s) {
    // Both frame preparations may stamp at once; the release choice reads it.
    VolumeSnap_cls& record = const_cast<VolumeSnap_cls&>(s);
    if (record.owner)
        record.useStamp.store(record.owner->useClock.fetch_add(1) + 1, std::memory_order_relaxed);
}

// Runs work(begin, end) over [0, n) in contiguous chunks, on as many threads
// as the program uses for n items (a copy or blend of one thread reaches
// only part of the memory bandwidth). Returns when every chunk is done.
void ForChunks(size_t n, const std::function<void(size_t, size_t)>& work) {
    // Below a million items a thread costs about what it saves.
    if (n < size_t(1) << 20) {
        work(0, n);
        return;
    }
    int32_t count = 1;
    CreateWorkerFlags(count, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)), false);
    const size_t workers = static_cast<size_t>(std::max(count, 1));
    std::vector<std::thread> pool;
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } joinAll{pool};
    // Seams on 64-item bounds: no two workers write one cache line.
    const auto seam = [&](size_t w) { return w == workers ? n : n * w / workers / 64 * 64; };
    for (size_t w = 1; w < workers; ++w) {
        const size_t begin = seam(w), end = seam(w + 1);
        try {
            pool.emplace_back(work, begin, end);
        } catch (const std::system_error&) {
            work(begin, end); // no thread to be had: done here instead
        }
    }
    work(0, seam(1));
}

template <class T>
void Blend(T* __restrict out, const T* __restrict a, const T* __restrict b, size_t n, double f) {
    const double g = 1.0 - f;
    // Blocks of a fixed length, which the compiler turns into vector code.
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (size_t k = 0; k < kBlock; ++k)
            out[i + k] = static_cast<T>(a[i + k] * g + b[i + k] * f);
    for (; i < n; ++i)
        out[i] = static_cast<T>(a[i] * g + b[i] * f);
}

// An 8-bit blend has only 256 x 256 results: they are computed once, exactly
// as Blend computes them, and each voxel looks its result up. Used only for
// the fractions the integer form below cannot take.
struct BlendTable8 {
    explicit BlendTable8(double f) {
        const double g = 1.0 - f;
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                result[a << 8 | b] = static_cast<uint8_t>(a * g + b * f);
    }
    void Apply(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
               size_t n) const {
        for (size_t i = 0; i < n; ++i)
            out[i] = result[size_t(a[i]) << 8 | b[i]];
    }
    uint8_t result[256 * 256];
};

// The 8-bit blend trunc(a (1 - f) + b f) in integers. A float fraction in
// (0, 1) is M / 2^K with M odd and below 2^24. For K <= 45 every step of the
// double sum is exact (the numerators need at most K + 8 bits), so the sum's
// truncation is a + floor((b - a) M / 2^K), the same bits as Blend and the
// table give, and vector lanes compute it without a look-up per voxel.
// |(b - a) M| may need 33 bits: with M = high 2^12 + low the floor is taken
// in two steps, floor((d high + floor(d low / 2^12)) / 2^(K - 12)), each
// product below 2^20.
class BlendInt8 {
public:
    explicit BlendInt8(float fraction) {
        if (!(fraction > 0.0f && fraction < 1.0f)) return;
        int e = 0;
        const double m = std::frexp(static_cast<double>(fraction), &e); // fraction = m 2^e
        int64_t mant = static_cast<int64_t>(std::ldexp(m, 24));
        int k = 24 - e;
        while ((mant & 1) == 0) {
            mant >>= 1;
            --k;
        }
        if (k > 45) return; // too small for an exact double sum: the table
        mExact = true;
        if (mant <= 128) {
            // |d| M below 2^15: one 16-bit product.
            mNarrow = true;
            mWeight = static_cast<int16_t>(mant);
            mShift = k;
            return;
        }
        if (k < 12) {
            mant <<= 12 - k;
            k = 12;
        }
        mHigh = static_cast<int16_t>(mant >> 12);
        mLow = static_cast<int16_t>(mant & 4095);
        mShift = k - 12;
    }
    bool Exact() const { return mExact; }

    void Apply(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
               size_t n) const {
        size_t i = 0;
#if defined(__SSE2__)
        i = mNarrow ? ApplyNarrow(out, a, b, n) : ApplyWide(out, a, b, n);
#endif
        for (; i < n; ++i)
            out[i] = One(a[i], b[i]);
    }

private:
    uint8_t One(int a, int b) const {
        const int32_t d = b - a;
        // An arithmetic shift is a floor; past 31 places every |value| < 2^31 gives 0 or -1.
        if (mNarrow) return static_cast<uint8_t>(a + ((d * mWeight) >> std::min(mShift, 31)));
        const int32_t q = d * mHigh + ((d * mLow) >> 12);
        return static_cast<uint8_t>(a + (q >> std::min(mShift, 31)));
    }
#if defined(__SSE2__)
    // a + step(b - a) for 16 voxels at a time, the differences widened to
    // 16 bits; returns how many were done.
    template <class Step>
    static size_t ApplySimd(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n, Step step) {
        const __m128i zero = _mm_setzero_si128();
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i a0 = _mm_unpacklo_epi8(va, zero), a1 = _mm_unpackhi_epi8(va, zero);
            const __m128i d0 = _mm_sub_epi16(_mm_unpacklo_epi8(vb, zero), a0);
            const __m128i d1 = _mm_sub_epi16(_mm_unpackhi_epi8(vb, zero), a1);
            const __m128i r0 = _mm_add_epi16(a0, step(d0));
            const __m128i r1 = _mm_add_epi16(a1, step(d1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r0, r1));
        }
        return i;
    }
    // SSE2 shifts by a count above the lane width fill with the sign, which
    // is the floor wanted there too.
    size_t ApplyNarrow(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) const {
        const __m128i w = _mm_set1_epi16(mWeight);
        const __m128i count = _mm_cvtsi32_si128(mShift);
        return ApplySimd(out, a, b, n,
                         [w, count](__m128i d) { return _mm_sra_epi16(_mm_mullo_epi16(d, w), count); });
    }
    // floor(d high + floor(d low / 2^12)) >> shift for 8 differences.
    static __m128i Quotient(__m128i d, __m128i high, __m128i low, __m128i count) {
        const __m128i hl = _mm_mullo_epi16(d, high), hh = _mm_mulhi_epi16(d, high);
        const __m128i ll = _mm_mullo_epi16(d, low), lh = _mm_mulhi_epi16(d, low);
        const __m128i q0 = _mm_sra_epi32(
            _mm_add_epi32(_mm_unpacklo_epi16(hl, hh), _mm_srai_epi32(_mm_unpacklo_epi16(ll, lh), 12)), count);
        const __m128i q1 = _mm_sra_epi32(
            _mm_add_epi32(_mm_unpackhi_epi16(hl, hh), _mm_srai_epi32(_mm_unpackhi_epi16(ll, lh), 12)), count);
        return _mm_packs_epi32(q0, q1); // within -255 ... 255
    }
    size_t ApplyWide(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) const {
        const __m128i high = _mm_set1_epi16(mHigh), low = _mm_set1_epi16(mLow);
        const __m128i count = _mm_cvtsi32_si128(mShift);
        return ApplySimd(out, a, b, n, [=](__m128i d) { return Quotient(d, high, low, count); });
    }
#endif
    bool mExact = false;
    bool mNarrow = false;
    int16_t mWeight = 0, mHigh = 0, mLow = 0;
    int mShift = 0;
};

// Output planes [z0, z1) of the downsized grid.
template <class T>
void Downsample(T* out, const T* a, const T* b, const VolumeExporter& src, int32_t nx, int32_t ny, int32_t nz,
                double f, size_t z0, size_t z1) {
    const size_t cx = static_cast<size_t>(src.nx / nx), cy = static_cast<size_t>(src.ny / ny),
                 cz = static_cast<size_t>(src.nz / nz);
    const size_t sx = static_cast<size_t>(src.nx), sxy = sx * static_cast<size_t>(src.ny);
    const double g = 1.0 - f;
    size_t o = z0 * static_cast<size_t>(nx) * static_cast<size_t>(ny);
    for (size_t z = z0; z < z1; ++z)
        for (size_t y = 0; y < static_cast<size_t>(ny); ++y) {
            const size_t row = z * cz * sxy + y * cy * sx;
            for (size_t x = 0; x < static_cast<size_t>(nx); ++x, ++o) {
                const size_t i = row + x * cx;
                out[o] = b ? static_cast<T>(b[i] * f + a[i] * g) : a[i];
            }
        }
}

} // namespace

VolumeForRender_cls::VolumeForRender_cls() = default;

VolumeForRender_cls::~VolumeForRender_cls() = default;

void VolumeForRender_cls::FreeArrays() {
    data8.reset();
    data16.reset();
    mMask.reset();
    mMaskCharge.Reset();
    mShared = false;
    mAllocVoxels = mAllocMask = 0;
    nx = ny = nz = 0;
    mStepIndex = -1;
    mFraction = -1.0f;
}

int64_t VolumeForRender_cls::HeldBytes() const {
    const int64_t voxels = mShared || !HasVoxels() ? 0 : VoxelCount() * (Is16() ? 2 : 1);
    return voxels + mMaskCharge.Bytes() + textureCharge.Bytes();
}

bool VolumeForRender_cls::OwnVoxels(int64_t n, bool wide) {
    // Kept when it is this frame's own, of the count and depth, and nobody
    // (a build of a surface) still holds it: it is written over.
    const bool alone = wide ? data16.use_count() == 1 : data8.use_count() == 1;
    if (!mShared && alone && n == mAllocVoxels && wide == Is16()) return true;
    data8.reset();
    data16.reset();
    mShared = false;
    mAllocVoxels = 0;
    const int64_t bytes = n * (wide ? 2 : 1);
    MemoryAccount::Charge charge;
    if (!charge.Add(bytes)) {
        mRefusedBytes = bytes;
        return false;
    }
    if (wide)
        data16 = MakeVoxels<uint16_t>(n, false, std::move(charge));
    else
        data8 = MakeVoxels<uint8_t>(n, false, std::move(charge));
    if (!data8 && !data16) {
        wxLogWarning("Not enough memory for the %d x %d x %d voxels of %s", nx, ny, nz,
                     RecordText::Path(mFirstPath));
        return false;
    }
    mAllocVoxels = n;
    return true;
}

bool VolumeForRender_cls::MakeMask(int64_t n) {
    if (mMask && n == mAllocMask) return true;
    mMask.reset();
    mMaskCharge.Reset();
    mAllocMask = 0;
    if (!mMaskCharge.Add(n)) {
        mRefusedBytes = n;
        return false;
    }
    mMask.reset(new (std::nothrow) unsigned char[static_cast<size_t>(n)]);
    if (!mMask) {
        mMaskCharge.Reset();
        return false;
    }
    mAllocMask = n;
    return true;
}

VolumeDownsizing VolumeForRender_cls::Downsizing(const ObjectStateCopy_cls& state) {
    VolumeDownsizing downsizing;
    for (const auto& a : state.attributes) {
        if (!a || EnabledVolumeRole(*a) != VolumeRole::Downsize) continue;
        // A factor below 1 would divide by zero or enlarge.
        const wxString below = downsizing.Add(a->mSettings);
        if (!below.empty() && !mDownsizeLogged) {
            wxLogWarning("Volume downsize factor %s is taken as 1", below);
            mDownsizeLogged = true;
        }
    }
    return downsizing;
}

void VolumeForRender_cls::Prepare(const VolumeSnap_cls* first, const VolumeSnap_cls* second,
                                  int32_t stepIndex, double fraction,
                                  std::unique_ptr<ObjectStateCopy_cls> state, bool force, double time) {
    const std::unique_ptr<ObjectStateCopy_cls> owned = std::move(state);
    const bool empty = !first || !first->HasVoxels();
    int32_t x = 0, y = 0, z = 0;
    if (!empty) {
        const VolumeDownsizing downsizing = owned ? Downsizing(*owned) : VolumeDownsizing();
        x = downsizing.Axis(0, first->nx);
        y = downsizing.Axis(1, first->ny);
        z = downsizing.Axis(2, first->nz);
    }
    const double stored = mFraction;
    if (x == nx && y == ny && z == nz && !force && stepIndex == mStepIndex && stored > fraction - 1e-5 &&
        stored < fraction + 1e-5)
        return;
    nx = x;
    ny = y;
    nz = z;
    mTime = time;
    mStepIndex = stepIndex;
    mFraction = static_cast<float>(fraction);
    mRefusedBytes = 0;
    textureUploaded = 0;
    if (first) mFirstPath = first->loadedPath;
    if (second) mSecondPath = second->loadedPath;
    const int64_t n = VoxelCount();

    bool masking = false;
    if (owned)
        for (const auto& a : owned->attributes)
            masking |= a && VolumeRoleOf(*a) == VolumeRole::Boolean;
    // Only steps of one size and depth blend; another pair shows the first.
    // A partner without voxels (refused, empty or not read) is no data to
    // blend or compare with: the first is shown as it is, and the partner's
    // own record told why it holds none.
    const VolumeSnap_cls* partner = empty || !second || !second->HasVoxels() ? nullptr : second;
    if (partner && fraction != 0.0 && !SameGrid(*first, *partner)) {
        // Told once, with both files, or not at all.
        if (!mMismatchLogged && !first->loadedPath.empty() && !partner->loadedPath.empty()) {
            wxLogWarning("Volume steps %s and %s differ in size or depth; the first is shown unblended",
                         RecordText::Path(first->loadedPath), RecordText::Path(partner->loadedPath));
            mMismatchLogged = true;
        }
        partner = nullptr;
    }
    const float f = static_cast<float>(fraction);
    const bool sameGrid = !empty && first->nx == nx && first->ny == ny && first->nz == nz;
    if (empty || n == 0) {
        // Nothing to draw: an empty step.
        data8.reset();
        data16.reset();
        mShared = false;
        mAllocVoxels = 0;
        nx = ny = nz = 0;
    } else if (sameGrid && !masking && (f == 0.0f || !partner)) {
        // Nothing changes the step's voxels: the frame shows them as they
        // are, without a copy.
        data8 = first->data8;
        data16 = first->data16;
        mShared = true;
        mAllocVoxels = n;
        Stamp(*first);
    } else if (!OwnVoxels(n, first->Is16()) || (masking && !MakeMask(n))) {
        // No room for the frame beside what is held: nothing is shown, and
        // the frame is made again when it is asked for.
        FreeArrays();
        mFirstPath.clear();
    } else {
        const bool maskRuns = masking && mMask;
        if (maskRuns) {
            std::fill(mMask.get(), mMask.get() + n, static_cast<unsigned char>(1));
            mMaskDone.store(0, std::memory_order_relaxed);
            (new ThreadCallBoolean_cls(&mMaskDone, *owned, mMask.get(), nx, ny, nz, time))->Launch();
        }
        if (sameGrid)
            CopyOrBlend(*first, partner, f);
        else
            DownsampleOrBlend(*first, partner, f);
        if (maskRuns) {
            WaitForWorkerFlags(&mMaskDone, 1, 3);
            GatherMask();
        }
    }
    mDataProcSignature = owned ? MakeDataProcSignature(*owned, time) : wxString();
    ++mChangeCounter;
}

void VolumeForRender_cls::CopyOrBlend(const VolumeSnap_cls& a, const VolumeSnap_cls* b, float f) {
    const size_t n = static_cast<size_t>(VoxelCount());
    if (f == 0.0f || !b) {
        if (data16)
            ForChunks(n, [&](size_t s, size_t e) {
                std::memcpy(data16.get() + s, a.data16.get() + s, (e - s) * sizeof(uint16_t));
            });
        else
            ForChunks(n, [&](size_t s, size_t e) { std::memcpy(data8.get() + s, a.data8.get() + s, e - s); });
        Stamp(a);
        return;
    }
    if (data16)
        ForChunks(n, [&](size_t s, size_t e) {
            Blend(data16.get() + s, a.data16.get() + s, b->data16.get() + s, e - s, f);
        });
    else if (const BlendInt8 blend(f); blend.Exact())
        ForChunks(n, [&](size_t s, size_t e) {
            blend.Apply(data8.get() + s, a.data8.get() + s, b->data8.get() + s, e - s);
        });
    else if (n < size_t(1) << 20)
        Blend(data8.get(), a.data8.get(), b->data8.get(), n, f);
    else {
        const auto table = std::make_unique<BlendTable8>(f);
        ForChunks(n, [&](size_t s, size_t e) {
            table->Apply(data8.get() + s, a.data8.get() + s, b->data8.get() + s, e - s);
        });
    }
    Stamp(a);
    Stamp(*b);
}

void VolumeForRender_cls::DownsampleOrBlend(const VolumeSnap_cls& a, const VolumeSnap_cls* b, float f) {
    if (f == 0.0f) b = nullptr;
    // Whole planes per thread; the count follows the voxels, not the planes.
    const size_t planes = static_cast<size_t>(nz), plane = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    ForChunks(planes * plane, [&](size_t s, size_t e) {
        const size_t z0 = (s + plane - 1) / plane, z1 = std::min(planes, (e + plane - 1) / plane);
        if (data16)
            Downsample(data16.get(), a.data16.get(), b ? b->data16.get() : nullptr, a, nx, ny, nz, f, z0, z1);
        else
            Downsample(data8.get(), a.data8.get(), b ? b->data8.get() : nullptr, a, nx, ny, nz, f, z0, z1);
    });
}

void VolumeForRender_cls::GatherMask() {
    GatherVolumeBoolean(data8.get(), data16.get(), mMask.get(), nx, ny, nz);
}

wxString VolumeForRender_cls::MakeDataProcSignature(const ObjectStateCopy_cls& state, double time) {
    wxString s;
    const ThreadCallBoolean_cls::Ops& ops = ThreadCallBoolean_cls::GetOps();
    for (const auto& a : state.attributes) {
        if (!a) continue;
        const VolumeRole role = VolumeRoleOf(*a);
        if (role == VolumeRole::Boolean) {
            if (ops.signature) s << ops.signature(state, *a, time);
        } else if (role == VolumeRole::Downsize && EnabledVolumeRole(*a) == role) {
            for (const ConfItem* item : a->mSettings.GetItems())
                s << "::" << item->mChangeCounter;
        }
    }
    return s;
}
