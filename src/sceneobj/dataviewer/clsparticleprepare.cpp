// The particle object's step selection, frame preparation, background
// preparation of the next frame and read-ahead.
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "modifier/clsparticletweak.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clsglextention.h"
#include "param/clsmodifierfactory.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsthreadparticlepreparenext.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"

namespace {

// Turns the current time into a sequence step and a blend fraction, reads the snapshots these need
// and fills the particle frame that is drawn. PrepareDraw runs this path on the first draw of a
// frame: it waits for the worker, applies a changed path, reads, then either swaps in the frame
// prepared ahead or fills mCurrent itself. It ends by uploading the colour table and starting a
// worker that fills mNext for the next sample time. The flag mPrepared is 0 while that worker
// runs, and mNext and the snapshots it reads must not be touched until WaitForPrepareNext returns.
constexpr int kTableTexels = 255;

bool InterpolateComposite() {
    return REQUIRE_GLOBAL(gTimeCtrl).mInterpolateComposite.GetInt() != 0;
}

// A play direction of zero counts as not forward. Both the start of the worker and the use of its
// frame depend on this, since mNext is prepared for the following sample time.
bool PlaysForward() {
    return REQUIRE_GLOBAL(gTimeCtrl).mPlayDirection > 0;
}

// A snapshot the worker may read: its file exists and a read has finished.
bool FullyLoaded(const ParticleSnap_cls* s) {
    return s && s->fileValid && s->allocated && s->IsLoaded();
}

} // namespace

// ---------------------------------------------------------------- steps

SequenceRemap_cls* Particle_cls::FindRemapByName() const {
    // An attribute of that name but of another type gives null through the cast, which callers
    // treat as no remapping.
    Attribute_cls* a = FindAttributeByName("SequenceRemap", 0);
    return dynamic_cast<SequenceRemap_cls*>(a);
}

// Returns the fraction between current and next. The neighbours are derived from the step before
// it is fitted, and each is fitted on its own: for step 7 the candidates are 6, 8 and 9, which
// FitStep then adjusts to the step count n and the wrap setting.
double Particle_cls::GetStepIndices(int& prev, int& current, int& next, int& next2, int& subFrame, double t) {
    const int n = std::max(0, static_cast<int>(mSequence->GetStepCount()));
    const SequenceTime at = StepAtTime(t, n);
    subFrame = at.subFrame;
    prev = FitStep(at.step - 1, n, at.wrap);
    next = FitStep(at.step + 1, n, at.wrap);
    next2 = FitStep(at.step + 2, n, at.wrap);
    current = FitStep(at.step, n, at.wrap);
    return at.fraction;
}

// A remap decides the step when there is one. Otherwise the plain frame number is returned, which
// is not fitted to the step count as in GetStepIndices, so it can lie outside the sequence.
int Particle_cls::GetCurrentStep() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    int frame = 0, subFrame = 0;
    time.SplitTime(t, frame, subFrame);
    if (SequenceRemap_cls* remap = FindRemapByName())
        return remap->RemapIndex(t, frame, std::max(0, static_cast<int>(mSequence->GetStepCount())));
    return frame;
}

ParticleSnap_cls* Particle_cls::GetCurrentSnap() {
    // The slot of the step by the sequence's index rule; it may be empty.
    return static_cast<ParticleSnap_cls*>(mSequence->PeekSnap(GetCurrentStep()));
}

wxString Particle_cls::GetInfoText() {
    wxString text = mSequence->DescribeRange(false);
    const int index = static_cast<int>(mInfoIndex.GetInt());
    if (ParticleSnap_cls* snap = GetCurrentSnap()) text << snap->GetInfoText(index);
    text << "----\n";
    const ParticleForRender_cls& frame = *mCurrent;
    text << "PNum(current):" << wxString::Format("%lld", static_cast<long long>(frame.mNum)) << "\n";
    // The index comes from a user setting, so it is checked against the particle count before the
    // value arrays are read. An array that is null is skipped.
    if (index >= 0 && index < frame.mNum) {
        for (int k = 0; k < 3; ++k)
            if (frame.mpValue[k])
                text << wxString::Format("Value%d(current): ", k)
                     << wxString::FromCDouble(frame.mpValue[k][index], 6) << "\n";
    }
    return text;
}

