#include "simdata/clsvolumeforrender.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <wx/log.h>

#include "modifier/clsbooleanmodifier.h"
#include "param/clsattributesnapshot.h"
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

template <class T>
void Downsample(T* out, const T* a, const T* b, const VolumeExporter& src, int32_t nx, int32_t ny, int32_t nz,
                double f) {
    const size_t cx = static_cast<size_t>(src.nx / nx), cy = static_cast<size_t>(src.ny / ny),
                 cz = static_cast<size_t>(src.nz / nz);
    const size_t sx = static_cast<size_t>(src.nx), sxy = sx * static_cast<size_t>(src.ny);
    const double g = 1.0 - f;
    size_t o = 0;
    for (size_t z = 0; z < static_cast<size_t>(nz); ++z)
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
    mAllocVoxels = mAllocMask = 0;
    nx = ny = nz = 0;
    mStepIndex = -1;
    mFraction = -1.0f;
}

void VolumeForRender_cls::ApplyDownsize(const ObjectStateCopy_cls& state, int32_t& x, int32_t& y,
                                        int32_t& z) {
    for (const auto& a : state.attributes) {
        if (!a || !a->IsValidClass("VolumeDownsize_cls")) continue;
        int32_t* axes[3] = {&x, &y, &z};
        const char* keys[3] = {"DownsizeX=", "DownsizeY=", "DownsizeZ="};
        for (int k = 0; k < 3; ++k) {
            long long d = SnapInt(*a, keys[k], 1);
            if (d < 1) {
                // A factor below 1 would divide by zero or enlarge.
                if (!mDownsizeLogged)
                    wxLogWarning("Volume downsize factor %s%lld is taken as 1", keys[k],
                                 static_cast<long long>(d));
                mDownsizeLogged = true;
                d = 1;
            }
            *axes[k] = static_cast<int32_t>(*axes[k] / d);
        }
    }
}

void VolumeForRender_cls::Prepare(const VolumeSnap_cls* first, const VolumeSnap_cls* second,
                                  int32_t stepIndex, double fraction,
                                  std::unique_ptr<ObjectStateCopy_cls> state, bool force, double time) {
    const std::unique_ptr<ObjectStateCopy_cls> owned = std::move(state);
    const bool empty = !first || !first->HasVoxels();
    int32_t x = 0, y = 0, z = 0;
    if (!empty) {
        x = first->nx;
        y = first->ny;
        z = first->nz;
        if (owned) ApplyDownsize(*owned, x, y, z);
        x = std::max(x, 1);
        y = std::max(y, 1);
        z = std::max(z, 1);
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
    textureUploaded = 0;
    if (first) mFirstPath = first->loadedPath;
    if (second) mSecondPath = second->loadedPath;
    const int64_t n = VoxelCount();

    // Buffers follow the voxel count and the depth of the first step.
    const bool wide = !empty && first->Is16();
    if (n != mAllocVoxels || wide != Is16() || (!data8 && !data16)) {
        data8.reset();
        data16.reset();
        mAllocVoxels = 0;
        if (n > 0) {
            if (wide)
                data16.reset(new (std::nothrow) uint16_t[static_cast<size_t>(n)]);
            else
                data8.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n)]);
            if (data8 || data16)
                mAllocVoxels = n;
            else
                wxLogWarning("Not enough memory for the %d x %d x %d voxels of %s", nx, ny, nz, mFirstPath);
        }
    }
    if (mAllocVoxels == 0) {
        // Nothing to draw: an empty step, or no memory for it.
        nx = ny = nz = 0;
    } else {
        const bool masking = owned && owned->CountAttributes("VolumeBoolean_cls") > 0;
        if (masking) {
            if (n != mAllocMask) {
                mMask.reset(new (std::nothrow) unsigned char[static_cast<size_t>(n)]);
                mAllocMask = mMask ? n : 0;
            }
        }
        const bool maskRuns = masking && mMask;
        if (maskRuns) {
            std::fill(mMask.get(), mMask.get() + n, static_cast<unsigned char>(1));
            mMaskDone.store(0, std::memory_order_relaxed);
            (new ThreadCallBoolean_cls(&mMaskDone, *owned, mMask.get(), nx, ny, nz, time))->Launch();
        }
        // Only steps of one size and depth blend; another pair shows the first.
        const VolumeSnap_cls* partner = second;
        if (partner && fraction != 0.0 && (!partner->HasVoxels() || !SameGrid(*first, *partner))) {
            if (!mMismatchLogged)
                wxLogWarning("Volume steps %s and %s differ in size or depth; the first is shown unblended",
                             first->loadedPath, partner->loadedPath);
            mMismatchLogged = true;
            partner = nullptr;
        }
        if (first->nx == nx && first->ny == ny && first->nz == nz)
            CopyOrBlend(*first, partner, static_cast<float>(fraction));
        else
            DownsampleOrBlend(*first, partner, static_cast<float>(fraction));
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
            std::memcpy(data16.get(), a.data16.get(), n * sizeof(uint16_t));
        else
            std::memcpy(data8.get(), a.data8.get(), n);
        Stamp(a);
        return;
    }
    if (data16)
        Blend(data16.get(), a.data16.get(), b->data16.get(), n, f);
    else
        Blend(data8.get(), a.data8.get(), b->data8.get(), n, f);
    Stamp(a);
    Stamp(*b);
}

void VolumeForRender_cls::DownsampleOrBlend(const VolumeSnap_cls& a, const VolumeSnap_cls* b, float f) {
    if (f == 0.0f) b = nullptr;
    if (data16)
        Downsample(data16.get(), a.data16.get(), b ? b->data16.get() : nullptr, a, nx, ny, nz, f);
    else
        Downsample(data8.get(), a.data8.get(), b ? b->data8.get() : nullptr, a, nx, ny, nz, f);
}

void VolumeForRender_cls::GatherMask() {
    GatherVolumeBoolean(data8.get(), data16.get(), mMask.get(), nx, ny, nz);
}

wxString VolumeForRender_cls::MakeDataProcSignature(const ObjectStateCopy_cls& state, double time) {
    wxString s;
    const ThreadCallBoolean_cls::Ops& ops = ThreadCallBoolean_cls::GetOps();
    for (const auto& a : state.attributes) {
        if (!a) continue;
        if (a->IsClass("VolumeBoolean_cls")) {
            if (ops.signature) s << ops.signature(state, *a, time);
        } else if (a->IsValidClass("VolumeDownsize_cls")) {
            for (const ConfItem* item : a->mSettings.GetItems())
                s << "::" << item->mChangeCounter;
        }
    }
    return s;
}
