#pragma once
// Draws a particle frame too large for one upload in chunks of consecutive
// sort entries: worker threads compact each chunk's visible particles into
// host arrays while the previous chunk is drawn, and the main thread uploads
// them into the buffers the point and billboard draws use. With reuse on (a
// static object) the positions, colour coordinates and counts of the first
// chunks stay on the GPU from frame to frame.
//
// Main thread only, with the view's GL context current. The workers only read
// the frame and write their own output ranges; the frame and the host arrays
// are left alone until each stage's wait has seen every worker done.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/clsthreadinstance.h"
#include "sceneobj/dataviewer/clsdrawparticle.h"

class DrawParticleLargeVBO_cls : public DrawParticle {
public:
    static constexpr int kCacheSlots = 10;
    static constexpr int32_t kDefaultChunkLength = 2000000;

    DrawParticleLargeVBO_cls();
    // Deletes the current and the cached buffers when a context is current.
    ~DrawParticleLargeVBO_cls() override;

    // "Static=" of the object; turning it off deletes the cached buffers.
    void SetReuse(bool on);
    bool GetReuse() const { return mbReuse; }
    // Chunk indices below this (0 to 10) may be cached; cached chunks at or
    // above a lowered capacity are deleted.
    void SetCacheCapacity(int32_t capacity);
    int32_t GetCacheCapacity() const { return mCacheCapacity; }

    void Allocate(int32_t chunkLength, bool twoPass);
    void FreeArrays();
    void PrepareNextDataPos(const ParticleForRender_cls& set, int32_t chunkStart, int32_t chunkIndex);
    void FinishPrepareNextPos(int32_t chunkIndex);
    void PrepareNextDataAlpha(const ParticleForRender_cls& set, int32_t chunkStart);
    void WaitPrepareAlpha();
    void SetNextVBOPos(int32_t chunkIndex);
    void PrepareNextDataST(const ParticleForRender_cls& set, int32_t chunkStart, int32_t chunkIndex);
    void WaitPrepareST();
    void PrepareNextDataOther(const ParticleForRender_cls& set, int32_t chunkStart);
    void WaitPrepareOther();
    void PrepareNextDataElement(bool twoPass);
    void WaitPrepareElement();
    void SetNextVBOAlpha();
    void SetNextVBOST(int32_t chunkIndex);
    void SetNextVBOOther();
    void SetNextElement(bool twoPass);

    // The whole chunked frame in the order the stages need: for every chunk
    // the next chunk is prepared while `drawPrevious` draws the previous one
    // (it finds the element counts at 0 for the first), then the last chunk is
    // drawn and the buffers and arrays are released, the cached ones kept.
    // `skipChunk` (may be empty) is asked before each chunk, e.g. for a user
    // abort. Returns the sum of the chunks' element counts of list 0.
    int64_t DrawChunks(const ParticleForRender_cls& set, int32_t chunkLength, bool twoPass,
                       const std::function<void()>& drawPrevious, const std::function<bool()>& skipChunk);

    // Deletes the current buffers, sparing those the reuse cache holds.
    void DeleteBuffers() override;
    // Deletes every cached buffer and forgets the cached counts.
    void ReleaseCache();

    int32_t GetVisibleCountNext() const { return mNumNext; }
    int32_t GetCapacity() const { return mCapacity; }
    GLuint GetCachedPositionBuffer(int chunk) const { return mCachePos[chunk]; }

private:
    struct Stage {
        std::unique_ptr<WorkerFlag[]> flags;
        int32_t count = 0;
        bool running() const { return flags != nullptr; }
    };
    void StartStage(Stage& stage, int32_t workers);
    void Wait(Stage& stage);
    // Sort-entry range of quarter k of the chunk starting at s.
    void Quarter(const ParticleForRender_cls& set, int32_t s, int k, int32_t& first, int32_t& end) const;
    int32_t OutputOffset(int k) const { return k == 0 ? 0 : mOffset[k - 1]; }
    bool Cacheable(int32_t chunkIndex) const { return chunkIndex >= 0 && chunkIndex < mCacheCapacity; }
    bool IsCached(GLuint name, const GLuint (&table)[kCacheSlots]) const;
    void ReleaseCacheSlot(int chunk);

    bool mbReuse = false;
    int32_t mCacheCapacity = 0;
    GLuint mCachePos[kCacheSlots] = {};
    int32_t mCacheOffset[kCacheSlots][3] = {};
    int32_t mCacheNumNext[kCacheSlots] = {};
    // Per cached chunk: which quarters were wholly visible, so that a restored
    // chunk's copies stay inside their output ranges.
    bool mCacheWhole[kCacheSlots][4] = {};
    GLuint mCacheColorS[kCacheSlots] = {};
    GLuint mCacheColorT[kCacheSlots] = {};

    Stage mCountStage, mPosStage, mSTStage, mAlphaStage, mOtherStage, mElementStage;
    int32_t mCounts[3] = {0, 0, 0};
    int32_t mOffset[3] = {0, 0, 0};
    int32_t mNumElementNext[2] = {0, 0};
    int32_t mNumNext = 0;
    int32_t mCapacity = 0;
    std::unique_ptr<float[]> mPos, mSize, mColorS, mColorT, mAlpha;
    std::unique_ptr<int32_t[]> mFlags, mTwist, mElements[2];
    bool mWhole[4] = {false, false, false, false};

    friend class ThreadPrepareNextBase_cls;
    friend class ThreadPrepareNextVBOParticleDataPos_cls;
    friend class ThreadPrepareNextVBOParticleDataST_cls;
    friend class ThreadPrepareNextVBOParticleDataAlpha_cls;
    friend class ThreadPrepareNextVBOParticleDataOther_cls;
    friend class ThreadPrepareNextVBOParticleDataElement_cls;
};
