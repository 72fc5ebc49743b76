#include "simdata/clsisosurfmesh.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <wx/log.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/clsfileloader.h"
#include "core/clsthreadinstance.h"
#include "core/clsthreadinstancetypeb.h"
#include "core/clsworkerpool.h"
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
    // Central difference at a voxel, towards lower values, in unit-cube
    // coordinates; the neighbours of the first and last index wrap.
    void CornerGradient(int32_t x, int32_t y, int32_t z, float g[3]) const {
        const int32_t xm = x == 0 ? nx - 1 : x - 1, xp = x + 1 == nx ? 0 : x + 1;
        const int32_t ym = y == 0 ? ny - 1 : y - 1, yp = y + 1 == ny ? 0 : y + 1;
        const int32_t zm = z == 0 ? nz - 1 : z - 1, zp = z + 1 == nz ? 0 : z + 1;
        g[0] = (At(xm, y, z) - At(xp, y, z)) * 0.5f * static_cast<float>(nx);
        g[1] = (At(x, ym, z) - At(x, yp, z)) * 0.5f * static_cast<float>(ny);
        g[2] = (At(x, y, zm) - At(x, y, zp)) * 0.5f * static_cast<float>(nz);
    }
};

// A crossed cell of a block: its corner and cube index.
struct CrossedCell {
    int32_t x, y, z;
    uint32_t cube;
};

// Smallest and largest of the n >= 1 voxels at p.
template <class T> void RowRange(const T* p, int32_t n, T& lo, T& hi) {
    T a = p[0], b = p[0];
    for (int32_t i = 1; i < n; ++i) {
        a = std::min(a, p[i]);
        b = std::max(b, p[i]);
    }
    lo = a;
    hi = b;
}

#if defined(__SSE2__)
inline void RowRange(const uint8_t* p, int32_t n, uint8_t& lo, uint8_t& hi) {
    if (n < 16) {
        RowRange<uint8_t>(p, n, lo, hi);
        return;
    }
    __m128i mn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mx = mn;
    int32_t i = 16;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        mn = _mm_min_epu8(mn, v);
        mx = _mm_max_epu8(mx, v);
    }
    if (i < n) {
        // The last 16, overlapping voxels already seen.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        mn = _mm_min_epu8(mn, v);
        mx = _mm_max_epu8(mx, v);
    }
    // Both reductions at once: the minimum in the low half, 255 - maximum
    // (a minimum too) in the high half.
    const __m128i inverted = _mm_xor_si128(mx, _mm_set1_epi8(-1));
    __m128i both = _mm_min_epu8(_mm_unpacklo_epi64(mn, inverted), _mm_unpackhi_epi64(mn, inverted));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 32));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 16));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 8));
    lo = static_cast<uint8_t>(_mm_cvtsi128_si32(both));
    hi = static_cast<uint8_t>(255 - (_mm_extract_epi16(both, 4) & 0xff));
}
#endif

} // namespace

// What a worker keeps from block to block and from build to build, so that
// its arrays grow to the largest block once instead of being made anew.
struct alignas(64) IsosurfWorkerScratch {
    // Smallest and largest value of each voxel row the block's cells read,
    // rows y0 ... y1 of each plane z0 ... z1 (the far ends included).
    std::vector<uint16_t> rowLow, rowHigh;
    std::vector<uint8_t> kind; // which sides of the threshold each row has
    IsosurfMesh_cls::Array<CrossedCell> cells;
    // Vertex of each edge of the z planes being marched, -1 before it is
    // made: x and y edges of the lower and the upper plane (two slots per
    // voxel), z edges between them.
    std::vector<int32_t> planes[2];
    std::vector<int32_t> zEdges;
    // x, y, z, then the normal, per made edge; sized for the most a block
    // can make (one per triangle corner) and not cleared between blocks.
    IsosurfMesh_cls::Array<float> edgeVertices;
};

