#include "simdata/clsisosurfmesh.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/log.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/clsfileloader.h"
#include "core/clsthreadinstance.h"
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
    // Vertex number of each crossed edge of the two voxel planes of the
    // cells being marched: x and y edges of plane buffer 0, of buffer 1,
    // then the z edges between the planes (one slot per voxel each). Only
    // crossed edges are written, and only those are read.
    IsosurfMesh_cls::Array<int32_t> edgeSlots;
    // Gradient at each voxel of the two plane buffers (x, y and z parts
    // apart), made a row at a time when an edge of the row needs it; per
    // buffer and row, the voxel plane its gradients belong to.
    IsosurfMesh_cls::Array<float> gradients;
    std::vector<int32_t> gradientPlane;
    // Voxel coordinate over axis length from the block's first voxel on.
    std::vector<float> unit[3];
    // Per voxel row of the block, a bit per voxel at or below the
    // threshold; and the crossed edges of one row.
    std::vector<uint64_t> atOrBelow, edgeBits;
    // Position and normal of each made vertex; sized for the most a block
    // can make (one per triangle corner) and not cleared between blocks.
    // Welded, all positions come first, then all normals, as the block keeps
    // them; unwelded, each vertex has eight floats (position, a spare float,
    // normal, a spare float), so that a corner takes two 16-byte moves.
    IsosurfMesh_cls::Array<float> made;
};

namespace {

template <class V> int64_t CapacityBytes(const V& v) {
    return static_cast<int64_t>(v.capacity() * sizeof(typename V::value_type));
}

int64_t ScratchBytes(const IsosurfWorkerScratch& s) {
    int64_t bytes = CapacityBytes(s.rowLow) + CapacityBytes(s.rowHigh) + CapacityBytes(s.kind) +
                    CapacityBytes(s.cells) + CapacityBytes(s.edgeSlots) + CapacityBytes(s.gradients) +
                    CapacityBytes(s.gradientPlane) + CapacityBytes(s.atOrBelow) + CapacityBytes(s.edgeBits) +
                    CapacityBytes(s.made);
    for (const auto& u : s.unit)
        bytes += CapacityBytes(u);
    return bytes;
}

// The workers' scratch of every build in the program, kept between builds so
// that its arrays grow only once: a build takes a set and gives it back, and
// no more sets are kept than builds run at once, so that the meshes, of which
// a scene may hold many (one per surface and draw slot), hold none of it. A
// kept set is charged to the memory account like data kept for reuse: it is
// dropped when the account has no room for it, given back before a charge of
// the program would be refused, and goes with the last mesh.
std::atomic<int64_t> gLiveMeshes{0};

class ScratchStore {
public:
    struct Set {
        std::vector<std::unique_ptr<IsosurfWorkerScratch>> workers;
        MemoryAccount::Charge charge;
    };
    static constexpr size_t kKept = 2;
    static Set Take() {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<Set>& kept = Kept();
        if (kept.empty()) return Set();
        Set set = std::move(kept.back());
        kept.pop_back();
        return set;
    }
    static void Give(Set set) {
        static const bool reclaimable = (MemoryAccount::AddReclaimer(&ScratchStore::Reclaim), true);
        (void)reclaimable;
        int64_t bytes = 0;
        for (const auto& w : set.workers)
            bytes += ScratchBytes(*w);
        // What the build grew the set by is charged now, while the set is
        // kept; without room it goes.
        set.charge.Reset();
        if (!set.charge.Add(bytes)) return;
        std::lock_guard<std::mutex> lock(Mutex());
        if (Kept().size() < kKept) Kept().push_back(std::move(set));
    }

