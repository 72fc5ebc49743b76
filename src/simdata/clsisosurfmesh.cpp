#include "simdata/clsisosurfmesh.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsfileloader.h"
#include "core/clsthreadinstancetypeb.h"
#include "simdata/clsmarchingcubestables.h"
#include "simdata/clsvolumeforrender.h"

namespace {

// The voxels and threshold a build marches, shared read-only by its workers.
template <class T> struct VoxelField {
    const T* v;
    int32_t nx, ny, nz;
    size_t sx, sxy;
    float threshold;

    float At(int32_t x, int32_t y, int32_t z) const {
        return static_cast<float>(
            v[static_cast<size_t>(x) + sx * static_cast<size_t>(y) + sxy * static_cast<size_t>(z)]);
    }
    // Trilinear value in cell (x, y, z) at fractions f; an index past the last
    // wraps once, the +1 neighbour of the last index is 0.
    float Sample(int32_t x, int32_t y, int32_t z, float fx, float fy, float fz) const {
        if (x >= nx) x -= nx;
        if (y >= ny) y -= ny;
        if (z >= nz) z -= nz;
        const int32_t x1 = x + 1 == nx ? 0 : x + 1, y1 = y + 1 == ny ? 0 : y + 1,
                      z1 = z + 1 == nz ? 0 : z + 1;
        const float c00 = At(x, y, z) * (1 - fx) + At(x1, y, z) * fx;
        const float c10 = At(x, y1, z) * (1 - fx) + At(x1, y1, z) * fx;
        const float c01 = At(x, y, z1) * (1 - fx) + At(x1, y, z1) * fx;
        const float c11 = At(x, y1, z1) * (1 - fx) + At(x1, y1, z1) * fx;
        const float c0 = c00 * (1 - fy) + c10 * fy;
        const float c1 = c01 * (1 - fy) + c11 * fy;
        return c0 * (1 - fz) + c1 * fz;
    }
    // Central difference of the trilinear field one voxel wide around the
    // in-cell point p, in unit-cube coordinates; towards lower values.
    void Normal(int32_t x, int32_t y, int32_t z, const float p[3], float out[3]) const {
        const int32_t c[3] = {x, y, z};
        const int32_t n[3] = {nx, ny, nz};
        float g[3];
        for (int a = 0; a < 3; ++a) {
            int32_t lo[3] = {x, y, z}, hi[3] = {x, y, z};
            float flo[3] = {p[0], p[1], p[2]}, fhi[3] = {p[0], p[1], p[2]};
            if (p[a] - 0.5f < 0.0f) {
                lo[a] = c[a] == 0 ? n[a] - 1 : c[a] - 1;
                flo[a] = p[a] + 0.5f;
            } else {
                flo[a] = p[a] - 0.5f;
            }
            if (p[a] + 0.5f > 1.0f) {
                hi[a] = c[a] + 1;
                fhi[a] = p[a] - 0.5f;
            } else {
                fhi[a] = p[a] + 0.5f;
            }
            g[a] = (Sample(lo[0], lo[1], lo[2], flo[0], flo[1], flo[2]) -
                    Sample(hi[0], hi[1], hi[2], fhi[0], fhi[1], fhi[2])) *
                   static_cast<float>(n[a]);
        }
        const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        if (len == 0.0f) {
            out[0] = out[1] = 0.0f;
            out[2] = 1.0f;
        } else {
            for (int a = 0; a < 3; ++a)
                out[a] = g[a] / len;
        }
    }
};

template <class T>
void MarchOneBlock(const VoxelField<T>& f, const int32_t range[3][2], IsosurfMesh_cls::Block& out) {
    const uint16_t* edgeTable = MarchingCubesTables::EdgeTable();
    const int8_t(*triTable)[16] = MarchingCubesTables::TriTable();
    const float t = f.threshold;
    std::vector<float>& verts = out.vertices;
    std::vector<float>& norms = out.normals;
    for (int32_t z = range[2][0]; z < range[2][1]; ++z) {
        const int32_t z1 = z + 1 == f.nz ? 0 : z + 1;
        for (int32_t y = range[1][0]; y < range[1][1]; ++y) {
            const int32_t y1 = y + 1 == f.ny ? 0 : y + 1;
            const T* r00 = f.v + f.sx * static_cast<size_t>(y) + f.sxy * static_cast<size_t>(z);
            const T* r10 = f.v + f.sx * static_cast<size_t>(y1) + f.sxy * static_cast<size_t>(z);
            const T* r01 = f.v + f.sx * static_cast<size_t>(y) + f.sxy * static_cast<size_t>(z1);
            const T* r11 = f.v + f.sx * static_cast<size_t>(y1) + f.sxy * static_cast<size_t>(z1);
            int32_t x = range[0][0];
            // Corners at x of the first cell; the right face becomes the next left one.
            float l0 = r00[x], l3 = r10[x], l4 = r01[x], l7 = r11[x];
            unsigned left =
                (t >= l0 ? 1u : 0u) | (t >= l3 ? 8u : 0u) | (t >= l4 ? 16u : 0u) | (t >= l7 ? 128u : 0u);
            for (; x < range[0][1]; ++x) {
                const int32_t x1 = x + 1 == f.nx ? 0 : x + 1;
                const float c1 = r00[x1], c2 = r10[x1], c5 = r01[x1], c6 = r11[x1];
                const unsigned right =
                    (t >= c1 ? 2u : 0u) | (t >= c2 ? 4u : 0u) | (t >= c5 ? 32u : 0u) | (t >= c6 ? 64u : 0u);
                const unsigned cube = left | right;
                const float vals[8] = {l0, c1, c2, l3, l4, c5, c6, l7};
                l0 = c1;
                l3 = c2;
                l4 = c5;
                l7 = c6;
                left =
                    ((right & 2u) >> 1) | ((right & 4u) << 1) | ((right & 32u) >> 1) | ((right & 64u) << 1);
                const uint16_t mask = edgeTable[cube];
                if (mask == 0) continue;
                float ev[12][3], en[12][3];
                for (int e = 0; e < 12; ++e) {
                    if (!(mask & (1u << e))) continue;
                    // Interpolated from the corner with the lower coordinate,
                    // so the cells on both sides of an edge give the same point.
                    int a = MarchingCubesTables::kEdgeCorners[e][0],
                        b = MarchingCubesTables::kEdgeCorners[e][1];
                    const int8_t* oa = MarchingCubesTables::kCornerOffset[a];
                    const int8_t* ob = MarchingCubesTables::kCornerOffset[b];
                    if (oa[0] + oa[1] + oa[2] > ob[0] + ob[1] + ob[2]) std::swap(a, b);
                    const float va = vals[a], d = vals[b] - va;
                    float mu = 0.5f;
                    if (d != 0.0f) {
                        mu = static_cast<float>((static_cast<double>(t) - va) / d);
                        mu = std::min(std::max(mu, 0.02f), 0.98f);
                    }
                    const int8_t* lo = MarchingCubesTables::kCornerOffset[a];
                    const int8_t* hi = MarchingCubesTables::kCornerOffset[b];
                    const float p[3] = {lo[0] + mu * (hi[0] - lo[0]), lo[1] + mu * (hi[1] - lo[1]),
                                        lo[2] + mu * (hi[2] - lo[2])};
                    ev[e][0] = (static_cast<float>(x) + p[0]) / static_cast<float>(f.nx);
                    ev[e][1] = (static_cast<float>(y) + p[1]) / static_cast<float>(f.ny);
                    ev[e][2] = (static_cast<float>(z) + p[2]) / static_cast<float>(f.nz);
                    f.Normal(x, y, z, p, en[e]);
                }
                const int8_t* tri = triTable[cube];
                for (int k = 0; tri[k] >= 0; ++k) {
                    verts.insert(verts.end(), ev[tri[k]], ev[tri[k]] + 3);
                    norms.insert(norms.end(), en[tri[k]], en[tri[k]] + 3);
                }
            }
        }
    }
    out.floatCount = static_cast<int32_t>(verts.size());
    out.triangleCount = out.floatCount / 9;
    out.indices.resize(static_cast<size_t>(out.floatCount / 3));
    for (size_t i = 0; i < out.indices.size(); ++i)
        out.indices[i] = static_cast<int32_t>(i);
    if (out.floatCount == 0) {
        std::vector<float>().swap(verts);
        std::vector<float>().swap(norms);
        std::vector<int32_t>().swap(out.indices);
    }
}

// A block worker: takes the next listed block until none is left.
template <class Job> class BlockWorker : public ThreadInstanceTypeB_cls {
public:
    BlockWorker(BlockWorkerFlag* flag, const std::vector<int32_t>& blocks, std::atomic<size_t>& next,
                const Job& job)
        : ThreadInstanceTypeB_cls(flag), mBlocks(blocks), mNext(next), mJob(job) {}

protected:
    void Entry() override {
        for (size_t i = mNext.fetch_add(1); i < mBlocks.size(); i = mNext.fetch_add(1))
            mJob(mBlocks[i]);
    }

private:
    const std::vector<int32_t>& mBlocks;
    std::atomic<size_t>& mNext;
    const Job& mJob;
};

} // namespace

