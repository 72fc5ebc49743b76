// The voxel side of the volume booleans: mask builders over slabs of z
// slices on worker threads, and the gather that multiplies the voxels by the
// mask. Voxel indices and counts are 64-bit throughout, so grids of 2^31
// voxels and more are masked whole.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "modifier/clsbooleanmodifier.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsobjectstatecopy.h"

namespace {

// The unit of the worker thresholds, 2^20 voxels; VolumeBooleanWorkerCount scales it by the cost
// factor of the caller.
constexpr float kVoxelsPerStep = 1048576.0f;

// Runs k workers over the slabs of nz slices, each on a thread of its own,
// and returns when all are done. The threads are joined rather than polled,
// so the caller wakes as soon as the last slab is done; a thread that cannot
// be started leaves its slab to this thread.
void RunSlabs(int32_t k, int32_t nz, const std::function<void(int32_t z0, int32_t z1)>& kernel) {
    // At least one worker is needed, or the divisions by k below would fail and no slab would run.
    k = std::max(k, 1);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(k));
    // Joining in a destructor also covers an exception thrown by the kernel on this thread:
    // destroying a std::thread that is still joinable ends the program. joinAll is declared after
    // pool, so it runs before the vector is destroyed.
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } joinAll{pool};
    for (int32_t i = 0; i < k; ++i) {
        // Neighbouring slabs share their border value, so the slices are covered without gap or
        // overlap: 10 slices for 4 workers give 0-2, 2-5, 5-7 and 7-10, upper ends excluded. The
        // product is 64-bit so that it cannot overflow.
        const auto z0 = static_cast<int32_t>(int64_t(i) * nz / k);
        const auto z1 = static_cast<int32_t>(int64_t(i + 1) * nz / k);
        try {
            // Each thread gets its own copy of the kernel, but pointers captured in it lead to the
            // same buffers. No lock is needed as long as a kernel writes inside its own slices.
            pool.emplace_back(kernel, z0, z1);
        } catch (const std::system_error&) {
            kernel(z0, z1);
        }
    }
}

bool ValidGrid(const unsigned char* mask, int32_t nx, int32_t ny, int32_t nz) {
    return mask && nx > 0 && ny > 0 && nz > 0;
}

std::vector<double> RangePair(const AttributeSnapshot& entry, const char* group, double time) {
    ParamGroup* g = entry.FindParamGroup(group);
    std::vector<double> v = g ? g->Evaluate(time, true) : std::vector<double>();
    // A missing group becomes the range 0 to 0, which contains no voxel centre.
    v.resize(2, 0.0);
    return v;
}

// Normalised centre of voxel i of n, signed: -1 ... 1.
inline float SignedCentre(int32_t i, int32_t n) {
    // For n = 4 the centres are -0.75, -0.25, 0.25 and 0.75.
    return 2.0f * ((static_cast<float>(i) + 0.5f) / static_cast<float>(n)) - 1.0f;
}

// Sets or clears the voxels of the slab by a per-voxel inside test.
template <class Inside>
void ApplyInside(int32_t type, unsigned char* mask, int32_t nx, int32_t ny, int32_t z0, int32_t z1,
                 const Inside& inside) {
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t y = 0; y < ny; ++y) {
            // x runs fastest, then y, then z: with nx = 4 and ny = 3, voxel (1, 2, 1) is at (1 * 3
            // + 2) * 4 + 1 = 21.
            unsigned char* row = mask + (int64_t(z) * ny + y) * nx;
            // Each mode writes just the voxels it changes and leaves the rest as earlier entries
            // set them. Add can bring back a voxel that a previous entry cleared, so the order of
            // the entries matters.
            switch (type) {
            case BooleanType_Intersect:
                for (int32_t x = 0; x < nx; ++x)
                    if (!inside(x, y, z)) row[x] = 0;
                break;
            case BooleanType_Difference:
                for (int32_t x = 0; x < nx; ++x)
                    if (inside(x, y, z)) row[x] = 0;
                break;
            case BooleanType_Add:
                for (int32_t x = 0; x < nx; ++x)
                    if (inside(x, y, z)) row[x] = 1;
                break;
            default:
                return;
            }
        }
}

} // namespace