    static void Clear() { Reclaim(INT64_MAX); }

private:
    static int64_t Reclaim(int64_t bytes) {
        std::vector<Set> out;
        int64_t freed = 0;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            std::vector<Set>& kept = Kept();
            while (!kept.empty() && freed < bytes) {
                freed += kept.back().charge.Bytes();
                out.push_back(std::move(kept.back()));
                kept.pop_back();
            }
        }
        return freed;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    // Never destroyed: builds may end during the program's exit.
    static std::vector<Set>& Kept() {
        static auto* kept = new std::vector<Set>;
        return *kept;
    }
};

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

#if defined(__SSE2__)
// Four voxels from p on, as floats.
inline __m128 LoadFour(const uint8_t* p) {
    int32_t w;
    std::memcpy(&w, p, sizeof w);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(w), zero), zero));
}
inline __m128 LoadFour(const uint16_t* p) {
    return _mm_cvtepi32_ps(
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()));
}
// Bit i set when voxel p[i] is at or below low, for sixteen voxels.
inline uint32_t AtOrBelowSixteen(const uint8_t* p, uint8_t low) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i l = _mm_set1_epi8(static_cast<char>(low));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, l), l)));
}
inline uint32_t AtOrBelowSixteen(const uint16_t* p, uint16_t low) {
    const __m128i l = _mm_set1_epi16(static_cast<short>(low)), zero = _mm_setzero_si128();
    const __m128i a =
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), l), zero);
    const __m128i b =
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), l), zero);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}
#endif

// Calls visit(i) for each set bit i of the words, in ascending order.
template <class Visit> void ForEachBit(const uint64_t* words, size_t count, const Visit& visit) {
    for (size_t w = 0; w < count; ++w)
        for (uint64_t m = words[w]; m != 0; m &= m - 1)
            visit(w * 64 + static_cast<size_t>(__builtin_ctzll(m)));
}

// Bit i of the row's words: voxel xa + i of the block's row r (the one
// after the last voxel of the axis being voxel 0) at or below low. A row
// wholly on one side (kind 1: all at or below, 2: all above) needs no look.
template <class T>
void RowAtOrBelow(const T* r, unsigned kind, int32_t xa, int32_t xb, int32_t nx, T low, uint64_t* bits) {
    const size_t length = static_cast<size_t>(xb - xa + 1), words = (length + 63) / 64;
    std::fill(bits, bits + words, uint64_t(0));
    if (kind == 2u) return;
    if (kind == 1u) {
        for (size_t i = 0; i < length; i += 64)
            bits[i / 64] = length - i >= 64 ? ~uint64_t(0) : (uint64_t(1) << (length - i)) - 1;
        return;
    }
    const size_t inRow = static_cast<size_t>(std::min(xb, nx - 1) - xa + 1);
    const T* p = r + xa;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= inRow; i += 16)
        bits[i / 64] |= uint64_t(AtOrBelowSixteen(p + i, low)) << (i % 64);
#endif
    for (; i < inRow; ++i)
        bits[i / 64] |= uint64_t(p[i] <= low) << (i % 64);
    if (inRow < length) bits[inRow / 64] |= uint64_t(r[0] <= low) << (inRow % 64);
}