namespace {

// Finds the value range of every voxel row a block's cells read (its cells
// and one beyond, which for the last part of an axis is the wrapped voxel 0)
// and of the whole block.
template <class T>
void ScanBlockRows(const VoxelField<T>& f, const int32_t range[3][2], IsosurfWorkerScratch& scratch,
                   uint16_t& blockLow, uint16_t& blockHigh) {
    const int32_t xa = range[0][0], xb = range[0][1];
    const int32_t ya = range[1][0], yb = range[1][1], za = range[2][0], zb = range[2][1];
    const size_t rows = static_cast<size_t>(yb - ya + 1) * static_cast<size_t>(zb - za + 1);
    scratch.rowLow.resize(rows);
    scratch.rowHigh.resize(rows);
    T lo = static_cast<T>(sizeof(T) == 1 ? 255 : 65535), hi = 0;
    size_t k = 0;
    for (int32_t z = za; z <= zb; ++z)
        for (int32_t y = ya; y <= yb; ++y, ++k) {
            const T* row = f.v + f.sx * static_cast<size_t>(y == f.ny ? 0 : y) +
                           f.sxy * static_cast<size_t>(z == f.nz ? 0 : z);
            T rl, rh;
            if (xb < f.nx) {
                RowRange(row + xa, xb - xa + 1, rl, rh);
            } else {
                RowRange(row + xa, xb - xa, rl, rh);
                rl = std::min(rl, row[0]);
                rh = std::max(rh, row[0]);
            }
            scratch.rowLow[k] = rl;
            scratch.rowHigh[k] = rh;
            lo = std::min(lo, rl);
            hi = std::max(hi, rh);
        }
    blockLow = lo;
    blockHigh = hi;
}

// Lists the cells of a block that the surface crosses, with their cube index,
// in x-fastest order. Rows of cells whose four voxel rows lie wholly on one
// side of the threshold (by the row ranges of ScanBlockRows) are passed over
// without looking at single cells.
template <class T>
void FindCrossedCells(const VoxelField<T>& f, const int32_t range[3][2], IsosurfWorkerScratch& scratch) {
    IsosurfMesh_cls::Array<CrossedCell>& cells = scratch.cells;
    cells.clear();
    const float t = f.threshold;
    // Voxels at or below the threshold: v <= low (integers; t is not negative here).
    const int64_t lowLimit = static_cast<int64_t>(std::floor(t));
    const int64_t top = sizeof(T) == 1 ? 255 : 65535;
    if (lowLimit < 0 || lowLimit >= top) return; // every voxel on one side
    const T low = static_cast<T>(lowLimit);
    const uint16_t* edgeTable = MarchingCubesTables::EdgeTable();
    const int32_t xa = range[0][0], xb = range[0][1];
    const int32_t ya = range[1][0], yb = range[1][1], za = range[2][0], zb = range[2][1];
    const auto rowOf = [&](int32_t y, int32_t z) {
        return f.v + f.sx * static_cast<size_t>(y == f.ny ? 0 : y) +
               f.sxy * static_cast<size_t>(z == f.nz ? 0 : z);
    };
    // Bit 0: some voxel of the row at or below the threshold; bit 1: some above.
    const size_t rows = static_cast<size_t>(yb - ya + 1);
    std::vector<uint8_t>& kind = scratch.kind;
    kind.resize(rows * static_cast<size_t>(zb - za + 1));
    for (size_t k = 0; k < kind.size(); ++k)
        kind[k] =
            static_cast<uint8_t>((scratch.rowLow[k] <= low ? 1u : 0u) | (scratch.rowHigh[k] > low ? 2u : 0u));
    // Room for every cell of the block, filled without a check per cell.
    cells.resize(static_cast<size_t>(xb - xa) * static_cast<size_t>(yb - ya) * static_cast<size_t>(zb - za));
    CrossedCell* out = cells.data();
    for (int32_t z = za; z < zb; ++z) {
        const int32_t z1 = z + 1 == f.nz ? 0 : z + 1;
        for (int32_t y = ya; y < yb; ++y) {
            const size_t k = static_cast<size_t>(z - za) * rows + static_cast<size_t>(y - ya);
            if ((kind[k] | kind[k + 1] | kind[k + rows] | kind[k + rows + 1]) != 3u) continue;
            const int32_t y1 = y + 1 == f.ny ? 0 : y + 1;
            const T* r[4] = {rowOf(y, z), rowOf(y1, z), rowOf(y, z1), rowOf(y1, z1)};
            // Corner bits of the left face (corners 0, 3, 4, 7) of the first cell.
            unsigned left = (r[0][xa] <= low ? 1u : 0u) | (r[1][xa] <= low ? 8u : 0u) |
                            (r[2][xa] <= low ? 16u : 0u) | (r[3][xa] <= low ? 128u : 0u);
            for (int32_t x = xa; x < xb; ++x) {
                const int32_t x1 = x + 1 == f.nx ? 0 : x + 1;
                const unsigned right = (r[0][x1] <= low ? 2u : 0u) | (r[1][x1] <= low ? 4u : 0u) |
                                       (r[2][x1] <= low ? 32u : 0u) | (r[3][x1] <= low ? 64u : 0u);
                const unsigned cube = left | right;
                left =
                    ((right & 2u) >> 1) | ((right & 4u) << 1) | ((right & 32u) >> 1) | ((right & 64u) << 1);
                *out = {x, y, z, cube};
                out += edgeTable[cube] != 0;
            }
        }
    }
    cells.resize(static_cast<size_t>(out - cells.data()));
}

// Per edge of a cell: its corner with the lower coordinate (vertices are
// interpolated from it, so the cells on both sides of an edge give the same
// point), its other corner, its axis, and where a block keeps its vertex.
struct EdgeInfo {
    int8_t a, b;   // corners
    int8_t ox, oy; // offset of corner a in the cell on x and y
    int8_t plane;  // x and y edges: 0 on the cell's lower z plane, 1 on its upper
    int8_t axis;   // 0 x, 1 y, 2 z
};

struct EdgeInfoTable {
    EdgeInfo e[12];
    uint8_t corners[256]; // triangle corners of each cube index
    EdgeInfoTable() {
        for (int k = 0; k < 12; ++k) {
            int a = MarchingCubesTables::kEdgeCorners[k][0], b = MarchingCubesTables::kEdgeCorners[k][1];
            const int8_t* oa = MarchingCubesTables::kCornerOffset[a];
            const int8_t* ob = MarchingCubesTables::kCornerOffset[b];
            if (oa[0] + oa[1] + oa[2] > ob[0] + ob[1] + ob[2]) std::swap(a, b);
            const int8_t* lo = MarchingCubesTables::kCornerOffset[a];
            const int8_t* hi = MarchingCubesTables::kCornerOffset[b];
            const int8_t axis = hi[0] != lo[0] ? 0 : hi[1] != lo[1] ? 1 : 2;
            e[k] = {static_cast<int8_t>(a), static_cast<int8_t>(b), lo[0], lo[1], lo[2], axis};
        }
        const int8_t(*triTable)[16] = MarchingCubesTables::TriTable();
        for (int c = 0; c < 256; ++c) {
            int k = 0;
            while (triTable[c][k] >= 0)
                ++k;
            corners[c] = static_cast<uint8_t>(k);
        }
    }
};

const EdgeInfoTable& Edges() {
    static const EdgeInfoTable table;
    return table;
}

// The bytes a build may still take, shared by its workers: each block takes
// its share before it makes its arrays, and once the share is not there the
// whole build stops.
struct MeshBudget {
    std::atomic<int64_t> taken{0};
    int64_t limit = INT64_MAX;
    std::atomic<bool> exceeded{false};
    bool Take(int64_t bytes) {
        if (exceeded.load(std::memory_order_relaxed)) return false;
        if (taken.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit) return true;
        exceeded.store(true, std::memory_order_relaxed);
        return false;
    }
};

template <class T>
void MarchOneBlock(const VoxelField<T>& f, const int32_t range[3][2], IsosurfWorkerScratch& scratch,
                   IsosurfMesh_cls::Block& out, MeshBudget& budget, bool weld) {
    const uint16_t* edgeTable = MarchingCubesTables::EdgeTable();
    const int8_t(*triTable)[16] = MarchingCubesTables::TriTable();
    const EdgeInfoTable& edges = Edges();
    const float t = f.threshold;
    // The crossed cells once, then the triangle count, so the output is made
    // once at its size.
    IsosurfMesh_cls::Array<CrossedCell>& cells = scratch.cells;
    FindCrossedCells(f, range, scratch);
    int64_t corners = 0;
    for (const CrossedCell& c : cells)
        corners += edges.corners[c.cube];
    // Made edges are numbered by their first float (six per edge).
    if (corners == 0 || corners * 6 > INT32_MAX) return;
    // Welded, a block holds one vertex per crossed edge and three indices
    // per triangle; its vertices are counted once they are made.
    if (!budget.Take(weld ? corners * int64_t(sizeof(int32_t)) : corners * IsosurfMesh_cls::kBytesPerCorner))
        return;
    float* vp = nullptr;
    float* np = nullptr;
    int32_t* ip = nullptr;
    if (weld) {
        out.indices.resize(static_cast<size_t>(corners));
        ip = out.indices.data();
    } else {
        out.vertices.resize(static_cast<size_t>(corners) * 3);
        out.normals.resize(static_cast<size_t>(corners) * 3);
        vp = out.vertices.data();
        np = out.normals.data();
    }

    // Each crossed edge is interpolated once, by the first cell that needs
    // it; the cells that share it copy its vertex.
    const int32_t xa = range[0][0], ya = range[1][0];
    const size_t rowLength = static_cast<size_t>(range[0][1] - xa + 1);
    const size_t planeSlots = rowLength * static_cast<size_t>(range[1][1] - ya + 1);
    scratch.planes[0].assign(planeSlots * 2, -1);
    scratch.planes[1].assign(planeSlots * 2, -1);
    scratch.zEdges.assign(planeSlots, -1);
    IsosurfMesh_cls::Array<float>& made = scratch.edgeVertices;
    if (made.size() < static_cast<size_t>(corners) * 6) made.resize(static_cast<size_t>(corners) * 6);
    size_t madeFloats = 0;
    int32_t* lower = scratch.planes[0].data();
    int32_t* upper = scratch.planes[1].data();
    int32_t* zEdges = scratch.zEdges.data();
    int32_t planeZ = cells.empty() ? 0 : cells.front().z;
    const float fx = static_cast<float>(f.nx), fy = static_cast<float>(f.ny), fz = static_cast<float>(f.nz);
    // Gradients of the current cell's corners, made when first needed; a
    // cell next along x takes over the four corners it shares.
    float cg[8][3];
    unsigned have = 0;
    int32_t lastX = INT32_MIN, lastY = 0, lastZ = 0;
    for (const CrossedCell& c : cells) {
        if (c.x == lastX + 1 && c.y == lastY && c.z == lastZ) {
            const int from[4] = {1, 2, 5, 6}, to[4] = {0, 3, 4, 7};
            unsigned kept = 0;
            for (int k = 0; k < 4; ++k)
                if (have & (1u << from[k])) {
                    std::copy(cg[from[k]], cg[from[k]] + 3, cg[to[k]]);
                    kept |= 1u << to[k];
                }
            have = kept;
        } else {
            have = 0;
        }
        lastX = c.x;
        lastY = c.y;
        lastZ = c.z;
        if (c.z != planeZ) {
            // The next planes: the upper one becomes the lower one when the
            // cells went up by one plane; all slots start empty otherwise.
            if (c.z == planeZ + 1) {
                std::swap(lower, upper);
            } else {
                std::fill(lower, lower + planeSlots * 2, -1);
            }
            std::fill(upper, upper + planeSlots * 2, -1);
            std::fill(zEdges, zEdges + planeSlots, -1);
            planeZ = c.z;
        }
        const int32_t x = c.x, y = c.y, z = c.z;
        const int32_t x1 = x + 1 == f.nx ? 0 : x + 1, y1 = y + 1 == f.ny ? 0 : y + 1,
                      z1 = z + 1 == f.nz ? 0 : z + 1;
        const unsigned cube = c.cube;
        const size_t cellSlot = static_cast<size_t>(y - ya) * rowLength + static_cast<size_t>(x - xa);
        const uint16_t mask = edgeTable[cube];
        int32_t vertexOf[12];
        bool haveValues = false;
        float vals[8];
        for (int e = 0; e < 12; ++e) {
            if (!(mask & (1u << e))) continue;
            const EdgeInfo& info = edges.e[e];
            const size_t at =
                cellSlot + static_cast<size_t>(info.oy) * rowLength + static_cast<size_t>(info.ox);
            int32_t* slot = info.axis == 2 ? zEdges + at : (info.plane ? upper : lower) + 2 * at + info.axis;
            if (*slot >= 0) {
                vertexOf[e] = *slot;
                continue;
            }
            if (!haveValues) {
                const T* r[4] = {f.v + f.sx * static_cast<size_t>(y) + f.sxy * static_cast<size_t>(z),
                                 f.v + f.sx * static_cast<size_t>(y1) + f.sxy * static_cast<size_t>(z),
                                 f.v + f.sx * static_cast<size_t>(y) + f.sxy * static_cast<size_t>(z1),
                                 f.v + f.sx * static_cast<size_t>(y1) + f.sxy * static_cast<size_t>(z1)};
                vals[0] = static_cast<float>(r[0][x]);
                vals[1] = static_cast<float>(r[0][x1]);
                vals[2] = static_cast<float>(r[1][x1]);
                vals[3] = static_cast<float>(r[1][x]);
                vals[4] = static_cast<float>(r[2][x]);
                vals[5] = static_cast<float>(r[2][x1]);
                vals[6] = static_cast<float>(r[3][x1]);
                vals[7] = static_cast<float>(r[3][x]);
                haveValues = true;
            }
            auto gradient = [&](int k) -> const float* {
                if (!(have & (1u << k))) {
                    const int8_t* o = MarchingCubesTables::kCornerOffset[k];
                    f.CornerGradient(o[0] ? x1 : x, o[1] ? y1 : y, o[2] ? z1 : z, cg[k]);
                    have |= 1u << k;
                }
                return cg[k];
            };
            const int a = info.a, b = info.b;
            const float va = vals[a], d = vals[b] - va;
            float mu = 0.5f;
            if (d != 0.0f) {
                mu = static_cast<float>((static_cast<double>(t) - va) / d);
                mu = std::min(std::max(mu, 0.02f), 0.98f);
            }
            const int8_t* lo = MarchingCubesTables::kCornerOffset[a];
            const int8_t* hi = MarchingCubesTables::kCornerOffset[b];
            const size_t index = madeFloats;
            madeFloats += 6;
            float* ev = made.data() + index;
            ev[0] = (static_cast<float>(x) + (lo[0] + mu * (hi[0] - lo[0]))) / fx;
            ev[1] = (static_cast<float>(y) + (lo[1] + mu * (hi[1] - lo[1]))) / fy;
            ev[2] = (static_cast<float>(z) + (lo[2] + mu * (hi[2] - lo[2]))) / fz;
            const float* ga = gradient(a);
            const float* gb = gradient(b);
            float g[3];
            for (int k = 0; k < 3; ++k)
                g[k] = ga[k] + mu * (gb[k] - ga[k]);
            const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
            if (len == 0.0f) {
                ev[3] = ev[4] = 0.0f;
                ev[5] = 1.0f;
            } else {
                const float inverse = 1.0f / len;
                for (int k = 0; k < 3; ++k)
                    ev[3 + k] = g[k] * inverse;
            }
            *slot = static_cast<int32_t>(index);
            vertexOf[e] = static_cast<int32_t>(index);
        }
        const int8_t* tri = triTable[cube];
        if (weld) {
            for (int k = 0; tri[k] >= 0; ++k)
                *ip++ = vertexOf[tri[k]] / 6;
            continue;
        }
        for (int k = 0; tri[k] >= 0; ++k) {
            const float* v = made.data() + vertexOf[tri[k]];
            vp[0] = v[0];
            vp[1] = v[1];
            vp[2] = v[2];
            np[0] = v[3];
            np[1] = v[4];
            np[2] = v[5];
            vp += 3;
            np += 3;
        }
    }
    if (weld) {
        // The made edges, split into positions and normals.
        const size_t count = madeFloats / 6;
        if (!budget.Take(static_cast<int64_t>(count) * 6 * int64_t(sizeof(float)))) return;
        out.vertices.resize(count * 3);
        out.normals.resize(count * 3);
        const float* m = made.data();
        float* pv = out.vertices.data();
        float* pn = out.normals.data();
        for (size_t i = 0; i < count; ++i, m += 6, pv += 3, pn += 3) {
            pv[0] = m[0];
            pv[1] = m[1];
            pv[2] = m[2];
            pn[0] = m[3];
            pn[1] = m[4];
            pn[2] = m[5];
        }
        out.floatCount = static_cast<int32_t>(count * 3);
        out.triangleCount = static_cast<int32_t>(corners / 3);
        return;
    }
    out.floatCount = static_cast<int32_t>(out.vertices.size());
    out.triangleCount = out.floatCount / 9;
    out.indices.resize(static_cast<size_t>(out.floatCount / 3));
    for (size_t i = 0; i < out.indices.size(); ++i)
        out.indices[i] = static_cast<int32_t>(i);
}

} // namespace