int32_t VolumeBooleanWorkerCount(int64_t voxels, int32_t nz, float factor) {
    const float v = static_cast<float>(voxels);
    const float step = factor * kVoxelsPerStep;
    // With factor 1 a second worker joins at 8 * 2^20 voxels, and each further threshold adds one,
    // up to six. A grid of 256^3 reaches the threshold of 16 and gets three.
    int32_t count = v >= 8.0f * step && nz > 2 ? 2 : 1;
    // The slice conditions keep the count below nz whenever it exceeds 1, so no worker ends up
    // with an empty slab.
    const float thresholds[4] = {16.0f, 32.0f, 64.0f, 128.0f};
    for (int i = 0; i < 4; ++i)
        if (v >= thresholds[i] * step && nz > 3 + i) ++count;
    return count;
}

int32_t VolumeBooleanGatherCount(int64_t voxels, int32_t nz) {
    // The steps are 2^23, 2^24 and 2^25 voxels with at most four workers, so 256^3 voxels get
    // three and 512^3 get four.
    int32_t count = 1;
    if (voxels >= 8388608 && nz > 2) ++count;
    if (voxels >= 16777216 && nz > 3) ++count;
    if (voxels >= 33554432 && nz > 4) ++count;
    return count;
}

void BooleanModifier_cls::MaskBox(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx, int32_t ny,
                                  int32_t nz, double time) {
    if (!ValidGrid(mask, nx, ny, nz)) return;
    const auto type = static_cast<int32_t>(SnapInt(entry, "BooleanType="));
    // An unknown type leaves the mask untouched.
    if (type < BooleanType_Intersect || type > BooleanType_Add) return;
    const std::vector<double> xr = RangePair(entry, "X Min/Max", time),
                              yr = RangePair(entry, "Y Min/Max", time),
                              zr = RangePair(entry, "Z Min/Max", time);
    // Limits along x become column numbers by truncation, so whole runs can be filled at once:
    // with nx = 10, the range 0.25 to 0.75 gives the columns 2 to 6. Along y and z the voxel
    // centre is tested instead. The clamp keeps both numbers within 0 to nx.
    auto column = [nx](double v) { return static_cast<int32_t>(std::clamp(v, 0.0, 1.0) * nx); };
    const int32_t c0 = column(xr[0]), c1 = column(xr[1]);
    const int64_t sliceSize = int64_t(nx) * ny;
    auto kernel = [=](int32_t z0, int32_t z1) {
        for (int32_t z = z0; z < z1; ++z) {
            unsigned char* slice = mask + sliceSize * z;
            const float t = (static_cast<float>(z) + 0.5f) / static_cast<float>(nz);
            if (type == BooleanType_Intersect) {
                // Intersect keeps what lies in the range, so a slice whose centre is outside can
                // be cleared whole without looking at its rows.
                if (t < zr[0] || t > zr[1]) {
                    std::memset(slice, 0, static_cast<size_t>(sliceSize));
                    continue;
                }
                for (int32_t y = 0; y < ny; ++y) {
                    unsigned char* row = slice + int64_t(y) * nx;
                    const float w = (static_cast<float>(y) + 0.5f) / static_cast<float>(ny);
                    if (w < yr[0] || w > yr[1]) {
                        std::memset(row, 0, static_cast<size_t>(nx));
                        continue;
                    }
                    // Clears the columns before c0 and from c1 on. With reversed limits, such as
                    // c0 = 7 and c1 = 3, the two runs overlap and the whole row is cleared, as
                    // fits an empty range.
                    std::memset(row, 0, static_cast<size_t>(std::min(c0, nx)));
                    if (c1 < nx) std::memset(row + c1, 0, static_cast<size_t>(nx - c1));
                }
                continue;
            }
            // Difference and Add touch the inside alone. The test for c1 <= c0 must come before
            // the memset, because a negative length would turn into a huge size_t.
            if (!(zr[0] < t && t < zr[1]) || c1 <= c0) continue;
            const unsigned char value = type == BooleanType_Add ? 1 : 0;
            for (int32_t y = 0; y < ny; ++y) {
                const float w = (static_cast<float>(y) + 0.5f) / static_cast<float>(ny);
                if (yr[0] < w && w < yr[1])
                    std::memset(slice + int64_t(y) * nx + c0, value, static_cast<size_t>(c1 - c0));
            }
        }
    };
    RunSlabs(VolumeBooleanWorkerCount(sliceSize * nz, nz, 1.0f), nz, kernel);
}