// ---------------------------------------------------------------- reading

void Particle_cls::AssignSnapPath(ParticleSnap_cls& snap, int step) {
    // A sequence builds the name from the step, while a single file uses the same path for
    // whatever step is asked. Path replacement applies to both.
    wxString name = mSequence->isSequence ? mSequence->FileSequence_cls::GetFileName(step, 0, wxString())
                                          : mSequence->FileSequence_cls::mPath;
    snap.SetPath(mSequence->FileSequence_cls::ApplyReplacePath(name));
    snap.step = step;
}

void Particle_cls::PrefetchSnapshots() {
    // No read ahead beyond the memory limit: the steps a frame needs are read
    // whatever the limit, and the idle release makes room again.
    if (!REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.HasRoomForStep()) return;
    SequenceRemap_cls* remap = FindRemapByName();
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    auto format = std::make_unique<ParticleFormatDesc_cls>();
    format->Assign(*mFormat, mInterpolateBy.GetInt() == 1);
    // Without a started read the copy goes with `format` here.
    mSequence->Prefetch(format, remap ? &params : nullptr);
}

// Entries of snaps and steps belong together by index, and null snapshots are skipped. Index 0
// must be the step being shown, because its read is the one that asks for the property info to be
// refreshed.
void Particle_cls::ReadNeededSnapshots(ParticleSnap_cls* const* snaps, const int* steps, int count) {
    // The steps this frame shows keep their room against other objects'
    // shown steps while the object stays in view.
    const int64_t shownAt = ShownTimeKey();
    // Every snapshot is stamped before the first one is read, so that making room for one step
    // does not treat another step of the same frame as data no frame shows.
    for (int i = 0; i < count; ++i)
        if (snaps[i]) snaps[i]->shownAt = shownAt;
    NoteShown();
    bool fit = true, readAny = false;
    for (int i = 0; i < count; ++i) {
        ParticleSnap_cls* snap = snaps[i];
        if (!snap) continue;
        // A read requested earlier may still be running. It has to finish before the path and step
        // of the snapshot are assigned again below.
        if (snap->readRequested && !snap->IsLoaded()) snap->WaitForRead();
        AssignSnapPath(*snap, steps[i]);
        // Each step gets its own copy of the format, because ReadData is handed the owning
        // pointer.
        auto format = std::make_unique<ParticleFormatDesc_cls>();
        format->Assign(*mFormat, mInterpolateBy.GetInt() == 1);
        bool needed = snap->NeedsRead(*format);
        // A shown step that does not fit beside what is held takes the room
        // of data no frame shows now; without enough of that it is not read.
        if (!needed && snap->waitsForRoom && MakeRoomToShow(snap->PendingBytes()))
            needed = snap->NeedsRead(*format);
        // Tested after the second NeedsRead, so a step that found room is not reported. One step
        // still waiting keeps fit false, and the notice is then not withdrawn even if the other
        // steps fit.
        if (snap->waitsForRoom) {
            fit = false;
            TellNoRoom(NoRoom_Step, RecordText::Step(steps[i], snap->path), snap->PendingBytes());
        }
        const bool read = needed && snap->ReadData(format, false);
        readAny = readAny || read;
        if (read && i == 0) AppHooks::PostRequest("PROPERTY_INFO");
    }
    if (fit) RoomFound(NoRoom_Step);
    // A step read once room was found is shown, though the frame's inputs
    // look as they did while it waited.
    if (readAny) mCurrent->mSignature.clear();
    // Read-ahead comes last, so the steps this frame needs have taken their room before the memory
    // limit is tested.
    PrefetchSnapshots();
}

// The caller must have waited for the worker, since this frees the arrays of mNext, which the
// worker fills, and rescans the sequence whose snapshots it reads.
void Particle_cls::ApplyPathChange() {
    const wxString path = mPath.GetValue();
    mSequence->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mSeqOffset.GetInt()));
    mSequence->Rescan(mDataSequence.GetInt() != 0);
    // No steps at all also counts as a sequence. With a count of 0 the range test in PrepareDraw
    // then rejects every step and returns, whereas a single file skips that test.
    if (mSequence->GetStepCount() != 1) mSequence->isSequence = true;
    // Neither frame may show the old files again: the next frame could
    // otherwise be swapped in when its step happens to match.
    mCurrent->FreeArrays();
    mNext->FreeArrays();
    mNext->mFrame = -1;
    // Recorded even when the path led to no usable file, so the same path is not rescanned on
    // every frame.
    mAppliedPath = path;
    if (!mSequence->FileSequence_cls::mPath.empty() && mSequence->FileSequence_cls::mEnabled)
        RecordLastFile(path);
}