IsosurfMesh_cls::IsosurfMesh_cls() {
    std::fill(mMin, mMin + kBlocks, uint16_t(0));
    std::fill(mMax, mMax + kBlocks, uint16_t(0));
    std::fill(mLastTriangles, mLastTriangles + kBlocks, 0);
}

IsosurfMesh_cls::~IsosurfMesh_cls() = default;

void IsosurfMesh_cls::ClearBlocks() {
    // The arrays keep their contents until the build has sized them again
    // (the next frame's surface is much like this one's): a block that is
    // marched again overwrites them, so rebuilding neither maps nor zeroes
    // its memory anew. EndBuild empties the blocks left without triangles.
    mBlocks.resize(kBlocks);
    for (size_t i = 0; i < mBlocks.size(); ++i) {
        Block& b = mBlocks[i];
        mLastTriangles[i] = b.triangleCount;
        b.triangleCount = 0;
        b.floatCount = 0;
    }
}

void IsosurfMesh_cls::EndBuild() {
    for (Block& b : mBlocks)
        if (b.floatCount == 0) {
            b.vertices.clear();
            b.normals.clear();
            b.indices.clear();
        }
}

int64_t IsosurfMesh_cls::GetTriangleCount() const {
    int64_t n = 0;
    for (const Block& b : mBlocks)
        n += b.triangleCount;
    return n;
}

