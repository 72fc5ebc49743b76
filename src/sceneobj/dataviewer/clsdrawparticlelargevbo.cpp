/*
 * Draws a particle frame chunk by chunk, so that apart from cached buffers only one chunk's vertex
 * data is held at a time. While a callback draws the chunk already uploaded, worker threads
 * compact the visible particles of the next one into host arrays; the GL calls stay on the calling
 * thread. The position stage must finish first, because it settles the visible count, the output
 * offsets and the wholly-visible flags that the later stages rely on. The host arrays, mNumNext
 * and mNumElementNext belong to the chunk in preparation, mNumElement to the one being drawn, and
 * SetNextElement hands over from one to the other. With reuse on, cacheable chunks keep their
 * position and colour buffers from one DrawChunks call to the next.
 */
#include "sceneobj/dataviewer/clsdrawparticlelargevbo.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "platform/clsplatform.h"
#include "simdata/clsparticleforrender.h"

// Counts the visible entries of a range of sort entries.
class ThreadPrepareNextVBOParticleCount_cls : public ThreadInstance_cls {
public:
    ThreadPrepareNextVBOParticleCount_cls(WorkerFlag* flag, const ParticleForRender_cls& set, int32_t first,
                                          int32_t end, int32_t* result)
        : ThreadInstance_cls(flag, first, end), mSet(set), mResult(result) {}

protected:
    void Entry() override {
        const SortPair* order = mSet.mpSortPair.get();
        const float* w = mSet.mpWeight.get();
        // Counted in a local and stored once at the end: the workers' results lie side by side in
        // mCounts, and writing there for each entry would make the threads contend for the same
        // cache line.
        int32_t k = 0;
        for (int32_t e = mStart; e < mEnd; ++e)
            if (w[order[e].index] != 0.0f) ++k;
        *mResult = k;
    }

private:
    const ParticleForRender_cls& mSet;
    int32_t* mResult;
};

// One quarter of one compaction stage: reads the quarter's sort entries and
// writes the drawer's host arrays from its output offset on.
class ThreadPrepareNextBase_cls : public ThreadInstance_cls {
public:
    ThreadPrepareNextBase_cls(WorkerFlag* flag, const ParticleForRender_cls& set,
                              DrawParticleLargeVBO_cls& drawer, int32_t first, int32_t end, int32_t outOffset,
                              bool whole)
        : ThreadInstance_cls(flag, first, end), mSet(set), mDrawer(drawer), mOutOffset(outOffset),
          mbWhole(whole) {}

protected:
    // Calls copy(particle, output position) for every entry the quarter
    // keeps: all of them when it is wholly visible, else the visible ones.
    template <class Copy> void ForEachKept(Copy copy) {
        // Walks the entries in the same order and with the same weight test as the position stage,
        // so output k of every array belongs to the same particle. The weights must not change
        // between the stages of a chunk.
        const SortPair* order = mSet.mpSortPair.get();
        const float* w = mSet.mpWeight.get();
        int32_t o = mOutOffset;
        for (int32_t e = mStart; e < mEnd; ++e) {
            const int32_t i = order[e].index;
            // A wholly visible quarter needs no weight test, since the position stage found that
            // it keeps every entry.
            if (!mbWhole && w[i] == 0.0f) continue;
            copy(i, o++);
        }
    }

    const ParticleForRender_cls& mSet;
    DrawParticleLargeVBO_cls& mDrawer;
    int32_t mOutOffset;
    bool mbWhole;
};