// Lists the cells of a block that the surface crosses, with their cube index,
// in x-fastest order, from a bit per voxel of every voxel row the block's
// cells read (kept in the scratch for the vertices): a cell is crossed when
// its eight corners are not all on one side. Rows of cells whose four voxel
// rows lie wholly on one side of the threshold (by the row ranges of
// ScanBlockRows) are passed over.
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
    const int32_t xa = range[0][0], xb = range[0][1];
    const int32_t ya = range[1][0], yb = range[1][1], za = range[2][0], zb = range[2][1];
    // Bit 0: some voxel of the row at or below the threshold; bit 1: some above.
    const size_t rows = static_cast<size_t>(yb - ya + 1);
    std::vector<uint8_t>& kind = scratch.kind;
    kind.resize(rows * static_cast<size_t>(zb - za + 1));
    for (size_t k = 0; k < kind.size(); ++k)
        kind[k] =
            static_cast<uint8_t>((scratch.rowLow[k] <= low ? 1u : 0u) | (scratch.rowHigh[k] > low ? 2u : 0u));
    const size_t length = static_cast<size_t>(xb - xa + 1), words = (length + 63) / 64;
    std::vector<uint64_t>& bits = scratch.atOrBelow;
    bits.resize(kind.size() * words);
    for (int32_t z = za; z <= zb; ++z)
        for (int32_t y = ya; y <= yb; ++y) {
            const size_t k = static_cast<size_t>(z - za) * rows + static_cast<size_t>(y - ya);
            const T* r = f.v + f.sx * static_cast<size_t>(y == f.ny ? 0 : y) +
                         f.sxy * static_cast<size_t>(z == f.nz ? 0 : z);
            RowAtOrBelow(r, kind[k], xa, xb, f.nx, low, bits.data() + k * words);
        }
    // Room for every cell of the block, filled without a check per cell.
    cells.resize(static_cast<size_t>(xb - xa) * static_cast<size_t>(yb - ya) * static_cast<size_t>(zb - za));
    CrossedCell* out = cells.data();
    // Cell i joins voxels i and i + 1 of its rows: the last voxel starts none.
    const size_t lastWord = (length - 2) / 64, lastBit = (length - 2) % 64;
    const uint64_t lastMask = lastBit == 63 ? ~uint64_t(0) : (uint64_t(2) << lastBit) - 1;
    for (int32_t z = za; z < zb; ++z)
        for (int32_t y = ya; y < yb; ++y) {
            const size_t k = static_cast<size_t>(z - za) * rows + static_cast<size_t>(y - ya);
            if ((kind[k] | kind[k + 1] | kind[k + rows] | kind[k + rows + 1]) != 3u) continue;
            // The voxel rows of corners 0-1, 3-2, 4-5 and 7-6 of the cells.
            const uint64_t* b[4] = {bits.data() + k * words, bits.data() + (k + 1) * words,
                                    bits.data() + (k + rows) * words, bits.data() + (k + rows + 1) * words};
            for (size_t w = 0; w <= lastWord; ++w) {
                // Bit i of n[j]: the voxel after voxel i of row j.
                uint64_t c[4], n[4];
                for (int j = 0; j < 4; ++j) {
                    c[j] = b[j][w];
                    n[j] = (c[j] >> 1) | (w + 1 < words ? b[j][w + 1] << 63 : 0);
                }
                const uint64_t all = c[0] & n[0] & c[1] & n[1] & c[2] & n[2] & c[3] & n[3];
                const uint64_t any = c[0] | n[0] | c[1] | n[1] | c[2] | n[2] | c[3] | n[3];
                uint64_t crossed = any & ~all;
                if (w == lastWord) crossed &= lastMask;
                for (; crossed != 0; crossed &= crossed - 1) {
                    const unsigned i = static_cast<unsigned>(__builtin_ctzll(crossed));
                    const unsigned cube = static_cast<unsigned>(
                        ((c[0] >> i) & 1u) | ((n[0] >> i) & 1u) << 1 | ((n[1] >> i) & 1u) << 2 |
                        ((c[1] >> i) & 1u) << 3 | ((c[2] >> i) & 1u) << 4 | ((n[2] >> i) & 1u) << 5 |
                        ((n[3] >> i) & 1u) << 6 | ((c[3] >> i) & 1u) << 7);
                    *out++ = {xa + static_cast<int32_t>(w * 64 + i), y, z, cube};
                }
            }
        }
    cells.resize(static_cast<size_t>(out - cells.data()));
}

// Per edge of a cell: where a block keeps its vertex, relative to the
// cell's slot (the edge's corner with the lower coordinates, on the cell's
// lower or upper plane), and its axis.
struct EdgeInfo {
    int8_t ox, oy; // offset of the edge's lower corner in the cell on x and y
    int8_t plane;  // x and y edges: 0 on the cell's lower z plane, 1 on its upper
    int8_t axis;   // 0 x, 1 y, 2 z
};