void BooleanModifier_cls::MaskSphere(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx,
                                     int32_t ny, int32_t nz, double time) {
    if (!ValidGrid(mask, nx, ny, nz)) return;
    const auto type = static_cast<int32_t>(SnapInt(entry, "BooleanType="));
    if (type < BooleanType_Intersect || type > BooleanType_Add) return;
    ParamGroup* g = entry.FindParamGroup("Radius");
    std::vector<double> v = g ? g->Evaluate(time, true) : std::vector<double>();
    v.resize(1, 0.0);
    // The radius is in the signed coordinates of SignedCentre, so 1 reaches the faces of the grid.
    // A missing group gives 0, and nothing lies strictly inside that: Intersect then clears the
    // mask, the other types leave it alone.
    const auto r = static_cast<float>(v[0]);
    // r^2 in single precision; single values compare the same in double.
    const float r2 = r * r;
    // The squared column centres once per call; the sum keeps the order
    // sx^2 + sy^2 + sz^2 of the per-voxel test, so the rounding is the same.
    auto columns = std::make_shared<std::vector<float>>(static_cast<size_t>(nx));
    int32_t middle = 0;
    for (int32_t x = 0; x < nx; ++x) {
        const float sx = SignedCentre(x, nx);
        (*columns)[static_cast<size_t>(x)] = sx * sx;
        // Finds the column nearest the centre, where the two searches below are split. The strict
        // comparison keeps the first of two equal ones: column 1 for nx = 4.
        if (sx * sx < (*columns)[static_cast<size_t>(middle)]) middle = x;
    }
    // The column table is captured as a shared pointer, so the kernel copies of all threads read
    // one table instead of each copying it.
    auto kernel = [=](int32_t z0, int32_t z1) {
        const float* sx2 = columns->data();
        for (int32_t z = z0; z < z1; ++z) {
            const float sz = SignedCentre(z, nz), sz2 = sz * sz;
            for (int32_t y = 0; y < ny; ++y) {
                const float sy = SignedCentre(y, ny), sy2 = sy * sy;
                // Only voxels strictly inside count. Along a row the test
                // falls to its lowest at the middle column and rises after it
                // (rounding keeps that order), so the inside columns are one
                // run [lo, hi), found by two binary searches.
                auto inside = [&](int32_t x) { return (sx2[x] + sy2) + sz2 < r2; };
                // If even the middle column is outside, the run stays empty at 0, 0: Intersect
                // then clears the whole row, and the other types write zero bytes.
                int32_t lo = 0, hi = 0;
                if (inside(middle)) {
                    int32_t a = 0, b = middle;
                    // Columns before a are known to be outside and column b to be inside, so the
                    // loop ends on the first inside column. With nx = 8, radius 0.5 and a row
                    // through the centre, middle is 3 and lo becomes 2.
                    while (a < b) {
                        const int32_t m = a + (b - a) / 2;
                        if (inside(m))
                            b = m;
                        else
                            a = m + 1;
                    }
                    lo = a;
                    // The mirrored search looks for the first outside column after the middle,
                    // with nx standing for none. In the same example hi becomes 6, so columns 2 to
                    // 5 are inside.
                    a = middle + 1;
                    b = nx;
                    while (a < b) {
                        const int32_t m = a + (b - a) / 2;
                        if (inside(m))
                            a = m + 1;
                        else
                            b = m;
                    }
                    hi = a;
                }
                unsigned char* row = mask + (int64_t(z) * ny + y) * nx;
                if (type == BooleanType_Intersect) {
                    // What is cleared is the part before lo and from hi on; the run between them
                    // keeps its earlier values.
                    std::memset(row, 0, static_cast<size_t>(lo));
                    std::memset(row + hi, 0, static_cast<size_t>(nx - hi));
                } else {
                    std::memset(row + lo, type == BooleanType_Add ? 1 : 0, static_cast<size_t>(hi - lo));
                }
            }
        }
    };
    RunSlabs(VolumeBooleanWorkerCount(int64_t(nx) * ny * nz, nz, 1.0f), nz, kernel);
}