IsosurfMesh_cls::IsosurfMesh_cls() {
    std::fill(mMin, mMin + kBlocks, uint16_t(0));
    std::fill(mMax, mMax + kBlocks, uint16_t(0));
}

IsosurfMesh_cls::~IsosurfMesh_cls() = default;

void IsosurfMesh_cls::ClearBlocks() {
    mBlocks.assign(kBlocks, Block());
}

int64_t IsosurfMesh_cls::GetTriangleCount() const {
    int64_t n = 0;
    for (const Block& b : mBlocks)
        n += b.triangleCount;
    return n;
}

int64_t IsosurfMesh_cls::GetVertexCount() const {
    int64_t n = 0;
    for (const Block& b : mBlocks)
        n += b.floatCount / 3;
    return n;
}

template <class Job> void IsosurfMesh_cls::RunOnWorkers(const std::vector<int32_t>& blocks, const Job& job) {
    std::atomic<size_t> next{0};
    const int32_t workers =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(mMaxRunning), blocks.size()));
    if (workers <= 1) {
        for (int32_t b : blocks)
            job(b);
        return;
    }
    auto flags = std::make_unique<BlockWorkerFlag[]>(static_cast<size_t>(workers));
    for (int32_t i = 0; i < workers; ++i)
        flags[i].store(0);
    mFlagCount = workers;
    for (int32_t i = 0; i < workers; ++i)
        (new BlockWorker<Job>(&flags[i], blocks, next, job))->Launch();
    for (int32_t i = 0; i < workers; ++i)
        while (flags[i].load(std::memory_order_acquire) != 2)
            wxMilliSleep(1);
}