struct EdgeInfoTable {
    EdgeInfo e[12];
    uint8_t corners[256]; // triangle corners of each cube index
    EdgeInfoTable() {
        for (int k = 0; k < 12; ++k) {
            const int8_t* oa = MarchingCubesTables::kCornerOffset[MarchingCubesTables::kEdgeCorners[k][0]];
            const int8_t* ob = MarchingCubesTables::kCornerOffset[MarchingCubesTables::kEdgeCorners[k][1]];
            const int8_t axis = oa[0] != ob[0] ? 0 : oa[1] != ob[1] ? 1 : 2;
            e[k] = {std::min(oa[0], ob[0]), std::min(oa[1], ob[1]), std::min(oa[2], ob[2]), axis};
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
// whole build stops. The share is held to the mesh's own byte limit, and
// every array that grows is charged to the program's memory account first,
// with all other data and meshes of the program.
struct MeshBudget {
    std::atomic<int64_t> taken{0};
    int64_t limit = INT64_MAX;
    std::atomic<bool> exceeded{false};
    MemoryAccount::Charge* charge = nullptr;
    std::mutex chargeMutex;
    // What the account was asked for when it refused: the mesh took at
    // least this much more than the account could give; and the room the
    // mesh had then (all it held and what was left), or -1.
    int64_t refusedAt = 0;
    int64_t roomAt = -1;
    bool Take(int64_t bytes) {
        if (exceeded.load(std::memory_order_relaxed)) return false;
        if (taken.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit) return true;
        exceeded.store(true, std::memory_order_relaxed);
        return false;
    }
    // Makes an array hold n entries whose values are all written after: a
    // growing one is freed first (nothing in it is kept, and a copy would
    // hold it twice) and its new size charged before it is made.
    template <class T> bool Size(IsosurfMesh_cls::Array<T>& array, size_t n) {
        if (n <= array.capacity()) {
            array.resize(n);
            return true;
        }
        const int64_t old = static_cast<int64_t>(array.capacity() * sizeof(T));
        IsosurfMesh_cls::Array<T>().swap(array);
        const int64_t want = static_cast<int64_t>(n * sizeof(T));
        if (charge) {
            std::lock_guard<std::mutex> lock(chargeMutex);
            charge->ShrinkTo(charge->Bytes() - old);
            if (!charge->Add(want)) {
                if (!exceeded.exchange(true, std::memory_order_relaxed)) {
                    refusedAt = charge->Bytes() + want;
                    const int64_t left = MemoryAccount::LimitBytes() - MemoryAccount::HeldBytes();
                    roomAt = std::min(std::max<int64_t>(left, 0) + charge->Bytes(), refusedAt - 1);
                }
                return false;
            }
        }
        array.resize(n);
        return true;
    }
};

// Makes the vertices of one block's crossed edges, each once whichever
// cells share it, two voxel planes at a time: the x and y edges of a plane
// serve the cells below and above it, the z edges those of one layer.
// A vertex lies on its edge at the threshold, interpolated from the edge's
// corner with the lower coordinates; its normal is the corners' gradients
// (central differences, towards lower values) interpolated alike, so the
// same edge gives the same vertex in every block and every cell.
template <class T> class EdgeVertexMaker {
public:
    EdgeVertexMaker(const VoxelField<T>& f, const int32_t range[3][2], IsosurfWorkerScratch& s, size_t most,
                    bool apart)
        : mF(f), mS(s), xa(range[0][0]), xb(range[0][1]), ya(range[1][0]), yb(range[1][1]), za(range[2][0]),
          zb(range[2][1]) {
        mRowLength = static_cast<size_t>(xb - xa + 1);
        mRows = static_cast<size_t>(yb - ya + 1);
        mPlaneSlots = mRowLength * mRows;
        mWords = (mRowLength + 63) / 64;
        s.edgeSlots.resize(mPlaneSlots * 5);
        s.gradients.resize(mPlaneSlots * 6);
        s.gradientPlane.assign(mRows * 2, INT32_MIN);
        s.edgeBits.resize(mWords);
        if (s.made.size() < most * 8) s.made.resize(most * 8);
        mStride = apart ? 3 : 8;
        mNormals = apart ? most * 3 : 4;
        const int32_t first[3] = {xa, ya, za}, last[3] = {xb, yb, zb}, n[3] = {f.nx, f.ny, f.nz};
        for (int a = 0; a < 3; ++a) {
            s.unit[a].resize(static_cast<size_t>(last[a] - first[a] + 1));
            for (int32_t c = first[a]; c <= last[a]; ++c)
                s.unit[a][static_cast<size_t>(c - first[a])] =
                    static_cast<float>(c) / static_cast<float>(n[a]);
        }
        mHalf[0] = 0.5f * static_cast<float>(f.nx);
        mHalf[1] = 0.5f * static_cast<float>(f.ny);
        mHalf[2] = 0.5f * static_cast<float>(f.nz);
    }

    size_t RowLength() const { return mRowLength; }
    size_t PlaneSlots() const { return mPlaneSlots; }
    const int32_t* Slots() const { return mS.edgeSlots.data(); }
    int32_t Made() const { return mMade; }

    // Makes the vertices of the crossed edges of the cells of layer z (its
    // planes z and z + 1 and the z edges between them); the plane z edges
    // are taken over when the layer below was the last one made.
    void MakeLayer(int32_t z) {
        const int lower = (z - za) & 1;
        if (mPlaneOf[lower] != z) MakePlane(z, lower);
        MakePlane(z + 1, lower ^ 1);
        MakeZEdges(z, lower);
    }

private:
    const T* Row(int32_t y, int32_t z) const {
        return mF.v + mF.sx * static_cast<size_t>(y == mF.ny ? 0 : y) +
               mF.sxy * static_cast<size_t>(z == mF.nz ? 0 : z);
    }
    size_t RowSlot(int32_t y) const { return static_cast<size_t>(y - ya) * mRowLength; }
    const uint8_t* Kinds(int32_t z) const { return mS.kind.data() + static_cast<size_t>(z - za) * mRows; }
    float* Gradient(int buffer, int axis) { return mS.gradients.data() + (buffer * 3 + axis) * mPlaneSlots; }
    int32_t* EdgeSlots(int section) {
        return mS.edgeSlots.data() + static_cast<size_t>(section) * mPlaneSlots;
    }
    // The voxel row's bits found with the crossed cells.
    const uint64_t* Bits(int32_t y, int32_t z) const {
        return mS.atOrBelow.data() +
               (static_cast<size_t>(z - za) * mRows + static_cast<size_t>(y - ya)) * mWords;
    }

    // Central differences at the voxels of row y of plane z (wrapping at
    // both ends of every axis), unless the buffer holds them already.
    void GradientRow(int buffer, int32_t y, int32_t z) {
        int32_t& plane = mS.gradientPlane[static_cast<size_t>(buffer) * mRows + static_cast<size_t>(y - ya)];
        if (plane == z) return;
        plane = z;
        const int32_t nx = mF.nx, ny = mF.ny, nz = mF.nz;
        const int32_t yw = y == ny ? 0 : y, zw = z == nz ? 0 : z;
        const T* r = Row(yw, zw);
        const T* below = Row(yw == 0 ? ny - 1 : yw - 1, zw);
        const T* above = Row(yw + 1 == ny ? 0 : yw + 1, zw);
        const T* back = Row(yw, zw == 0 ? nz - 1 : zw - 1);
        const T* front = Row(yw, zw + 1 == nz ? 0 : zw + 1);
        const size_t at = RowSlot(y);
        float* gx = Gradient(buffer, 0) + at;
        float* gy = Gradient(buffer, 1) + at;
        float* gz = Gradient(buffer, 2) + at;
        const float hx = mHalf[0], hy = mHalf[1], hz = mHalf[2];
        const auto one = [&](int32_t x) {
            const int32_t xw = x == nx ? 0 : x;
            const int32_t xm = xw == 0 ? nx - 1 : xw - 1, xp = xw + 1 == nx ? 0 : xw + 1;
            const size_t i = static_cast<size_t>(x - xa);
            gx[i] = (static_cast<float>(r[xm]) - static_cast<float>(r[xp])) * hx;
            gy[i] = (static_cast<float>(below[xw]) - static_cast<float>(above[xw])) * hy;
            gz[i] = (static_cast<float>(back[xw]) - static_cast<float>(front[xw])) * hz;
        };
        int32_t x = xa;
#if defined(__SSE2__)
        // Four at a time where no neighbour wraps: 1 <= x and x + 1 < nx.
        for (; x == 0 && x <= xb; ++x)
            one(x);
        const __m128 vx = _mm_set1_ps(hx), vy = _mm_set1_ps(hy), vz = _mm_set1_ps(hz);
        for (; x + 3 <= std::min(xb, nx - 2); x += 4) {
            const size_t i = static_cast<size_t>(x - xa);
            _mm_storeu_ps(gx + i, _mm_mul_ps(_mm_sub_ps(LoadFour(r + x - 1), LoadFour(r + x + 1)), vx));
            _mm_storeu_ps(gy + i, _mm_mul_ps(_mm_sub_ps(LoadFour(below + x), LoadFour(above + x)), vy));
            _mm_storeu_ps(gz + i, _mm_mul_ps(_mm_sub_ps(LoadFour(back + x), LoadFour(front + x)), vz));
        }
#endif
        for (; x <= xb; ++x)
            one(x);
    }

    // The vertex of a crossed edge from corner values va to vb along the
    // axis, with the corners' gradients at ga and gb (parts a plane buffer
    // apart); p holds the position but for the axis part, which starts at
    // the lower corner's coordinate c.
    int32_t MakeVertex(float va, float vb, const float* ga, const float* gb, int axis, float c, float p[3]) {
        // The edge is crossed, so its values differ.
        const float d = vb - va;
        float mu = static_cast<float>((static_cast<double>(mF.threshold) - va) / d);
        mu = std::min(std::max(mu, 0.02f), 0.98f);
        p[axis] = (c + mu) / static_cast<float>(axis == 0 ? mF.nx : axis == 1 ? mF.ny : mF.nz);
        const int32_t v = mMade++;
        float* pos = mS.made.data() + mStride * static_cast<size_t>(v);
        float* nrm = pos + mNormals;
        pos[0] = p[0];
        pos[1] = p[1];
        pos[2] = p[2];
        float g[3];
        for (size_t k = 0; k < 3; ++k)
            g[k] = ga[k * mPlaneSlots] + mu * (gb[k * mPlaneSlots] - ga[k * mPlaneSlots]);
#if defined(__SSE2__)
        const float len = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(g[0] * g[0] + g[1] * g[1] + g[2] * g[2])));
#else
        const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
#endif
        if (len == 0.0f) {
            nrm[0] = nrm[1] = 0.0f;
            nrm[2] = 1.0f;
        } else {
            const float inverse = 1.0f / len;
            for (int k = 0; k < 3; ++k)
                nrm[k] = g[k] * inverse;
        }
        return v;
    }

    // The x and y edges of voxel plane z into the buffer's slots.
    void MakePlane(int32_t z, int buffer) {
        mPlaneOf[buffer] = z;
        const uint8_t* kind = Kinds(z);
        int32_t* xSlots = EdgeSlots(buffer * 2);
        int32_t* ySlots = EdgeSlots(buffer * 2 + 1);
        const float* gx = Gradient(buffer, 0);
        const float pz = mS.unit[2][static_cast<size_t>(z - za)];
        uint64_t* edgeBits = mS.edgeBits.data();
        const size_t lastWord = (mRowLength - 2) / 64, lastBit = (mRowLength - 2) % 64;
        for (int32_t y = ya; y <= yb; ++y) {
            const T* r = Row(y, z);
            const size_t rowAt = RowSlot(y);
            const uint64_t* bits = Bits(y, z);
            if (kind[y - ya] == 3u) {
                // Edge i joins voxels i and i + 1 of the row.
                for (size_t w = 0; w < mWords; ++w)
                    edgeBits[w] = bits[w] ^ ((bits[w] >> 1) | (w + 1 < mWords ? bits[w + 1] << 63 : 0));
                edgeBits[lastWord] &= lastBit == 63 ? ~uint64_t(0) : (uint64_t(2) << lastBit) - 1;
                for (size_t w = lastWord + 1; w < mWords; ++w)
                    edgeBits[w] = 0;
                GradientRow(buffer, y, z);
                float p[3] = {0.0f, mS.unit[1][static_cast<size_t>(y - ya)], pz};
                ForEachBit(edgeBits, mWords, [&](size_t i) {
                    const int32_t x = xa + static_cast<int32_t>(i);
                    const size_t at = rowAt + i;
                    xSlots[at] = MakeVertex(static_cast<float>(r[x]),
                                            static_cast<float>(r[x + 1 == mF.nx ? 0 : x + 1]), gx + at,
                                            gx + at + 1, 0, static_cast<float>(x), p);
                });
            }
            if (y < yb && (kind[y - ya] | kind[y - ya + 1]) == 3u) {
                const T* r1 = Row(y + 1, z);
                const uint64_t* bits1 = Bits(y + 1, z);
                for (size_t w = 0; w < mWords; ++w)
                    edgeBits[w] = bits[w] ^ bits1[w];
                GradientRow(buffer, y, z);
                GradientRow(buffer, y + 1, z);
                float p[3] = {0.0f, 0.0f, pz};
                ForEachBit(edgeBits, mWords, [&](size_t i) {
                    const int32_t x = xa + static_cast<int32_t>(i);
                    const int32_t xw = x == mF.nx ? 0 : x;
                    const size_t at = rowAt + i;
                    p[0] = mS.unit[0][i];
                    ySlots[at] = MakeVertex(static_cast<float>(r[xw]), static_cast<float>(r1[xw]), gx + at,
                                            gx + at + mRowLength, 1, static_cast<float>(y), p);
                });
            }
        }
    }

    // The z edges between voxel planes z and z + 1.
    void MakeZEdges(int32_t z, int lower) {
        const uint8_t* kind = Kinds(z);
        const uint8_t* kindUp = Kinds(z + 1);
        int32_t* zSlots = EdgeSlots(4);
        const float* ga = Gradient(lower, 0);
        const float* gb = Gradient(lower ^ 1, 0);
        uint64_t* edgeBits = mS.edgeBits.data();
        for (int32_t y = ya; y <= yb; ++y) {
            if ((kind[y - ya] | kindUp[y - ya]) != 3u) continue;
            const uint64_t* bits = Bits(y, z);
            const uint64_t* bits1 = Bits(y, z + 1);
            uint64_t any = 0;
            for (size_t w = 0; w < mWords; ++w)
                any |= edgeBits[w] = bits[w] ^ bits1[w];
            if (any == 0) continue;
            const T* r = Row(y, z);
            const T* r1 = Row(y, z + 1);
            GradientRow(lower, y, z);
            GradientRow(lower ^ 1, y, z + 1);
            const size_t rowAt = RowSlot(y);
            float p[3] = {0.0f, mS.unit[1][static_cast<size_t>(y - ya)], 0.0f};
            ForEachBit(edgeBits, mWords, [&](size_t i) {
                const int32_t x = xa + static_cast<int32_t>(i);
                const int32_t xw = x == mF.nx ? 0 : x;
                const size_t at = rowAt + i;
                p[0] = mS.unit[0][i];
                zSlots[at] = MakeVertex(static_cast<float>(r[xw]), static_cast<float>(r1[xw]), ga + at,
                                        gb + at, 2, static_cast<float>(z), p);
            });
        }
    }

    const VoxelField<T>& mF;
    IsosurfWorkerScratch& mS;
    const int32_t xa, xb, ya, yb, za, zb;
    size_t mRowLength = 0, mRows = 0, mPlaneSlots = 0, mWords = 0;
    size_t mStride = 8, mNormals = 4; // floats from a vertex to the next, and from its position to its normal
    float mHalf[3] = {};
    int32_t mPlaneOf[2] = {INT32_MIN, INT32_MIN}; // voxel plane of each buffer's x and y edges
    int32_t mMade = 0;
};

template <class T>
void MarchOneBlock(const VoxelField<T>& f, const int32_t range[3][2], IsosurfWorkerScratch& scratch,
                   IsosurfMesh_cls::Block& out, MeshBudget& budget, bool weld) {
    const int8_t(*triTable)[16] = MarchingCubesTables::TriTable();
    const EdgeInfoTable& edges = Edges();
    // The crossed cells once, then the triangle count, so the output is made
    // once at its size.
    IsosurfMesh_cls::Array<CrossedCell>& cells = scratch.cells;
    FindCrossedCells(f, range, scratch);
    int64_t corners = 0;
    for (const CrossedCell& c : cells)
        corners += edges.corners[c.cube];
    if (corners == 0 || corners * 6 > INT32_MAX) return;
    // Welded, a block holds one vertex per crossed edge and three indices
    // per triangle; its vertices are counted once they are made.
    if (!budget.Take(weld ? corners * int64_t(sizeof(int32_t)) : corners * IsosurfMesh_cls::kBytesPerCorner))
        return;
    if (!budget.Size(out.indices, static_cast<size_t>(corners))) return;
    int32_t* ip = out.indices.data();
    if (!weld && (!budget.Size(out.vertices, static_cast<size_t>(corners) * 3) ||
                  !budget.Size(out.normals, static_cast<size_t>(corners) * 3)))
        return;
    float* vp = out.vertices.data();
    float* np = out.normals.data();
    // A corner's 16-byte moves reach one float into the next corner, which
    // overwrites it; the last corner is copied float by float.
    const float* wideEnd = weld ? vp : vp + 3 * (corners - 1);

    // Every crossed edge is an edge of a crossed cell of the block, and each
    // of those cells' triangles uses all its crossed edges: the block makes
    // at most one vertex per triangle corner.
    EdgeVertexMaker<T> maker(f, range, scratch, static_cast<size_t>(corners), weld);
    const int32_t xa = range[0][0], ya = range[1][0], za = range[2][0];
    const size_t rowLength = maker.RowLength(), planeSlots = maker.PlaneSlots();
    const int32_t* slots = maker.Slots();
    const float* made = scratch.made.data();
    size_t i = 0;
    while (i < cells.size()) {
        const int32_t z = cells[i].z;
        maker.MakeLayer(z);
        // Where each edge of a cell of this layer keeps its vertex, from the
        // cell's slot on: the plane buffers take turns by the parity of z.
        const int lower = (z - za) & 1;
        ptrdiff_t at[12];
        for (int e = 0; e < 12; ++e) {
            const EdgeInfo& info = edges.e[e];
            const int section = info.axis == 2 ? 4 : 2 * (lower ^ info.plane) + info.axis;
            at[e] = static_cast<ptrdiff_t>(static_cast<size_t>(section) * planeSlots +
                                           static_cast<size_t>(info.oy) * rowLength +
                                           static_cast<size_t>(info.ox));
        }
        for (; i < cells.size() && cells[i].z == z; ++i) {
            const CrossedCell& c = cells[i];
            const int32_t* cellSlots =
                slots + static_cast<size_t>(c.y - ya) * rowLength + static_cast<size_t>(c.x - xa);
            const int8_t* tri = triTable[c.cube];
            const int count = edges.corners[c.cube];
            if (weld) {
                for (int k = 0; k < count; ++k)
                    ip[k] = cellSlots[at[tri[k]]];
                ip += count;
                continue;
            }
            for (int k = 0; k < count; ++k, vp += 3, np += 3) {
                const float* m = made + 8 * static_cast<size_t>(cellSlots[at[tri[k]]]);
#if defined(__SSE2__)
                if (vp < wideEnd) {
                    _mm_storeu_ps(vp, _mm_loadu_ps(m));
                    _mm_storeu_ps(np, _mm_loadu_ps(m + 4));
                    continue;
                }
#endif
                std::copy(m, m + 3, vp);
                std::copy(m + 4, m + 7, np);
            }
        }
    }
    if (weld) {
        const size_t count = static_cast<size_t>(maker.Made());
        if (!budget.Take(static_cast<int64_t>(count) * 6 * int64_t(sizeof(float))) ||
            !budget.Size(out.vertices, count * 3) || !budget.Size(out.normals, count * 3))
            return;
        std::copy(made, made + count * 3, out.vertices.data());
        const float* normals = made + corners * 3;
        std::copy(normals, normals + count * 3, out.normals.data());
        out.floatCount = static_cast<int32_t>(count * 3);
    } else {
        // Triangle k uses corners 3k, 3k + 1 and 3k + 2.
        int32_t k = 0;
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(4);
        __m128i next = _mm_setr_epi32(0, 1, 2, 3);
        for (; k + 4 <= corners; k += 4, next = _mm_add_epi32(next, four))
            _mm_storeu_si128(reinterpret_cast<__m128i*>(ip + k), next);
#endif
        for (; k < corners; ++k)
            ip[k] = k;
        out.floatCount = static_cast<int32_t>(corners * 3);
    }
    out.triangleCount = static_cast<int32_t>(corners / 3);
}

} // namespace