// Copies the positions of one quarter and finds out whether all its entries are visible. It passes
// false for the base's whole flag because that answer is only known once it has run.
class ThreadPrepareNextVBOParticleDataPos_cls : public ThreadPrepareNextBase_cls {
public:
    ThreadPrepareNextVBOParticleDataPos_cls(WorkerFlag* flag, const ParticleForRender_cls& set,
                                            DrawParticleLargeVBO_cls& drawer, int32_t first, int32_t end,
                                            int32_t outOffset, bool last, bool* whole)
        : ThreadPrepareNextBase_cls(flag, set, drawer, first, end, outOffset, false), mbLast(last),
          mWhole(whole) {}

protected:
    void Entry() override {
        const SortPair* order = mSet.mpSortPair.get();
        const float* w = mSet.mpWeight.get();
        const float* xyz = mSet.mpXYZ.get();
        float* out = mDrawer.mPos.get();
        int32_t k = 0;
        for (int32_t e = mStart; e < mEnd; ++e) {
            const int32_t i = order[e].index;
            if (w[i] == 0.0f) continue;
            // Widened before multiplying: 3 x 800,000,000 is already beyond the range of int32_t.
            float* o = out + 3 * static_cast<int64_t>(mOutOffset + k);
            const float* p = xyz + 3 * static_cast<int64_t>(i);
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            ++k;
        }
        // The last quarter ends the output, so its offset plus its own count is the chunk's total:
        // offset 12 and 4 visible entries give 16. Only this worker writes mNumNext, and it may be
        // read only after the position stage has been waited for.
        if (mbLast) mDrawer.mNumNext = mOutOffset + k;
        *mWhole = k == mEnd - mStart;
    }

private:
    bool mbLast;
    bool* mWhole;
};

// Fills the size and alpha arrays; the alpha of a particle is its weight.
class ThreadPrepareNextVBOParticleDataAlpha_cls : public ThreadPrepareNextBase_cls {
public:
    using ThreadPrepareNextBase_cls::ThreadPrepareNextBase_cls;

protected:
    void Entry() override {
        const float* size = mSet.mpSize.get();
        const float* factor = mSet.mpApparentSize.get();
        const float* w = mSet.mpWeight.get();
        float* outSize = mDrawer.mSize.get();
        float* outAlpha = mDrawer.mAlpha.get();
        ForEachKept([&](int32_t i, int32_t o) {
            // Without an apparent-size array the plain size is used; with one, size 2 and factor
            // 1.5 give 3.
            outSize[o] = factor ? size[i] * factor[i] : size[i];
            outAlpha[o] = w[i];
        });
    }
};

// Fills the two colour-table coordinate arrays, which are uploaded as separate buffers.
class ThreadPrepareNextVBOParticleDataST_cls : public ThreadPrepareNextBase_cls {
public:
    using ThreadPrepareNextBase_cls::ThreadPrepareNextBase_cls;

protected:
    void Entry() override {
        const float* s = mSet.mpCurveU.get();
        const float* t = mSet.mpCurveV.get();
        float* outS = mDrawer.mColorS.get();
        float* outT = mDrawer.mColorT.get();
        ForEachKept([&](int32_t i, int32_t o) {
            outS[o] = s[i];
            outT[o] = t[i];
        });
    }
};

// Fills the flag and twist arrays; what goes into the twist array is the particle's ID, not an
// angle.
class ThreadPrepareNextVBOParticleDataOther_cls : public ThreadPrepareNextBase_cls {
public:
    using ThreadPrepareNextBase_cls::ThreadPrepareNextBase_cls;

protected:
    void Entry() override {
        const uint8_t* flags = mSet.mpMatFlag.get();
        const int32_t* id = mSet.mpID.get();
        int32_t* outFlags = mDrawer.mFlags.get();
        int32_t* outTwist = mDrawer.mTwist.get();
        ForEachKept([&](int32_t i, int32_t o) {
            // Widened from one byte to the 32-bit integers of the flag buffer.
            outFlags[o] = flags[i];
            outTwist[o] = id[i];
        });
    }
};