template <class T> void IsosurfMesh_cls::ComputeBlockRanges(const T* v) {
    const uint16_t top = sizeof(T) == 1 ? 255 : 65535;
    std::fill(mMin, mMin + kBlocks, top);
    std::fill(mMax, mMax + kBlocks, uint16_t(0));
    const size_t sx = static_cast<size_t>(nx), sxy = sx * static_cast<size_t>(ny);
    // The voxels a block's cells read: its cells and one beyond, which for
    // the last part is the wrapped voxel 0.
    auto voxels = [](int32_t b, int32_t n, std::vector<int32_t>& out) {
        out.clear();
        const int32_t s = PartStart(b, n), e = PartStart(b + 1, n);
        if (s == e) return;
        for (int32_t i = s; i <= e; ++i)
            out.push_back(i == n ? 0 : i);
    };
    std::vector<int32_t> xs, ys, zs;
    for (int32_t bz = 0; bz < 8; ++bz) {
        voxels(bz, nz, zs);
        for (int32_t by = 0; by < 8; ++by) {
            voxels(by, ny, ys);
            for (int32_t bx = 0; bx < 8; ++bx) {
                voxels(bx, nx, xs);
                if (xs.empty() || ys.empty() || zs.empty()) continue;
                T lo = static_cast<T>(top), hi = 0;
                for (int32_t z : zs)
                    for (int32_t y : ys) {
                        const T* row = v + sxy * static_cast<size_t>(z) + sx * static_cast<size_t>(y);
                        for (int32_t x : xs) {
                            lo = std::min(lo, row[x]);
                            hi = std::max(hi, row[x]);
                        }
                    }
                mMin[bz * 64 + by * 8 + bx] = lo;
                mMax[bz * 64 + by * 8 + bx] = hi;
            }
        }
    }
}