IsosurfMesh_cls::IsosurfMesh_cls() {
    std::fill(mMin, mMin + kBlocks, uint16_t(0));
    std::fill(mMax, mMax + kBlocks, uint16_t(0));
    std::fill(mLastTriangles, mLastTriangles + kBlocks, 0);
    gLiveMeshes.fetch_add(1, std::memory_order_relaxed);
}

IsosurfMesh_cls::~IsosurfMesh_cls() {
    // Scratch kept for builds no mesh will make goes with the last mesh.
    if (gLiveMeshes.fetch_sub(1, std::memory_order_acq_rel) == 1) ScratchStore::Clear();
}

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
    ScratchStore::Set scratch = ScratchStore::Take();
    while (scratch.workers.size() < static_cast<size_t>(workers))
        scratch.workers.push_back(std::make_unique<IsosurfWorkerScratch>());
    // Each block is one share, taken by whichever worker is free (this
    // thread among them) in the order listed; a stopped build skips the
    // blocks not yet begun.
    WorkerPool::Shared().Run(
        static_cast<int32_t>(blocks.size()), workers,
        [&blocks, &job, &scratch](int32_t i, int32_t worker) {
            job(blocks[static_cast<size_t>(i)], *scratch.workers[static_cast<size_t>(worker)]);
        },
        mStop);
    ScratchStore::Give(std::move(scratch));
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
    budget.charge = &mCharge;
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
    mRefusedBytes = mOverLimit ? std::max(budget.refusedAt, budget.taken.load()) : 0;
    mRefusedRoom = mOverLimit ? budget.roomAt : -1;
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
    mRefusedRoom = -1;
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
        mCharge.Reset();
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