void BooleanModifier_cls::MaskInside(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx,
                                     int32_t ny, int32_t nz, const Matrix44d_cls& a, const Matrix44d_cls& b,
                                     const InsideTest_cls& inside) {
    if (!ValidGrid(mask, nx, ny, nz)) return;
    const auto type = static_cast<int32_t>(SnapInt(entry, "BooleanType="));
    if (type < BooleanType_Intersect || type > BooleanType_Add) return;
    // The product is formed once, so each voxel costs one transform: a is applied to a row vector
    // first, then b.
    Matrix44d_cls ab = a;
    b.MultiplyInto(ab);
    // A pointer is captured because the test is an abstract class and cannot be copied into the
    // kernel. It stays valid, since RunSlabs joins its threads before this function returns.
    const InsideTest_cls* test = &inside;
    auto kernel = [=](int32_t z0, int32_t z1) {
        // One flag per vertex of a mesh, owned by this worker.
        std::vector<int32_t> scratch(static_cast<size_t>(std::max(test->ScratchCount(), 1)));
        // Contains gets writable scratch memory, so each worker needs a buffer of its own; sharing
        // one would be a data race.
        int32_t* flags = scratch.data();
        const double* m = ab.m;
        ApplyInside(type, mask, nx, ny, z0, z1, [=](int32_t x, int32_t y, int32_t z) {
            const double p[3] = {SignedCentre(x, nx), SignedCentre(y, ny), SignedCentre(z, nz)};
            float q[3];
            // Row vector times matrix, with the translation in m[12] to m[14]. The sum is formed
            // in double and narrowed to float afterwards.
            for (int j = 0; j < 3; ++j)
                q[j] = static_cast<float>(p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j]);
            return test->Contains(q[0], q[1], q[2], flags);
        });
    };
    // The factor of 1/64 lowers the thresholds for this per-voxel test: 128^3 voxels already get
    // six workers here, while a box mask of that size runs with one.
    RunSlabs(VolumeBooleanWorkerCount(int64_t(nx) * ny * nz, nz, 1.0f / 64.0f), nz, kernel);
}

namespace {

// A target whose matrix cannot be inverted contains nothing.
class EmptyInside : public InsideTest_cls {
public:
    bool Contains(float, float, float, int32_t*) const override { return false; }
};

} // namespace

void BooleanModifier_cls::MaskObject(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx,
                                     int32_t ny, int32_t nz, const Matrix44d_cls& a, const Matrix44d_cls& b) {
    const BooleanTarget_cls* target = entry.target.get();
    // Without a target object the mask stays as it is, even for Intersect.
    if (!target || !target->found) return;
    // A singular target still takes part as an empty shape: Intersect clears the whole mask, while
    // Difference and Add change nothing.
    if (target->singular) {
        // The temporary lives until the call returns, and by then all workers have been joined.
        MaskInside(entry, mask, nx, ny, nz, a, b, EmptyInside());
        return;
    }
    if (target->inside) MaskInside(entry, mask, nx, ny, nz, a, b, *target->inside);
}

void BooleanModifier_cls::ApplyVolumeMask(const AttributeSnapshot& entry, const ObjectStateCopy_cls& state,
                                          unsigned char* mask, int32_t nx, int32_t ny, int32_t nz,
                                          double time) {
    if (!IsEntryOn(entry)) return;
    // Entries that are off or have an unknown shape change nothing, so a caller can run several
    // entries over one mask in turn.
    switch (SnapInt(entry, "BooleanShape=")) {
    case BooleanShape_Box:
        MaskBox(entry, mask, nx, ny, nz, time);
        break;
    case BooleanShape_Sphere:
        MaskSphere(entry, mask, nx, ny, nz, time);
        break;
    case BooleanShape_Object:
        // The volume's world matrix comes first and the matrix looked up for the target second,
        // the order in which MaskInside applies them to a voxel.
        MaskObject(entry, mask, nx, ny, nz, state.worldMatrix, FindTargetObject(entry));
        break;
    default:
        break;
    }
}

void GatherVolumeBoolean(uint8_t* voxels8, uint16_t* voxels16, const unsigned char* mask, int32_t nx,
                         int32_t ny, int32_t nz) {
    // One of the two voxel buffers is enough; if both are given, both are masked with the same
    // indices.
    if (!mask || nx <= 0 || ny <= 0 || nz <= 0 || (!voxels8 && !voxels16)) return;
    const int64_t sliceSize = int64_t(nx) * ny;
    auto kernel = [=](int32_t z0, int32_t z1) {
        const int64_t s = sliceSize * z0, e = sliceSize * z1;
        // The mask must hold 0 or 1, as the builders write it: 0 blanks a voxel and 1 keeps it.
        // Any larger factor could wrap in the cast; 200 times 2 would end as 144 in 8 bits.
        if (voxels16)
            for (int64_t i = s; i < e; ++i)
                voxels16[i] = static_cast<uint16_t>(voxels16[i] * mask[i]);
        if (voxels8)
            for (int64_t i = s; i < e; ++i)
                voxels8[i] = static_cast<uint8_t>(voxels8[i] * mask[i]);
    };
    // Runs after the mask is complete, since a cleared voxel loses its value and a later Add could
    // not restore it.
    RunSlabs(VolumeBooleanGatherCount(sliceSize * nz, nz), nz, kernel);
}