template <class T> void IsosurfMesh_cls::MarchBlocks(const T* v, float threshold) {
    const float scale = sizeof(T) == 1 ? 255.0f : 65535.0f;
    const float t = threshold * scale;
    const int32_t ti = static_cast<int32_t>(t);
    std::vector<int32_t> active;
    for (int32_t b = 0; b < kBlocks; ++b) {
        const int32_t bx = b % 8, by = (b / 8) % 8, bz = b / 64;
        if (PartStart(bz, nz) == PartStart(bz + 1, nz) || PartStart(by, ny) == PartStart(by + 1, ny) ||
            PartStart(bx, nx) == PartStart(bx + 1, nx))
            continue;
        if (ti < mMin[b] || mMax[b] < ti) continue;
        active.push_back(b);
    }
    VoxelField<T> field{
        v, nx, ny, nz, static_cast<size_t>(nx), static_cast<size_t>(nx) * static_cast<size_t>(ny), t};
    auto job = [this, &field](int32_t b) {
        const int32_t bx = b % 8, by = (b / 8) % 8, bz = b / 64;
        const int32_t range[3][2] = {{PartStart(bx, nx), PartStart(bx + 1, nx)},
                                     {PartStart(by, ny), PartStart(by + 1, ny)},
                                     {PartStart(bz, nz), PartStart(bz + 1, nz)}};
        MarchOneBlock(field, range, mBlocks[static_cast<size_t>(b)]);
    };
    RunOnWorkers(active, job);
}

bool IsosurfMesh_cls::Build(const VolumeForRender_cls& source, float threshold, bool weld) {
    mThreshold = threshold;
    if (mSource == &source && source.GetFirstPath() == mFirstPath && source.GetSecondPath() == mSecondPath &&
        (mSecondPath.empty() || source.GetFraction() == mFraction) &&
        source.GetChangeCounter() == mBuiltCounter && mBuiltThreshold == threshold && mBuiltWeld == weld &&
        !mBlocks.empty())
        return false;
    mSource = &source;
    mFirstPath = source.GetFirstPath();
    mSecondPath = source.GetSecondPath();
    mFraction = source.GetFraction();
    mBuiltCounter = source.GetChangeCounter();
    mBuiltThreshold = threshold;
    mBuiltWeld = weld;
    ClearBlocks();
    ++mBuildCount;
    nx = source.nx;
    ny = source.ny;
    nz = source.nz;
    if (!source.HasVoxels()) return true; // every block stays empty
    // One depth is marched: the buffer the source has.
    if (source.data16) {
        ComputeBlockRanges(source.data16.get());
        MarchBlocks(source.data16.get(), threshold);
    } else {
        ComputeBlockRanges(source.data8.get());
        MarchBlocks(source.data8.get(), threshold);
    }
    if (weld) RunWeld();
    return true;
}

