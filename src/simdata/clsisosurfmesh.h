#pragma once
// Turns the prepared voxels of a volume object into a triangle surface at a
// threshold (marching cubes over a periodic volume: the cells of the last
// index of an axis reach over to index 0), optionally welds shared vertices,
// and keeps the result in 8 x 8 x 8 spatial blocks in unit-cube coordinates.
// Blocks whose value range cannot hold the threshold are skipped; the others
// are marched by at most GetMaxWorkers() workers at once. The GL buffers of
// the blocks belong to the isosurface object that draws them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"
#include "core/clsthreadcommon.h"

class VolumeForRender_cls;

class IsosurfMesh_cls : public ThreadCommon_cls {
public:
    static constexpr int kBlocks = 512;
    // Growing an array leaves the new entries unset: the builder writes each
    // one, and zeroing hundreds of megabytes first would cost as much again.
    template <class T> struct NoInitAllocator : std::allocator<T> {
        template <class U> struct rebind { using other = NoInitAllocator<U>; };
        NoInitAllocator() = default;
        template <class U> NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    template <class T> using Array = std::vector<T, NoInitAllocator<T>>;
    struct Block {
        Array<float> vertices;  // x, y, z per vertex
        Array<float> normals;   // unit normal per vertex, towards lower values
        Array<int32_t> indices; // three vertex numbers per triangle
        int32_t triangleCount = 0;
        int32_t floatCount = 0; // 3 x vertex count; 0 for an empty block
    };

    IsosurfMesh_cls();
    ~IsosurfMesh_cls();

    // Rebuilds the blocks unless the source's data, the threshold and the
    // weld flag are those of the last build; true when it built. A source
    // without voxels leaves every block empty. Returns when all workers ended.
    // A surface that would take more than the byte limit stops the build as
    // soon as that is known and leaves every block empty (OverLimit).
    // A set stop flag ends the build between blocks; what it leaves is not a
    // surface, and the next build starts afresh.
    bool Build(const VolumeForRender_cls& source, float threshold, bool weld,
               const std::atomic<bool>* stop = nullptr);
    // Bytes of vertices, normals and indices one triangle corner takes.
    static constexpr int64_t kBytesPerCorner = 28;
    void SetByteLimit(int64_t bytes) { mByteLimit = bytes < 0 ? 0 : bytes; }
    int64_t GetByteLimit() const { return mByteLimit; }
    // True when the last build stopped at the byte limit or was refused by
    // the program's memory account; it then holds nothing.
    bool OverLimit() const { return mOverLimit; }
    // What the refused build would have taken at least.
    int64_t GetRefusedBytes() const { return mRefusedBytes; }
    // The room the account had for the mesh when it refused (what the mesh
    // held and what was left), or -1 when the mesh alone went past its byte
    // limit.
    int64_t GetRefusedRoom() const { return mRefusedRoom; }
    // Bytes the blocks hold now.
    int64_t GetBytes() const;
    // What they hold in the memory account.
    int64_t ChargedBytes() const { return mCharge.Bytes(); }
    // Writes the blocks as Wavefront OBJ text (vertices, then 1-based faces
    // across all blocks). False, with a log record, when it cannot be written.
    bool ExportObj(const wxString& path) const;

    // A mesh never built has no blocks: each reads as empty.
    const Block& GetBlock(int b) const {
        static const Block kNone;
        return static_cast<size_t>(b) < mBlocks.size() ? mBlocks[static_cast<size_t>(b)] : kNone;
    }
    uint16_t GetBlockMin(int b) const { return mMin[b]; }
    uint16_t GetBlockMax(int b) const { return mMax[b]; }
    int64_t GetTriangleCount() const;
    int64_t GetVertexCount() const;
    // Changes with every build that replaced the blocks (an emptied one too):
    // the drawing side refills its buffers when it changes.
    int32_t GetBuildCount() const { return mBuildCount; }
    // Workers that may run at once (at least 1).
    void SetMaxWorkers(int32_t n) { mMaxRunning = n < 1 ? 1 : n; }
    int32_t GetMaxWorkers() const { return mMaxRunning; }
    // Work (voxels, or their worth) below which one more worker is not
    // started; tests set 1 so that small volumes use every worker.
    void SetWorkPerWorker(int64_t voxels) { mWorkPerWorker = voxels < 1 ? 1 : voxels; }

    // Cells of part b (0 ... 7) of an axis of n voxels: [start(b), start(b + 1)).
    static int32_t PartStart(int32_t b, int32_t n) { return static_cast<int32_t>(int64_t(b) * n / 8); }

private:
    void ClearBlocks();
    void EndBuild();
    // With weld, each block gets one vertex per crossed edge, shared by the
    // triangles that meet there, instead of three per triangle.
    template <class T> void MarchBlocks(const T* v, float threshold, bool weld);
    // Runs job(b, scratch) for every listed block on at most mMaxRunning
    // workers, each with its own scratch (taken from the program's kept
    // scratch for the build), and on fewer when the work (in voxels marched,
    // or their worth) is too small to pay for more.
    template <class Job> void RunOnWorkers(const std::vector<int32_t>& blocks, int64_t work, const Job& job);

    std::vector<Block> mBlocks;
    uint16_t mMin[kBlocks];
    uint16_t mMax[kBlocks];
    // Triangles of each block in the previous build: the costliest blocks
    // are handed out first, so that no worker ends long after the others.
    int32_t mLastTriangles[kBlocks];
    int32_t nx = 0, ny = 0, nz = 0;
    float mThreshold = 0.0f;
    const VolumeForRender_cls* mSource = nullptr;
    int32_t mBuiltCounter = 0;
    float mBuiltThreshold = 0.0f;
    bool mBuiltWeld = false;
    wxString mFirstPath, mSecondPath;
    float mFraction = 0.0f;
    int32_t mBuildCount = 0;
    int64_t mByteLimit = INT64_MAX;
    int64_t mBuiltLimit = INT64_MAX;
    bool mOverLimit = false;
    int64_t mRefusedBytes = 0;
    int64_t mRefusedRoom = -1;
    // The blocks' arrays, charged to the program's memory account as they
    // grow and held as long as the mesh holds them.
    MemoryAccount::Charge mCharge;
    const std::atomic<bool>* mStop = nullptr;
    bool Stopped() const { return mStop && mStop->load(std::memory_order_relaxed); }
    // About a twentieth of a millisecond of marching: the workers are kept
    // from build to build, so one more costs a wake-up, not a thread's start.
    int64_t mWorkPerWorker = int64_t(1) << 16;
};