// ---------------------------------------------------------------- preparation

void Particle_cls::WaitForPrepareNext() const {
    // StartPrepareNext clears the flag before it launches the worker, so a caller arriving before
    // the thread has begun still waits. There is no time limit: the loop ends when the flag
    // becomes non-zero.
    while (mPrepared.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The worker holds plain pointers to the snapshots, so it must finish before they are released.
// Clearing the applied path makes the next first draw see a non-empty path as changed and load it
// again.
void Particle_cls::ReleaseSnapshots() {
    WaitForPrepareNext();
    mSequence->ReleaseAll();
    mAppliedPath.clear();
}

// Each flag is set if at least one switched-on tweak asks for it, unlike the draw values, which
// come from the first switched-on tweak alone.
void Particle_cls::TweakFlags(bool& storeId64, bool& storeValue) const {
    storeId64 = false;
    storeValue = false;
    for (const auto& a : mAttributes) {
        const auto* tweak = dynamic_cast<const ParticleTweak_cls*>(a.get());
        if (!tweak || !tweak->IsSwitchedOn()) continue;
        storeId64 = storeId64 || tweak->StoresId64();
        storeValue = storeValue || tweak->StoresValues();
    }
}

ViewFrame Particle_cls::SortFrameOf(const wxString& objectName, double t, const ViewFrame& fallback) const {
    SceneObj_cls* object = objectName.empty() || objectName == "None" || !gSceneObjCtrl
                               ? nullptr
                               : REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(objectName);
    // An empty name, "None", a missing scene controller and a name that is not found all end here
    // with the fallback view.
    if (!object) return fallback;
    const Matrix44d_cls m = object->GetWorldMatrix(t);
    ViewFrame v = fallback;
    for (int c = 0; c < 3; ++c) {
        // Row 3 of the world matrix is the position, row 0 the viewing direction, row 2 up and row
        // 1 negated the right. An unrotated object at the origin thus looks along +x with +z up
        // and -y to its right, which keeps right equal to direction cross up.
        v.eye[c] = m.At(3, c);
        v.direction[c] = m.At(0, c);
        v.up[c] = m.At(2, c);
        v.right[c] = -m.At(1, c);
    }
    return v;
}

void Particle_cls::PrepareDraw(int sample, int composite, int mayStartWorker) {
    // Objects whose merge targets lead back here would prepare forever.
    if (mInPrepare) return;
    // The flag is cleared by the destructor because the method has many early returns. One that
    // left it set would block all later preparation of this object.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(mInPrepare);

    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const int d = mUseImageInterp.GetInt() != 0 ? composite : 0;

    // Merge and exclude targets are prepared before this object's own frame. They get 0 for
    // mayStartWorker, so this call starts no worker for them.
    for (const auto& proc : mDataProcs) {
        const ParticleFrameRole role = EnabledParticleRole(*proc);
        if (role != ParticleFrameRole::Merge && role != ParticleFrameRole::Exclude) continue;
        // The role test is what makes the unchecked cast below valid, so it has to stay ahead of
        // it.
        SceneObj_cls* target = proc->GetTargetObject();
        if (target && target->HasRole(SceneObjRole_Particle) && IsSettingOn(*target, "Visible="))
            static_cast<Particle_cls*>(target)->PrepareDraw(sample, d, 0);
    }

    const bool firstDraw = sample == 0 && mDrawn == 0;
    // The worker of the previous frame owns the next frame and its
    // snapshots; a reload, a read or the swap must not race with it.
    if (firstDraw) WaitForPrepareNext();
    if (firstDraw && mPath.GetValue() != mAppliedPath) ApplyPathChange();

    const double t = time.GetCurrentTime(false);
    int prev = 0, current = 0, next = 0, next2 = 0, subFrame = 0;
    double f = GetStepIndices(prev, current, next, next2, subFrame, t);
    // Numbers the sub-frames through the whole sequence: step 3 with 4 sub-frames per step and
    // sub-frame 2 gives 3 * 4 + 2 = 14.
    const int sampleNumber = current * time.GetSubFrameMax() + subFrame;
    const bool wholeStep = f == 0.0;
    // The tiny fraction keeps a whole step on the interpolating path, so its neighbours are
    // fetched and read as well.
    if (wholeStep) f = 1e-7;
    // The second image of an "Image" composite shows the next step; the
    // renderer blends it in by this fraction.
    if (d == 1) REQUIRE_GLOBAL(gTimeCtrl).mCompositeFraction = f;
    int step = current;
    // Here the blending happens between two images, so each one shows an unblended step. At step 4
    // with fraction 0.25, image 0 shows step 4, image 1 shows step 5, and the renderer gets 0.25
    // as the composite fraction.
    if (mUseImageInterp.GetInt() != 0 && InterpolateComposite()) {
        step = d == 1 ? next : current;
        f = 0.0;
    }

    const int n = static_cast<int>(mSequence->GetStepCount());
    if (mSequence->isSequence && (step < 0 || step >= n)) return;

    const bool interpolate = f != 0.0;
    const int interp = static_cast<int>(mInterpType.GetInt());
    // The Bezier types need the step after next as a fourth point, besides previous, current and
    // next.
    const bool fourPoints =
        interpolate && (interp == ParticleInterp_Bezier || interp == ParticleInterp_BezierSmooth);
    ParticleSnap_cls* snapNow = mSequence->GetSnap(step);
    ParticleSnap_cls* snapNext = interpolate ? mSequence->GetSnap(next) : nullptr;
    ParticleSnap_cls* snapPrev = interpolate ? mSequence->GetSnap(prev) : nullptr;
    ParticleSnap_cls* snapNext2 = fourPoints ? mSequence->GetSnap(next2) : nullptr;
    // Without one of the required slots the method leaves before anything is read, and mCurrent
    // keeps what it held.
    if (!snapNow || (interpolate && (!snapNext || !snapPrev)) || (fourPoints && !snapNext2)) return;

    bool storeId64 = false, storeValue = false;
    TweakFlags(storeId64, storeValue);
    storeId64 = storeId64 && snapNow->hasId64;

    if (firstDraw) {
        ParticleSnap_cls* const order[4] = {snapNow, snapNext, snapPrev, snapNext2};
        // Must list the steps in the same order as the snapshots above, with the shown step first.
        const int steps[4] = {step, next, prev, next2};
        ReadNeededSnapshots(order, steps, 4);
        storeId64 = storeId64 && snapNow->hasId64;
    }

    const ViewFrame sortNow = mSortType.GetInt() == ParticleSort_Object
                                  ? SortFrameOf(mSortObject.GetValue(), t, mSortConst[0])
                                  : mSortConst[0];
    // The view for the next sample time is worked out here, on the calling thread, and handed to
    // the worker as a finished value.
    const double s = time.GetNextSampleTime(false);
    const ViewFrame sortNext = mSortType.GetInt() == ParticleSort_Object
                                   ? SortFrameOf(mSortObject.GetValue(), s, mSortConst[1])
                                   : mSortConst[1];

    // Later samples and passes go on with the frame that the first draw prepared.
    if (!firstDraw) return;

    // The worker prepares a whole step with the fraction 0, where this
    // preparation uses its stand-in 1e-7; both show the same particles.
    const float expected = wholeStep && f == 1e-7 ? 0.0f : static_cast<float>(f);
    // The prepared frame is used if both its step and its fraction match. For whole step 12, f is
    // 1e-7 here but the worker stored 0, so expected is 0 and the test succeeds. After a jump in
    // time the step or fraction differs, and mCurrent is prepared below instead.
    if (PlaysForward() && mNext->mFrame == step &&
        (mNext->mFraction == static_cast<float>(f) || mNext->mFraction == expected)) {
        std::swap(mCurrent, mNext);
        // Prepared as it stands: the cache test below then keeps it.
        if (mCurrent->mFraction == 0.0f) f = 0.0;
    }
    // Taken after the swap, which may have set f to 0. The neighbours are then passed as null, as
    // they were for the worker.
    const bool blend = f != 0.0;

    // The copy of a linked object is null without a link: the preparation
    // then reads the object's own copy for both.
    auto own = std::make_unique<ObjectStateCopy_cls>();
    TakeSnapshot(*own, t);
    std::unique_ptr<ObjectStateCopy_cls> linked;
    if (Particle_cls* link = FindParticleObject(mLink.GetValue())) {
        linked = std::make_unique<ObjectStateCopy_cls>();
        link->TakeSnapshot(*linked, t);
    }
    mCurrent->mbForceOnTimeChange = true;
    mCurrent->mOwnerName = GetName();
    ParticlePrepareInput in;
    in.now = snapNow;
    in.next = blend ? snapNext : nullptr;
    in.prev = blend ? snapPrev : nullptr;
    in.next2 = blend ? snapNext2 : nullptr;
    in.step = step;
    in.subStep = subFrame;
    in.globalFrame = sampleNumber;
    in.fraction = f;
    // Ownership goes to the preparation along with the raw pointers, so own and linked are empty
    // from here on.
    in.modifierState = own.release();
    in.materialState = linked.release();
    in.time = t;
    in.view = sortNow;
    in.keepId64 = storeId64;
    in.keepValues = storeValue;
    mCurrent->PrepareData(in);
    // A frame that does not fit takes the room of data no frame shows, when
    // that is enough.
    if (mCurrent->RefusedBytes() > 0 && MakeRoomToShow(mCurrent->RefusedBytes())) {
        // The first PrepareData call was given the earlier copies, so the second attempt needs new
        // ones.
        in.modifierState = new ObjectStateCopy_cls;
        TakeSnapshot(*in.modifierState, t);
        in.materialState = nullptr;
        if (Particle_cls* link = FindParticleObject(mLink.GetValue())) {
            in.materialState = new ObjectStateCopy_cls;
            link->TakeSnapshot(*in.materialState, t);
        }
        // The inputs are the same as in the refused attempt. Without clearing the signature the
        // frame could be taken as already prepared.
        mCurrent->mSignature.clear();
        mCurrent->PrepareData(in);
    }
    if (mCurrent->RefusedBytes() > 0)
        TellNoRoom(NoRoom_Frame, "its particle frame", mCurrent->RefusedBytes());
    else
        RoomFound(NoRoom_Frame);

    // Has to follow the swap and the preparation, because the texture and its version counters
    // belong to the frame object that is now current.
    UploadColorTable();

    // The worker starts last, when mCurrent is complete and mNext is free to be overwritten. It
    // works on object states copied here for time s, so later edits to the settings do not reach
    // it.
    if (mayStartWorker == 1 && mBackgroundPrep && PlaysForward()) {
        auto ownNext = std::make_unique<ObjectStateCopy_cls>();
        TakeSnapshot(*ownNext, s);
        std::unique_ptr<ObjectStateCopy_cls> linkedNext;
        if (Particle_cls* link = FindParticleObject(mLink.GetValue())) {
            linkedNext = std::make_unique<ObjectStateCopy_cls>();
            link->TakeSnapshot(*linkedNext, s);
        }
        StartPrepareNext(d, s, std::move(ownNext), std::move(linkedNext), sortNext, storeValue);
    }
}

// Returns false if no worker was started. The state copies are then destroyed with their pointers,
// and the next first draw prepares its frame itself.
bool Particle_cls::StartPrepareNext(int composite, double t, std::unique_ptr<ObjectStateCopy_cls> own,
                                    std::unique_ptr<ObjectStateCopy_cls> linked, const ViewFrame& sortView,
                                    bool storeValue) {
    WaitForPrepareNext();
    int prev = 0, current = 0, next = 0, next2 = 0, subFrame = 0;
    // A whole step keeps the fraction 0 here, so no neighbours are fetched and the current
    // snapshot alone has to be loaded.
    double x = GetStepIndices(prev, current, next, next2, subFrame, t);
    const int sampleNumber = current * REQUIRE_GLOBAL(gTimeCtrl).GetSubFrameMax() + subFrame;
    int step = current;
    if (InterpolateComposite()) {
        step = composite == 1 ? next : current;
        x = 0.0;
    }
    const int n = static_cast<int>(mSequence->GetStepCount());
    if (mSequence->isSequence && (step < 0 || step >= n)) return false;
    const bool interpolate = x != 0.0;
    const int interp = static_cast<int>(mInterpType.GetInt());
    ParticleSnap_cls* snapNow = mSequence->GetSnap(step);
    ParticleSnap_cls* snapNext = interpolate ? mSequence->GetSnap(next) : nullptr;
    ParticleSnap_cls* snapPrev = interpolate ? mSequence->GetSnap(prev) : nullptr;
    ParticleSnap_cls* snapNext2 =
        interpolate && (interp == ParticleInterp_Bezier || interp == ParticleInterp_BezierSmooth)
            ? mSequence->GetSnap(next2)
            : nullptr;
    // Snapshots that are not ready are not waited for, as that would hold up the drawing.
    if (!FullyLoaded(snapNow)) return false;
    if (interpolate && (!FullyLoaded(snapNext) || !FullyLoaded(snapPrev))) return false;
    if (interpolate && (interp == ParticleInterp_Bezier || interp == ParticleInterp_BezierSmooth) &&
        !FullyLoaded(snapNext2))
        return false;

    mNext->mbForceOnTimeChange = true;
    mNext->mOwnerName = GetName();
    // Cleared after the last early return and before the launch. Any earlier, a return without a
    // worker would leave WaitForPrepareNext waiting for good; any later, a caller could pass it
    // while the worker runs.
    mPrepared.store(0, std::memory_order_release);
    auto* worker = new ThreadParticlePrepareNext_cls(&mPrepared);
    // The frame and snapshots are borrowed, so this object must keep them alive until the flag is
    // set again. All fields have to be filled before Launch, when the thread may begin to read
    // them.
    worker->frame = mNext.get();
    worker->now = snapNow;
    worker->next = snapNext;
    worker->prev = snapPrev;
    worker->next2 = snapNext2;
    worker->step = step;
    worker->subFrame = subFrame;
    worker->sampleNumber = sampleNumber;
    // Narrowed to float just as PrepareDraw narrows its own fraction, so the exact comparison
    // before the swap can succeed.
    worker->fraction = static_cast<float>(x);
    worker->time = t;
    worker->own = std::move(own);
    worker->linked = std::move(linked);
    worker->sortView = sortView;
    worker->storeValue = storeValue;
    worker->Launch();
    return true;
}

// Brings the texture up to date when the table's version has moved on. Without a current GL
// context nothing is marked as done, so a later call with a context still uploads.
void Particle_cls::UploadColorTable() {
    ParticleForRender_cls& frame = *mCurrent;
    if (!Platform::HasCurrentGLContext()) return;
    if (frame.ColorTextureReleaseWanted()) {
        if (frame.mColorTexture != 0) {
            GLuint id = frame.mColorTexture;
            glDeleteTextures(1, &id);
            frame.mColorTexture = 0;
        }
        frame.ColorTextureReleased();
        // One less than the current version can't equal it, so the test below goes on to upload:
        // version 7 is recorded as 6.
        frame.mColorTableUploaded = frame.mColorTableVersion - 1;
    }
    if (frame.mColorTableUploaded == frame.mColorTableVersion) return;
    // Each material takes four rows. Three materials give 12 rows and need 12 * 255 * 4 = 12240
    // elements; a shorter table is not uploaded and stays marked as outdated.
    const int rows = 4 * frame.mColorTableMaterials;
    if (rows <= 0 || frame.mpColorTableHalf.size() < static_cast<size_t>(rows) * kTableTexels * 4) return;
    if (frame.mColorTexture == 0) {
        GLuint id = 0;
        glGenTextures(1, &id);
        frame.mColorTexture = id;
    }
    glBindTexture(GL_TEXTURE_2D, frame.mColorTexture);
    // Clamping keeps lookups at one end of the table from mixing in texels of the opposite end.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The whole image is specified anew each time, so the same texture name can take a different
    // number of rows when the material count changes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kTableTexels, rows, 0, GL_RGBA, GL_HALF_FLOAT,
                 frame.mpColorTableHalf.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    frame.mColorTableUploaded = frame.mColorTableVersion;
}