int64_t IsosurfMesh_cls::GetBytes() const {
    int64_t n = 0;
    for (const Block& b : mBlocks)
        n += static_cast<int64_t>(sizeof(float) * (b.vertices.capacity() + b.normals.capacity()) +
                                  sizeof(int32_t) * b.indices.capacity());
    return n;
}

int64_t IsosurfMesh_cls::GetVertexCount() const {
    int64_t n = 0;
    for (const Block& b : mBlocks)
        n += b.floatCount / 3;
    return n;
}

template <class Job>
void IsosurfMesh_cls::RunOnWorkers(const std::vector<int32_t>& blocks, int64_t work, const Job& job) {
    const int32_t workers = WorkersForWork(
        work, mWorkPerWorker, static_cast<int32_t>(std::min<int64_t>(mMaxRunning, int64_t(blocks.size()))));
    while (mScratch.size() < static_cast<size_t>(workers))
        mScratch.push_back(std::make_unique<IsosurfWorkerScratch>());
    mFlagCount = 0; // the pool keeps its own count of the blocks done
    // Each block is one share, taken by whichever worker is free (this
    // thread among them) in the order listed; a stopped build skips the
    // blocks not yet begun.
    WorkerPool::Shared().Run(
        static_cast<int32_t>(blocks.size()), workers,
        [this, &blocks, &job](int32_t i, int32_t worker) {
            job(blocks[static_cast<size_t>(i)], *mScratch[static_cast<size_t>(worker)]);
        },
        mStop);
}