// Makes the element lists from the compacted arrays rather than from the frame. A single worker
// does it, since the place of an element in its list depends on how many went there before it.
class ThreadPrepareNextVBOParticleDataElement_cls : public ThreadInstance_cls {
public:
    ThreadPrepareNextVBOParticleDataElement_cls(WorkerFlag* flag, DrawParticleLargeVBO_cls& drawer,
                                                int32_t visible, bool twoPass)
        : ThreadInstance_cls(flag, 0, visible), mDrawer(drawer), mbTwoPass(twoPass) {}

protected:
    void Entry() override {
        const float* alpha = mDrawer.mAlpha.get();
        const int32_t* flags = mDrawer.mFlags.get();
        int32_t* list0 = mDrawer.mElements[0].get();
        int32_t* list1 = mDrawer.mElements[1].get();
        int32_t n0 = 0, n1 = 0;
        // The elements are positions in the chunk's compacted arrays, starting at 0 for each
        // chunk, not particle numbers of the frame.
        for (int32_t k = mStart; k < mEnd; ++k) {
            if (alpha[k] == 0.0f) continue;
            // The order of the tests matters: in a single-pass draw this worker may run while
            // others still fill mFlags, and testing mbTwoPass first keeps it from reading them. In
            // a two-pass draw, bit 0 sends a particle to the second list, so flags 3 go to list 1
            // and flags 2 to list 0.
            if (mbTwoPass && list1 && (flags[k] & 1) != 0)
                list1[n1++] = k;
            else
                list0[n0++] = k;
        }
        mDrawer.mNumElementNext[0] = n0;
        if (mbTwoPass) mDrawer.mNumElementNext[1] = n1;
    }

private:
    DrawParticleLargeVBO_cls& mDrawer;
    bool mbTwoPass;
};

DrawParticleLargeVBO_cls::DrawParticleLargeVBO_cls() = default;

DrawParticleLargeVBO_cls::~DrawParticleLargeVBO_cls() {
    // Wait for workers that might still write the host arrays.
    for (Stage* s : {&mCountStage, &mPosStage, &mSTStage, &mAlphaStage, &mOtherStage, &mElementStage})
        Wait(*s);
    // The cache goes first: it clears those current names that equal cached ones, so DeleteBuffers
    // then meets only names that are still its own. The function pointer is tested as well because
    // it is null until the GL extensions are loaded.
    if (Platform::HasCurrentGLContext() && glDeleteBuffers) {
        ReleaseCache();
        DeleteBuffers();
    }
}

// Turning reuse off deletes the cached buffers at once, so it needs the GL context current.
void DrawParticleLargeVBO_cls::SetReuse(bool on) {
    if (mbReuse && !on) ReleaseCache();
    mbReuse = on;
}

// Clamps to 0 up to kCacheSlots and frees the slots no longer covered: a capacity of 2 releases
// slots 2 and up, while slots 0 and 1 keep their buffers.
void DrawParticleLargeVBO_cls::SetCacheCapacity(int32_t capacity) {
    capacity = std::max(0, std::min(capacity, static_cast<int32_t>(kCacheSlots)));
    for (int c = capacity; c < kCacheSlots; ++c)
        ReleaseCacheSlot(c);
    mCacheCapacity = capacity;
}