void IsosurfMesh_cls::WeldBlock(Block& block) {
    const size_t n = static_cast<size_t>(block.floatCount / 3);
    if (n == 0) return;
    constexpr float kTolerance = 1e-7f;
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return static_cast<size_t>(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
        }
    };
    // Cells one tolerance wide hold at most one kept vertex each: two points
    // in one cell lie within the tolerance on every axis.
    std::unordered_map<Key, int32_t, KeyHash> cells;
    cells.reserve(n);
    std::vector<float> verts, norms;
    verts.reserve(n);
    norms.reserve(n);
    const float* v = block.vertices.data();
    for (size_t i = 0; i < n; ++i) {
        const float* p = v + 3 * i;
        const Key k{static_cast<int64_t>(std::floor(p[0] / kTolerance)),
                    static_cast<int64_t>(std::floor(p[1] / kTolerance)),
                    static_cast<int64_t>(std::floor(p[2] / kTolerance))};
        int32_t found = -1;
        auto hit = cells.find(k);
        if (hit != cells.end()) found = hit->second;
        for (int dz = -1; found < 0 && dz <= 1; ++dz)
            for (int dy = -1; found < 0 && dy <= 1; ++dy)
                for (int dx = -1; found < 0 && dx <= 1; ++dx) {
                    auto it = cells.find(Key{k.x + dx, k.y + dy, k.z + dz});
                    if (it == cells.end()) continue;
                    const float* q = verts.data() + 3 * static_cast<size_t>(it->second);
                    if (std::fabs(p[0] - q[0]) < kTolerance && std::fabs(p[1] - q[1]) < kTolerance &&
                        std::fabs(p[2] - q[2]) < kTolerance)
                        found = it->second;
                }
        if (found < 0) {
            found = static_cast<int32_t>(verts.size() / 3);
            verts.insert(verts.end(), p, p + 3);
            norms.insert(norms.end(), block.normals.begin() + static_cast<std::ptrdiff_t>(3 * i),
                         block.normals.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
            cells.emplace(k, found);
        }
        block.indices[i] = found;
    }
    block.vertices.swap(verts);
    block.normals.swap(norms);
    block.floatCount = static_cast<int32_t>(block.vertices.size());
}

void IsosurfMesh_cls::RunWeld() {
    std::vector<int32_t> filled;
    for (int32_t b = 0; b < kBlocks; ++b)
        if (mBlocks[static_cast<size_t>(b)].floatCount > 0) filled.push_back(b);
    auto job = [this](int32_t b) { WeldBlock(mBlocks[static_cast<size_t>(b)]); };
    RunOnWorkers(filled, job);
}

bool IsosurfMesh_cls::ExportObj(const wxString& path) const {
    return WriteFileAtomically(path, [this](const SaveSink& sink) {
        std::string text;
        auto flush = [&](bool force) {
            if (text.size() < (1u << 20) && !force) return true;
            const bool ok = sink(text.data(), text.size());
            text.clear();
            return ok;
        };
        char buf[64];
        auto number = [&](float value) {
            const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
            text.append(buf, r.ptr);
        };
        for (const Block& b : mBlocks)
            for (int32_t i = 0; i + 2 < b.floatCount; i += 3) {
                text += "v ";
                number(b.vertices[static_cast<size_t>(i)]);
                text += ' ';
                number(b.vertices[static_cast<size_t>(i) + 1]);
                text += ' ';
                number(b.vertices[static_cast<size_t>(i) + 2]);
                text += '\n';
                if (!flush(false)) return false;
            }
        int64_t base = 1;
        for (const Block& b : mBlocks) {
            for (int32_t t = 0; t < b.triangleCount; ++t) {
                text += 'f';
                for (int k = 0; k < 3; ++k) {
                    text += ' ';
                    const auto r = std::to_chars(buf, buf + sizeof buf,
                                                 base + b.indices[static_cast<size_t>(3 * t + k)]);
                    text.append(buf, r.ptr);
                }
                text += '\n';
                if (!flush(false)) return false;
            }
            base += b.floatCount / 3;
        }
        return flush(true);
    });
}