template <class T> void IsosurfMesh_cls::MarchBlocks(const T* v, float threshold, bool weld) {
    const float scale = sizeof(T) == 1 ? 255.0f : 65535.0f;
    const float t = threshold * scale;
    const int32_t ti = static_cast<int32_t>(t);
    const uint16_t top = sizeof(T) == 1 ? 255 : 65535;
    std::fill(mMin, mMin + kBlocks, top);
    std::fill(mMax, mMax + kBlocks, uint16_t(0));
    std::vector<int32_t> active;
    for (int32_t b = 0; b < kBlocks; ++b) {
        const int32_t bx = b % 8, by = (b / 8) % 8, bz = b / 64;
        if (PartStart(bz, nz) == PartStart(bz + 1, nz) || PartStart(by, ny) == PartStart(by + 1, ny) ||
            PartStart(bx, nx) == PartStart(bx + 1, nx))
            continue;
        active.push_back(b);
    }
    std::stable_sort(active.begin(), active.end(),
                     [this](int32_t a, int32_t b) { return mLastTriangles[a] > mLastTriangles[b]; });
    VoxelField<T> field{
        v, nx, ny, nz, static_cast<size_t>(nx), static_cast<size_t>(nx) * static_cast<size_t>(ny), t};
    // Each worker finds its block's value range and skips a block that
    // cannot hold the threshold.
    MeshBudget budget;
    budget.limit = mByteLimit;
    auto job = [this, &field, ti, &budget, weld](int32_t b, IsosurfWorkerScratch& scratch) {
        if (budget.exceeded.load(std::memory_order_relaxed)) return;
        const int32_t bx = b % 8, by = (b / 8) % 8, bz = b / 64;
        const int32_t range[3][2] = {{PartStart(bx, nx), PartStart(bx + 1, nx)},
                                     {PartStart(by, ny), PartStart(by + 1, ny)},
                                     {PartStart(bz, nz), PartStart(bz + 1, nz)}};
        ScanBlockRows(field, range, scratch, mMin[b], mMax[b]);
        if (ti < mMin[b] || mMax[b] < ti) return;
        MarchOneBlock(field, range, scratch, mBlocks[static_cast<size_t>(b)], budget, weld);
    };
    // The work: every voxel is scanned, and each triangle of the last build
    // (the surface changes little from frame to frame) costs about as much
    // as forty voxels.
    int64_t work = int64_t(nx) * ny * nz;
    for (int32_t b : active)
        work += 40 * int64_t(mLastTriangles[b]);
    RunOnWorkers(active, work, job);
    mOverLimit = budget.exceeded.load();
}