bool DrawParticleLargeVBO_cls::IsCached(GLuint name, const GLuint (&table)[kCacheSlots]) const {
    // Empty slots hold 0 too, so without this test the name 0 would count as cached.
    if (name == 0) return false;
    return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

void DrawParticleLargeVBO_cls::ReleaseCacheSlot(int c) {
    // A cached name may also be the current one: it must not be deleted twice.
    if (mCachePos[c] != 0 && mVBOPos == mCachePos[c]) mVBOPos = 0;
    if (mCacheColorS[c] != 0 && mVBOColorS == mCacheColorS[c]) mVBOColorS = 0;
    if (mCacheColorT[c] != 0 && mVBOColorT == mCacheColorT[c]) mVBOColorT = 0;
    DeleteBuffer(mCachePos[c]);
    DeleteBuffer(mCacheColorS[c]);
    DeleteBuffer(mCacheColorT[c]);
}

void DrawParticleLargeVBO_cls::ReleaseCache() {
    for (int c = 0; c < kCacheSlots; ++c)
        ReleaseCacheSlot(c);
}

// Forgets the current names that the cache owns before the base class deletes the rest, so cached
// buffers outlive the end of a DrawChunks call.
void DrawParticleLargeVBO_cls::DeleteBuffers() {
    if (IsCached(mVBOPos, mCachePos)) mVBOPos = 0;
    if (IsCached(mVBOColorS, mCacheColorS)) mVBOColorS = 0;
    if (IsCached(mVBOColorT, mCacheColorT)) mVBOColorT = 0;
    DrawParticle::DeleteBuffers();
}

// Makes host arrays for one chunk, sized for the case that every entry is visible. Their contents
// are uninitialised until the stages write them.
void DrawParticleLargeVBO_cls::Allocate(int32_t chunkLength, bool twoPass) {
    wxStopWatch watch;
    // At least 1, because DrawChunks steps by mCapacity and would never reach the end with 0.
    chunkLength = std::max<int32_t>(chunkLength, 1);
    mCapacity = chunkLength;
    const size_t l = static_cast<size_t>(chunkLength);
    mPos.reset(new float[3 * l]);
    mSize.reset(new float[l]);
    mColorS.reset(new float[l]);
    mColorT.reset(new float[l]);
    mAlpha.reset(new float[l]);
    mFlags.reset(new int32_t[l]);
    mTwist.reset(new int32_t[l]);
    mElements[0].reset(new int32_t[l]);
    // Null in a single-pass draw; the element worker and SetNextElement both test for it.
    mElements[1].reset(twoPass ? new int32_t[l] : nullptr);
    wxLogMessage("Large VBO Allocation %ld ms", watch.Time());
}

// Must run only when no stage is running, since the workers write through raw pointers into these
// arrays.
void DrawParticleLargeVBO_cls::FreeArrays() {
    mPos.reset();
    mSize.reset();
    mColorS.reset();
    mColorT.reset();
    mAlpha.reset();
    mFlags.reset();
    mTwist.reset();
    mElements[0].reset();
    mElements[1].reset();
    mCapacity = 0;
}

// The stage's previous workers must have been waited for: replacing the flags drops the array they
// would still signal through.
void DrawParticleLargeVBO_cls::StartStage(Stage& stage, int32_t workers) {
    stage.flags.reset(new WorkerFlag[static_cast<size_t>(workers)]);
    for (int32_t k = 0; k < workers; ++k)
        stage.flags[k].store(0, std::memory_order_relaxed);
    stage.count = workers;
}

// Returns at once for a stage that was not started, which lets callers wait without knowing
// whether a cached chunk skipped the work.
void DrawParticleLargeVBO_cls::Wait(Stage& stage) {
    if (!stage.running()) return;
    WaitForWorkerFlags(stage.flags.get(), stage.count, 1);
    stage.flags.reset();
    stage.count = 0;
}

// Gives the sort entries of quarter k of the chunk starting at s. The last quarter takes the
// remainder: 10 entries split into 2, 2, 2 and 4, and with fewer than 4 the first three are empty.
void DrawParticleLargeVBO_cls::Quarter(const ParticleForRender_cls& set, int32_t s, int k, int32_t& first,
                                       int32_t& end) const {
    const int64_t n = set.mNum;
    // The last chunk of the frame may be shorter than the capacity.
    const int32_t c = static_cast<int32_t>(std::min<int64_t>(mCapacity, n - s));
    const int32_t q = c / 4;
    first = s + k * q;
    end = k < 3 ? s + (k + 1) * q : s + c;
}

// Starts the position workers, or takes the results of an earlier call from the cache. Cached
// results are found by chunk index alone, so they hold only for the same particles, order,
// visibility and chunk length.
void DrawParticleLargeVBO_cls::PrepareNextDataPos(const ParticleForRender_cls& set, int32_t chunkStart,
                                                  int32_t chunkIndex) {
    wxLogMessage("PrepareNextDataPos%d", chunkIndex);
    // A position buffer in the slot means its offsets, flags and count are there too, because
    // FinishPrepareNextPos stores them before SetNextVBOPos fills the name. No stage is started
    // here, so FinishPrepareNextPos then has nothing to wait for.
    if (mbReuse && Cacheable(chunkIndex) && mCachePos[chunkIndex] != 0) {
        for (int k = 0; k < 3; ++k)
            mOffset[k] = mCacheOffset[chunkIndex][k];
        for (int k = 0; k < 4; ++k)
            mWhole[k] = mCacheWhole[chunkIndex][k];
        mNumNext = mCacheNumNext[chunkIndex];
        wxLogMessage("Reuse MNumNext=%d", mNumNext);
        return;
    }
    StartStage(mPosStage, 4);
    // Three counts are enough: they give the offsets of quarters 1 to 3, and the last quarter's
    // own count only enters the total.
    StartStage(mCountStage, 3);
    int32_t first = 0, end = 0;
    // Quarter 0 writes from output 0 whatever the counts are, so it can start alongside the
    // counting.
    Quarter(set, chunkStart, 0, first, end);
    (new ThreadPrepareNextVBOParticleDataPos_cls(&mPosStage.flags[0], set, *this, first, end, 0, false,
                                                 &mWhole[0]))
        ->Launch();
    for (int k = 0; k < 3; ++k) {
        Quarter(set, chunkStart, k, first, end);
        (new ThreadPrepareNextVBOParticleCount_cls(&mCountStage.flags[k], set, first, end, &mCounts[k]))
            ->Launch();
    }
    Wait(mCountStage);
    // mOffset[k - 1] is where quarter k begins in the output: counts of 5, 0 and 7 give 5, 5 and
    // 12. The quarters thus write disjoint ranges without gaps and need no locking.
    mOffset[0] = mCounts[0];
    mOffset[1] = mOffset[0] + mCounts[1];
    mOffset[2] = mOffset[1] + mCounts[2];
    for (int k = 1; k < 4; ++k) {
        Quarter(set, chunkStart, k, first, end);
        (new ThreadPrepareNextVBOParticleDataPos_cls(&mPosStage.flags[k], set, *this, first, end,
                                                     mOffset[k - 1], k == 3, &mWhole[k]))
            ->Launch();
    }
}

// After this the offsets, flags and mNumNext are final. Only freshly computed results are stored;
// for a cached chunk the stage never ran.
void DrawParticleLargeVBO_cls::FinishPrepareNextPos(int32_t chunkIndex) {
    if (!mPosStage.running()) return;
    Wait(mPosStage);
    wxLogMessage("Num:%d,%d", chunkIndex, mNumNext);
    if (mbReuse && Cacheable(chunkIndex)) {
        for (int k = 0; k < 3; ++k)
            mCacheOffset[chunkIndex][k] = mOffset[k];
        for (int k = 0; k < 4; ++k)
            mCacheWhole[chunkIndex][k] = mWhole[k];
        wxLogMessage("Store Info for reuse: %d,%d", chunkIndex, mNumNext);
        mCacheNumNext[chunkIndex] = mNumNext;
    }
}

// Needs the position stage finished, because each worker takes its quarter's offset and
// wholly-visible flag from it. Weights and sizes are copied anew even for cached chunks.
void DrawParticleLargeVBO_cls::PrepareNextDataAlpha(const ParticleForRender_cls& set, int32_t chunkStart) {
    StartStage(mAlphaStage, 4);
    for (int k = 0; k < 4; ++k) {
        int32_t first = 0, end = 0;
        Quarter(set, chunkStart, k, first, end);
        (new ThreadPrepareNextVBOParticleDataAlpha_cls(&mAlphaStage.flags[k], set, *this, first, end,
                                                       OutputOffset(k), mWhole[k]))
            ->Launch();
    }
}

void DrawParticleLargeVBO_cls::WaitPrepareAlpha() {
    Wait(mAlphaStage);
}

// Makes the chunk's position buffer current, from the cache or by uploading mPos. A current name
// is deleted only when the cache does not own it.
void DrawParticleLargeVBO_cls::SetNextVBOPos(int32_t chunkIndex) {
    wxLogMessage("SetNextVBOPos:%d, %d", mbReuse ? 1 : 0, chunkIndex);
    if (!mbReuse && Cacheable(chunkIndex) && mCachePos[chunkIndex] != 0) {
        if (mVBOPos == mCachePos[chunkIndex]) mVBOPos = 0;
        DeleteBuffer(mCachePos[chunkIndex]);
    }
    if (mbReuse && Cacheable(chunkIndex) && mCachePos[chunkIndex] != 0) {
        if (!IsCached(mVBOPos, mCachePos)) DeleteBuffer(mVBOPos);
        mVBOPos = mCachePos[chunkIndex];
        glBindBuffer(GL_ARRAY_BUFFER, mVBOPos);
        wxLogMessage("Reuse");
        return;
    }
    if (!IsCached(mVBOPos, mCachePos)) DeleteBuffer(mVBOPos);
    // Cleared so that ReplaceBuffer cannot delete a buffer which a cache slot still owns.
    mVBOPos = 0;
    ReplaceBuffer(mVBOPos, GL_ARRAY_BUFFER, mPos.get(), 3 * static_cast<size_t>(mNumNext) * sizeof(float),
                  GL_STATIC_DRAW);
    // From here on the slot owns the name as well, and later calls must test IsCached before
    // deleting it.
    if (mbReuse && Cacheable(chunkIndex)) mCachePos[chunkIndex] = mVBOPos;
}

// Testing one of the two colour names is enough, because SetNextVBOST stores both together. The
// colour arrays are left unfilled on a hit and must not be uploaded.
void DrawParticleLargeVBO_cls::PrepareNextDataST(const ParticleForRender_cls& set, int32_t chunkStart,
                                                 int32_t chunkIndex) {
    if (mbReuse && Cacheable(chunkIndex) && mCacheColorT[chunkIndex] != 0) {
        wxLogMessage("Skip Prepare ST");
        return;
    }
    StartStage(mSTStage, 4);
    for (int k = 0; k < 4; ++k) {
        int32_t first = 0, end = 0;
        Quarter(set, chunkStart, k, first, end);
        (new ThreadPrepareNextVBOParticleDataST_cls(&mSTStage.flags[k], set, *this, first, end,
                                                    OutputOffset(k), mWhole[k]))
            ->Launch();
    }
}

void DrawParticleLargeVBO_cls::WaitPrepareST() {
    Wait(mSTStage);
}

void DrawParticleLargeVBO_cls::PrepareNextDataOther(const ParticleForRender_cls& set, int32_t chunkStart) {
    StartStage(mOtherStage, 4);
    for (int k = 0; k < 4; ++k) {
        int32_t first = 0, end = 0;
        Quarter(set, chunkStart, k, first, end);
        (new ThreadPrepareNextVBOParticleDataOther_cls(&mOtherStage.flags[k], set, *this, first, end,
                                                       OutputOffset(k), mWhole[k]))
            ->Launch();
    }
}

void DrawParticleLargeVBO_cls::WaitPrepareOther() {
    Wait(mOtherStage);
}

// Reads mAlpha, and in a two-pass draw mFlags too, so the stages filling them must have been
// waited for. The range is the mNumNext compacted particles, not the chunk's entries.
void DrawParticleLargeVBO_cls::PrepareNextDataElement(bool twoPass) {
    StartStage(mElementStage, 1);
    (new ThreadPrepareNextVBOParticleDataElement_cls(&mElementStage.flags[0], *this, mNumNext, twoPass))
        ->Launch();
}

void DrawParticleLargeVBO_cls::WaitPrepareElement() {
    Wait(mElementStage);
}

// May run while the element worker reads mAlpha, as both only read it.
void DrawParticleLargeVBO_cls::SetNextVBOAlpha() {
    const size_t bytes = static_cast<size_t>(mNumNext) * sizeof(float);
    ReplaceBuffer(mVBOAlpha, GL_ARRAY_BUFFER, mAlpha.get(), bytes, GL_DYNAMIC_DRAW);
    ReplaceBuffer(mVBOSize, GL_ARRAY_BUFFER, mSize.get(), bytes, GL_DYNAMIC_DRAW);
}

// Works as SetNextVBOPos does, for the pair of colour buffers: reuse the slot's pair, or upload a
// new one and store it in the slot.
void DrawParticleLargeVBO_cls::SetNextVBOST(int32_t chunkIndex) {
    if (!mbReuse && Cacheable(chunkIndex) &&
        (mCacheColorS[chunkIndex] != 0 || mCacheColorT[chunkIndex] != 0)) {
        if (mVBOColorS == mCacheColorS[chunkIndex]) mVBOColorS = 0;
        if (mVBOColorT == mCacheColorT[chunkIndex]) mVBOColorT = 0;
        DeleteBuffer(mCacheColorS[chunkIndex]);
        DeleteBuffer(mCacheColorT[chunkIndex]);
    }
    if (mbReuse && Cacheable(chunkIndex) && mCacheColorS[chunkIndex] != 0) {
        if (!IsCached(mVBOColorS, mCacheColorS)) DeleteBuffer(mVBOColorS);
        if (!IsCached(mVBOColorT, mCacheColorT)) DeleteBuffer(mVBOColorT);
        mVBOColorS = mCacheColorS[chunkIndex];
        mVBOColorT = mCacheColorT[chunkIndex];
        wxLogMessage("Skip SetST");
        return;
    }
    if (!IsCached(mVBOColorS, mCacheColorS)) DeleteBuffer(mVBOColorS);
    if (!IsCached(mVBOColorT, mCacheColorT)) DeleteBuffer(mVBOColorT);
    // As with positions, cleared so that the upload does not replace buffers owned by the cache.
    mVBOColorS = mVBOColorT = 0;
    const size_t bytes = static_cast<size_t>(mNumNext) * sizeof(float);
    ReplaceBuffer(mVBOColorS, GL_ARRAY_BUFFER, mColorS.get(), bytes, GL_DYNAMIC_DRAW);
    ReplaceBuffer(mVBOColorT, GL_ARRAY_BUFFER, mColorT.get(), bytes, GL_DYNAMIC_DRAW);
    if (mbReuse && Cacheable(chunkIndex)) {
        mCacheColorS[chunkIndex] = mVBOColorS;
        mCacheColorT[chunkIndex] = mVBOColorT;
    }
}

void DrawParticleLargeVBO_cls::SetNextVBOOther() {
    const size_t bytes = static_cast<size_t>(mNumNext) * sizeof(int32_t);
    ReplaceBuffer(mVBOFlag, GL_ARRAY_BUFFER, mFlags.get(), bytes, GL_DYNAMIC_DRAW);
    ReplaceBuffer(mVBOTwist, GL_ARRAY_BUFFER, mTwist.get(), bytes, GL_DYNAMIC_DRAW);
}

// Makes the prepared chunk the current one: from here on mNumElement holds its counts, so the
// previous chunk must have been drawn before.
void DrawParticleLargeVBO_cls::SetNextElement(bool twoPass) {
    ReplaceBuffer(mVBOElement[0], GL_ELEMENT_ARRAY_BUFFER, mElements[0].get(),
                  static_cast<size_t>(mNumElementNext[0]) * sizeof(int32_t), GL_DYNAMIC_DRAW);
    mNumElement[0] = mNumElementNext[0];
    // Removed in either case, so a single-pass draw does not keep a second list from before.
    DeleteBuffer(mVBOElement[1]);
    mNumElement[1] = 0;
    if (twoPass && mElements[1]) {
        ReplaceBuffer(mVBOElement[1], GL_ELEMENT_ARRAY_BUFFER, mElements[1].get(),
                      static_cast<size_t>(mNumElementNext[1]) * sizeof(int32_t), GL_DYNAMIC_DRAW);
        mNumElement[1] = mNumElementNext[1];
    }
    // With a buffer left bound, GL would take client-side pointers given by later code as offsets
    // into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Runs the chunks through a two-step pipeline: drawPrevious draws what the last round uploaded
// while this round's positions are being compacted. Returns the sum of the list 0 element counts
// over the drawn chunks.
int64_t DrawParticleLargeVBO_cls::DrawChunks(const ParticleForRender_cls& set, int32_t chunkLength,
                                             bool twoPass, const std::function<void()>& drawPrevious,
                                             const std::function<bool()>& skipChunk) {
    Allocate(chunkLength, twoPass);
    const int64_t n = set.mNum;
    int64_t drawnSum = 0;
    // The first drawPrevious call comes before anything is uploaded and must find zero elements.
    mNumElement[0] = mNumElement[1] = 0;
    for (int32_t i = 0;; ++i) {
        // Multiplied in 64 bits and compared with n before narrowing: chunk 3 of 1,000,000,000
        // entries would start at 3,000,000,000, beyond int32_t.
        const int64_t s64 = static_cast<int64_t>(i) * mCapacity;
        if (s64 >= n) break;
        // A skipped chunk leaves the uploaded one pending; the next chunk taken, or the call after
        // the loop, draws it. The index still advances, so each chunk keeps its own cache slot.
        if (skipChunk && skipChunk()) continue;
        const int32_t s = static_cast<int32_t>(s64);
        PrepareNextDataPos(set, s, i);
        // The workers write only host memory meanwhile, and the chunk being drawn is already in
        // its GL buffers. The callback has to go by mNumElement, since mNumNext may be changing
        // under it.
        drawPrevious();
        drawnSum += mNumElement[0];
        FinishPrepareNextPos(i);
        // A chunk with no visible particles skips all uploads and never gets a position buffer in
        // its cache slot.
        if (mNumNext != 0) {
            // From here each upload overlaps with the preparation of another array: alpha and size
            // are filled while the positions go to GL, then the colours while alpha and size do.
            PrepareNextDataAlpha(set, s);
            SetNextVBOPos(i);
            WaitPrepareAlpha();
            PrepareNextDataST(set, s, i);
            // Two-pass lists split by the compacted flags, which come later.
            if (!twoPass) PrepareNextDataElement(false);
            SetNextVBOAlpha();
            WaitPrepareST();
            PrepareNextDataOther(set, s);
            SetNextVBOST(i);
            WaitPrepareOther();
            // The split reads the flags, so it can start only after WaitPrepareOther; it then
            // overlaps with the upload of flags and twist.
            if (twoPass) PrepareNextDataElement(true);
            SetNextVBOOther();
            WaitPrepareElement();
        } else {
            // Without this the counts of the chunk before would be handed over again and its
            // particles drawn twice.
            mNumElementNext[0] = mNumElementNext[1] = 0;
        }
        SetNextElement(twoPass);
    }
    // The loop always draws one chunk behind, so the last uploaded one is still due. For an empty
    // frame this is the only call, with zero elements.
    drawPrevious();
    drawnSum += mNumElement[0];
    // Cached position and colour buffers survive this; the other buffers are made again by the
    // next call.
    DeleteBuffers();
    mNumElement[0] = mNumElement[1] = 0;
    mNumElementNext[0] = mNumElementNext[1] = 0;
    mNumNext = 0;
    FreeArrays();
    return drawnSum;
}