bool IsosurfMesh_cls::Build(const VolumeForRender_cls& source, float threshold, bool weld,
                            const std::atomic<bool>* stop) {
    mStop = stop;
    mThreshold = threshold;
    if (mSource == &source && source.GetFirstPath() == mFirstPath && source.GetSecondPath() == mSecondPath &&
        (mSecondPath.empty() || source.GetFraction() == mFraction) &&
        source.GetChangeCounter() == mBuiltCounter && mBuiltThreshold == threshold && mBuiltWeld == weld &&
        !mBlocks.empty() && mBuiltLimit == mByteLimit)
        return false;
    mBuiltLimit = mByteLimit;
    mSource = &source;
    mFirstPath = source.GetFirstPath();
    mSecondPath = source.GetSecondPath();
    mFraction = source.GetFraction();
    mBuiltCounter = source.GetChangeCounter();
    mBuiltThreshold = threshold;
    mBuiltWeld = weld;
    ClearBlocks();
    ++mBuildCount;
    mOverLimit = false;
    nx = source.nx;
    ny = source.ny;
    nz = source.nz;
    if (source.HasVoxels()) {
        // One depth is marched: the buffer the source has.
        if (source.data16) {
            MarchBlocks(source.data16.get(), threshold, weld);
        } else {
            MarchBlocks(source.data8.get(), threshold, weld);
        }
    }
    if (Stopped()) {
        // Some blocks are missing: the next build must not take this one for
        // the surface of its input.
        mSource = nullptr;
        mStop = nullptr;
        return true;
    }
    if (mOverLimit) {
        // Half a surface would look like a whole one: nothing is kept, and
        // the memory the blocks held goes back.
        for (Block& b : mBlocks)
            b = Block();
        mStop = nullptr;
        return true;
    }
    EndBuild();
    mStop = nullptr;
    return true;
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
