// The volume box's step selection, per-frame record, background preparation
// of the next frame, read-ahead and 3-D textures.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clsglextention.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsthreadvolumepreparenext.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

std::atomic<int64_t> gTextureUploads{0};

bool PlaysForward() {
    return REQUIRE_GLOBAL(gTimeCtrl).mPlayDirection > 0;
}

bool InterpolateComposite() {
    return REQUIRE_GLOBAL(gTimeCtrl).mInterpolateComposite.GetInt() != 0;
}

bool Loaded(const VolumeSnap_cls* s) {
    return s && s->IsLoaded();
}

// The enabled "Volume Downsize" entries of the object, attributes and data
// processors, as its prepared frame applies them.
VolumeDownsizing DownsizingOf(const SceneObj_cls& object) {
    VolumeDownsizing downsizing;
    const auto add = [&](const Attribute_cls& a) {
        if (EnabledVolumeRole(a) == VolumeRole::Downsize) downsizing.Add(a);
    };
    for (int i = 0; i < object.GetAttributeCount(); ++i)
        add(*object.GetAttributeAt(i));
    for (int i = 0; i < object.GetDataProcCount(); ++i)
        add(*object.GetDataProcAt(i));
    return downsizing;
}

// GL's largest 3-D texture side; 0 without a current context.
int32_t Max3DTextureSize() {
    if (!Platform::HasCurrentGLContext()) return 0;
    GLint side = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &side);
    return side;
}

wxString StepWhat(const VolumeSnap_cls& snap, int step) {
    return RecordText::Step(
        step, snap.path,
        wxString::Format("%d x %d x %d voxels, %d-bit", snap.nx, snap.ny, snap.nz, snap.is16 ? 16 : 8));
}

// A step's read would make its buffer: it holds none yet.
int64_t BytesToRead(const VolumeSnap_cls* snap) {
    return snap && snap->ChargedBytes() == 0 ? snap->StepBytes() : 0;
}

bool SameFraction(float stored, double fraction) {
    return stored > fraction - 1e-5 && stored < fraction + 1e-5;
}

GLint UnpackAlignment(int32_t nx) {
    if (nx % 8 == 0) return 8;
    if (nx % 4 == 0) return 4;
    if (nx % 2 == 1) return 1;
    return 2;
}

} // namespace

int64_t VolumeBox_cls::TextureUploadCount() {
    return gTextureUploads.load();
}

void VolumeBox_cls::WaitForPrepareNext() const {
    while (mPrepared.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

VolumeShowBudget VolumeBox_cls::ShowBudget() const {
    VolumeShowBudget budget;
    budget.downsizing = DownsizingOf(*this);
    // Voxels an isosurface builds from, or an export writes, are read
    // whatever showing them would take.
    if (mVoxelsWanted || mRunning) return budget;
    budget.maxTextureBytes = MemoryAccount::TextureLimitBytes();
    // The texture; a frame downsized or masked is a copy of its own, and a
    // mask a byte a voxel, as the prepared frame makes them.
    bool masking = false;
    for (int i = 0; i < GetAttributeCount(); ++i)
        masking |= VolumeRoleOf(*GetAttributeAt(i)) == VolumeRole::Boolean;
    for (int i = 0; i < GetDataProcCount(); ++i)
        masking |= VolumeRoleOf(*GetDataProcAt(i)) == VolumeRole::Boolean;
    budget.depthArrays = budget.downsizing.Shrinks() || masking ? 2 : 1;
    budget.bytesPerVoxel = masking ? 1 : 0;
    // "Original" without nested volumes colours the voxels into a texture
    // of four bytes a voxel, from a copy as large.
    if (mShader.GetInt() == Shader_Original && GetNestedVolumes().empty()) budget.bytesPerVoxel += 8;
    budget.frameHeld = mCurrent->HeldBytes() + mClassifiedCharge.Bytes();
    return budget;
}

bool VolumeBox_cls::ReadSnaps(VolumeSnap_cls& first, int firstStep, VolumeSnap_cls* second, int secondStep,
                              const VolumeShowBudget& budget) {
    const bool zStack = mZStack.GetInt() != 0;
    for (VolumeSnap_cls* snap : {&first, second}) {
        if (!snap) continue;
        // A prefetch of this step may still run; its read comes first.
        if (snap->readRequested && !snap->IsLoaded()) snap->WaitForRead();
        SetSnapPath(*snap, snap == &first ? firstStep : secondStep, zStack);
        snap->SetPath(*mFormat->MakeCopy(), zStack);
    }
    const auto refused = [&budget](const VolumeSnap_cls* s) {
        return s && (s->OverLimitBytes() > 0 || s->OverTextureBudget(budget));
    };
    // Steps that could not be shown are not read: what showing them takes
    // (their texture, and what the frame adds) must fit beside what is held,
    // after data no frame shows gave their room, or the data already shown
    // keep theirs. Steps refused when described are told by their reads.
    const int64_t reads = BytesToRead(&first) + BytesToRead(second);
    if (reads > 0 && budget.depthArrays > 0 && !refused(&first) && !refused(second)) {
        VolumeShowBudget frame = budget;
        // Two steps blend into a frame of its own.
        if (second) frame.depthArrays = std::max(frame.depthArrays, 2);
        const int64_t beside = first.FrameBytes(frame);
        const int64_t whole = first.StepBytes() + (second ? second->StepBytes() : 0) + beside;
        // The frame shown now makes way for the new one.
        const int64_t need = reads + std::max<int64_t>(beside - frame.frameHeld, 0);
        const bool fits =
            whole <= MemoryAccount::LimitBytes() && (MemoryAccount::Fits(need) || MakeRoomToShow(need));
        // Voxels that do not fit by themselves are told by their reads.
        if (!fits && RoomToShow(reads)) {
            TellNoRoom(NoRoom_Step, StepWhat(first, firstStep) + " with its 3-D texture",
                       whole > MemoryAccount::LimitBytes() ? whole : need);
            return false;
        }
    }
    bool read = false, fit = true;
    for (VolumeSnap_cls* snap : {&first, second}) {
        if (!snap) continue;
        const int step = snap == &first ? firstStep : secondStep;
        std::unique_ptr<ConfListContainer_cls> format = mFormat->MakeCopy();
        bool now = snap->ReadData(format, 0, budget);
        // A shown step that does not fit beside what is held takes the room
        // of data no frame shows now; without enough of that it is not read.
        if (!now && snap->waitsForRoom && MakeRoomToShow(snap->StepBytes()))
            now = snap->ReadData(format, 0, budget);
        // Whatever the reason, a refused step holds nothing and shows nothing.
        if (snap->OverLimitBytes() > 0)
            TellNoRoom(NoRoom_Step, StepWhat(*snap, step), snap->OverLimitBytes());
        else if (snap->waitsForRoom)
            TellNoRoom(NoRoom_Step, StepWhat(*snap, step), snap->StepBytes());
        else if (snap->OverTextureBudget(budget))
            TellTextureLimit(StepWhat(*snap, step), budget.downsizing.Axis(0, snap->nx),
                             budget.downsizing.Axis(1, snap->ny), budget.downsizing.Axis(2, snap->nz),
                             snap->is16 != 0, true);
        if (now && snap == &first) AppHooks::PostRequest("PROPERTY_INFO");
        read = read || now;
        fit = fit && !snap->waitsForRoom && snap->OverLimitBytes() == 0;
    }
    if (fit) RoomFound(NoRoom_Step);
    return read;
}

void VolumeBox_cls::TellTextureLimit(const wxString& what, int32_t x, int32_t y, int32_t z, bool is16,
                                     bool notRead) {
    const int64_t limit = MemoryAccount::TextureLimitBytes();
    const int64_t bytes = int64_t(x) * y * z * (is16 ? 2 : 1);
    const wxString key = wxString::Format("%d %d %d %d %lld %d", x, y, z, is16 ? 16 : 8,
                                          static_cast<long long>(limit), notRead);
    if (key == mTextureLimitTold) return;
    mTextureLimitTold = key;
    wxLogWarning(
        "\"%s\": %s needs a 3-D texture of %lld MB (%d x %d x %d voxels, %d-bit), more than the texture "
        "limit of %lld MB (preference \"MemoryLimitTexMB=\"); it is %s: raise \"Texture Limit(MB)\" on "
        "the Performance page of the Preference window, or %s",
        GetName(), what, static_cast<long long>(MemoryAccount::NeededMB(bytes)), x, y, z, is16 ? 16 : 8,
        static_cast<long long>(MemoryAccount::HeldMB(limit)),
        notRead ? "not read and not shown" : "not shown",
        DownsizingOf(*this).entries > 0
            ? "raise the divisors of its \"Volume Downsize\" processor"
            : "add a \"Volume Downsize\" processor (\"Add Processor\" on the data-processor page)");
}

void VolumeBox_cls::PrefetchSnapshots() {
    // No read ahead beyond the memory limit: read-ahead takes only the room
    // that is left, and steps that do not fit wait.
    ParentObj_cls& root = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    if (!root.HasRoomForStep()) return;
    const int64_t roomBytes = root.DataRoomBytes();
    SequenceRemap_cls* remap = FindRemapByName();
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    std::unique_ptr<ConfListContainer_cls> format = mFormat->MakeCopy();
    // Without a started read the copy goes with `format` here.
    mSequence->Prefetch(format, remap ? &params : nullptr, mZStack.GetInt() != 0, roomBytes, ShowBudget());
}

void VolumeBox_cls::LogPrepareCycleOnce() const {
    LogCycleOnce();
    // Every volume on the way back here is in its preparation as well, and
    // each one's own draw slot walks the same cycle: it is told once.
    std::vector<const VolumeBox_cls*> seen{this};
    for (size_t i = 0; i < seen.size(); ++i)
        for (const VolumeBox_cls* inner : seen[i]->GetNestedVolumes())
            if (inner->mInPrepare && std::find(seen.begin(), seen.end(), inner) == seen.end()) {
                inner->mCycleLogged = true;
                seen.push_back(inner);
            }
}

void VolumeBox_cls::PrepareDraw(int sample, int composite, bool background) {
    // Volumes whose nesting leads back here would prepare forever.
    if (mInPrepare) {
        LogPrepareCycleOnce();
        return;
    }
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(mInPrepare);

    const bool interp = mUseImageInterp.GetInt() != 0;
    for (VolumeBox_cls* inner : GetNestedVolumes())
        inner->PrepareDraw(sample, interp ? composite : 0, false);

    // The worker of the previous frame owns the next record and its steps; a
    // reload, a read or the swap must not race with it.
    WaitForPrepareNext();
    const bool firstDraw = sample == 0 && mDrawn == 0;
    if (firstDraw && (mAppliedPath != mPath.GetValue() || mAppliedZStack != (mZStack.GetInt() != 0)))
        ReloadSequence();

    const VolumeShowBudget budget = ShowBudget();
    const int n =
        mSequence->GetDualStepCount() != -1 ? mSequence->GetDualStepCount() : mSequence->GetStepCount();
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const SequenceTime at = StepAtTime(t, n);
    double r = at.fraction;
    int c = FitStep(at.step, n, at.wrap);
    const int x = FitStep(at.step + 1, n, at.wrap);
    if (composite == 1 && interp) time.mCompositeFraction = r;
    if (interp && InterpolateComposite()) {
        if (composite == 1) c = x;
        r = 0.0;
    }

    VolumeSnap_cls* current = nullptr;
    VolumeSnap_cls* next = nullptr;
    if (!mSequence->isSequence || (c >= 0 && c < n)) {
        current = mSequence->GetSnap(c);
        if (!current) return;
        if (mSequence->isSequence && r != 0.0) {
            next = mSequence->GetSnap(x);
            if (!next) return;
        }
    } else {
        return;
    }
    // The steps this frame shows keep their room against other objects'
    // shown steps while the object stays in view.
    const int64_t shownAt = ShownTimeKey();
    current->shownAt = shownAt;
    if (next) next->shownAt = shownAt;
    NoteShown();
    // A step read now (also one that waited for room) is shown though step
    // and fraction are those of the record.
    if (ReadSnaps(*current, c, next, x, budget)) mStepsRead = true;
    PrefetchSnapshots();

    if (!firstDraw) return;
    if (PlaysForward() && mNext->GetStepIndex() == c && SameFraction(mNext->GetFraction(), r)) {
        std::swap(mCurrent, mNext);
        // The texture of the frame shown before is not drawn again before
        // the worker rebuilds that record: its memory goes now.
        DropTexture(*mNext);
    }
    auto state = std::make_unique<ObjectStateCopy_cls>();
    TakeSnapshot(*state, t);
    const wxString signature = VolumeForRender_cls::MakeDataProcSignature(*state, t);
    const bool force = signature != mCurrent->GetDataProcSignature();
    if (force) {
        wxLogMessage("%s\n", signature);
        wxLogMessage("%s\n", mCurrent->GetDataProcSignature());
    }
    if (force || mStepsRead || mCurrent->GetStepIndex() != c || !SameFraction(mCurrent->GetFraction(), r)) {
        if (!mSequence->isSequence || r == 0.0) {
            next = nullptr;
            r = 0.0;
        }
        mCurrent->Prepare(current, next, c, r, std::move(state), force || mStepsRead, t);
        mStepsRead = false;
        // A frame of its own that does not fit takes the room of data no
        // frame shows, when that is enough.
        const int64_t refused = mCurrent->RefusedBytes();
        if (refused > 0 && MakeRoomToShow(refused)) {
            state = std::make_unique<ObjectStateCopy_cls>();
            TakeSnapshot(*state, t);
            mCurrent->Prepare(current, next, c, r, std::move(state), true, t);
        }
        if (mCurrent->RefusedBytes() > 0)
            TellNoRoom(NoRoom_Frame, "its prepared frame", mCurrent->RefusedBytes());
        else
            RoomFound(NoRoom_Frame);
    }
    ChargeTexture();
    if (background && mBackgroundPrep && PlaysForward()) StartPrepareNext();
}

void VolumeBox_cls::ChargeTexture() {
    // An export draws no texture, its voxels are what it writes; a hidden
    // box draws none of its own (a cross section that shows it charges the
    // texture when it binds it).
    if (mRunning || !IsSettingOn(*this, "Visible=")) return;
    VolumeForRender_cls& record = *mCurrent;
    const int64_t bytes = record.HasVoxels() ? record.VoxelCount() * (record.data16 ? 2 : 1) : 0;
    if (record.textureCharge.Bytes() == bytes) return;
    DropTexture(record);
    // A texture GL or "Texture Limit(MB)" refuses is not made: the draw
    // tells why.
    const int32_t side = Max3DTextureSize();
    if (bytes > MemoryAccount::TextureLimitBytes() ||
        (side > 0 && (record.nx > side || record.ny > side || record.nz > side)))
        return;
    // The driver keeps the texture beside the voxels: it is charged with the
    // frame, so what a frame takes is held from its preparation on.
    if (record.textureCharge.Add(bytes) || (MakeRoomToShow(bytes) && record.textureCharge.Add(bytes))) {
        RoomFound(NoRoom_Texture);
        return;
    }
    TellNoRoom(NoRoom_Texture, "its 3-D texture", bytes);
    GiveBackVoxels();
}

void VolumeBox_cls::GiveBackVoxels() {
    // Voxels an isosurface builds from, or an export writes, are kept.
    if (mVoxelsWanted || mRunning) return;
    WaitForPrepareNext();
    for (VolumeForRender_cls* record : {mCurrent.get(), mNext.get()}) {
        DropTexture(*record);
        record->FreeArrays();
    }
    DeleteClassified();
    // The steps of this frame: a frame that shows them next reads them again
    // once showing them fits.
    const int64_t shownAt = ShownTimeKey();
    for (SnapPtr& snap : mSequence->snaps)
        if (snap && snap->shownAt == shownAt) static_cast<VolumeSnap_cls&>(*snap).FreeData();
}

void VolumeBox_cls::StartPrepareNext() {
    WaitForPrepareNext();
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double s = time.GetNextSampleTime(false);
    const bool zStack = mZStack.GetInt() != 0;
    const int n = zStack ? mSequence->GetDualStepCount() : mSequence->GetStepCount();
    int frame = 0, subFrame = 0;
    double r = time.SplitTime(s, frame, subFrame);
    bool wrap = false;
    if (SequenceRemap_cls* remap = FindEnabledRemap()) {
        frame = remap->RemapIndex(s, frame, -1);
        r = remap->RemapFraction(s, r);
        if (frame < 0 || frame >= n) return;
        wrap = remap->IsRepeat();
    }
    const int c = FitStep(frame, n, wrap);
    const int x = FitStep(frame + 1, n, wrap);
    if (mUseImageInterp.GetInt() != 0 && InterpolateComposite()) r = 0.0;
    // The worker never waits for a file: only loaded steps are handed over.
    VolumeSnap_cls* current = mSequence->GetSnap(c);
    if (!Loaded(current) || !current->HasVoxels()) return;
    VolumeSnap_cls* next = nullptr;
    if (mSequence->isSequence && r != 0.0) {
        next = mSequence->GetSnap(x);
        if (!Loaded(next)) return;
    }
    if (mNext->GetStepIndex() == c && SameFraction(mNext->GetFraction(), r)) return;
    if (!current->Pin()) return;
    if (next && !next->Pin()) {
        current->Unpin();
        return;
    }
    auto state = std::make_unique<ObjectStateCopy_cls>();
    TakeSnapshot(*state, s);
    mPrepared.store(0, std::memory_order_release);
    auto* worker = new ThreadVolumePrepareNext_cls(&mPrepared);
    worker->record = mNext.get();
    worker->first = current;
    worker->second = next;
    worker->step = c;
    worker->fraction = static_cast<float>(r);
    worker->time = s;
    worker->state = std::move(state);
    worker->Launch();
}

// ---------------------------------------------------------------- textures

bool VolumeBox_cls::UploadVolumeTexture(int level, std::vector<const VolumeBox_cls*>& seen) {
    if (level > kMaxTextureLevel) return false;
    // GL refuses a grid over its limit; a nested one ends the levels here.
    if (OverTextureLimit()) return false;
    seen.push_back(this);
    VolumeForRender_cls& record = *mCurrent;
    // Only a record that changed since its last upload goes to GL again.
    if (!record.textureUploaded || record.textureName == 0) {
        // The driver keeps the texture beside the voxels: it is charged like
        // them (with the frame), and one that does not fit is not made (nor
        // is an old picture kept in its place).
        const int64_t bytes = record.HasVoxels() ? record.VoxelCount() * (record.data16 ? 2 : 1) : 0;
        // Voxels read for more than the texture (an isosurface) may give
        // one larger than "Texture Limit(MB)": it is not made either.
        if (bytes > MemoryAccount::TextureLimitBytes()) {
            DropTexture(record);
            TellTextureLimit(wxString::Format("the frame of %s", RecordText::Path(record.GetFirstPath())),
                             record.nx, record.ny, record.nz, record.data16 != nullptr, false);
            return false;
        }
        if (bytes > 0) mTextureLimitTold.clear();
        if (record.textureCharge.Bytes() != bytes) {
            DropTexture(record);
            if (!record.textureCharge.Add(bytes) &&
                !(MakeRoomToShow(bytes) && record.textureCharge.Add(bytes))) {
                TellNoRoom(NoRoom_Texture, "its 3-D texture", bytes);
                // Nothing of a step that cannot be shown is kept.
                if (&record == mCurrent.get()) GiveBackVoxels();
                return false;
            }
        }
        RoomFound(NoRoom_Texture);
        if (record.textureName == 0) {
            GLuint id = 0;
            glGenTextures(1, &id);
            record.textureName = id;
        }
        glBindTexture(GL_TEXTURE_3D, record.textureName);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (record.HasVoxels()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, UnpackAlignment(record.nx));
            if (record.data16)
                glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE16, record.nx, record.ny, record.nz, 0,
                             GL_LUMINANCE, GL_UNSIGNED_SHORT, record.data16.get());
            else
                glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE, record.nx, record.ny, record.nz, 0, GL_LUMINANCE,
                             GL_UNSIGNED_BYTE, record.data8.get());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gTextureUploads.fetch_add(1);
        }
        record.textureUploaded = 1;
    }
    const std::vector<VolumeBox_cls*> nested = GetNestedVolumes();
    if (nested.empty()) return true;
    if (std::find(seen.begin(), seen.end(), nested.front()) != seen.end()) {
        nested.front()->LogCycleOnce();
        return true;
    }
    nested.front()->UploadVolumeTexture(level + 1, seen);
    return true;
}

int VolumeBox_cls::BindVolumeTextureUnit(int level, Material_cls& material,
                                         std::vector<const VolumeBox_cls*>& seen) {
    if (level > kMaxTextureLevel || OverTextureLimit()) return level - 1;
    seen.push_back(this);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + level));
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, mCurrent->textureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLint filter = material.mTexture.mTexFilter.GetInt() == 1 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
    const long long wrapType = material.mTexture.mTexWrap.GetInt();
    const GLint wrapModes[3] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP};
    if (wrapType >= 0 && wrapType <= 2)
        for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, axis, wrapModes[wrapType]);
    const std::vector<VolumeBox_cls*> nested = GetNestedVolumes();
    if (nested.empty() || std::find(seen.begin(), seen.end(), nested.front()) != seen.end()) return level;
    return nested.front()->BindVolumeTextureUnit(level + 1, material, seen);
}

void VolumeBox_cls::BindColourCurve() {
    glActiveTexture(GL_TEXTURE0);
    if (ColorCurve_cls* curve = GetColorCurve(0)) {
        curve->UpdateTexture(mRepeatCC.GetInt() != 0, 1.0f, true);
        glBindTexture(GL_TEXTURE_1D, curve->GetTextureId());
    } else {
        // The material page can delete the last curve: a grey ramp, from
        // transparent to opaque, stands in.
        if (mDefaultRamp == 0) {
            GLuint id = 0;
            glGenTextures(1, &id);
            mDefaultRamp = id;
            std::vector<unsigned char> ramp(256 * 4);
            for (size_t i = 0; i < 256; ++i)
                std::fill(ramp.begin() + static_cast<std::ptrdiff_t>(4 * i),
                          ramp.begin() + static_cast<std::ptrdiff_t>(4 * i + 4),
                          static_cast<unsigned char>(i));
            glBindTexture(GL_TEXTURE_1D, id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data());
        }
        glBindTexture(GL_TEXTURE_1D, mDefaultRamp);
    }
    glEnable(GL_TEXTURE_1D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
}

bool VolumeBox_cls::OverTextureLimit() {
    const int32_t maxSize = Max3DTextureSize();
    const VolumeForRender_cls& record = *mCurrent;
    const bool over = maxSize > 0 && (record.nx > maxSize || record.ny > maxSize || record.nz > maxSize);
    if (!over) return false;
    // Told once for each size the grid reaches, so that a downsizing that is
    // not enough is told with the size it gave.
    const int32_t size[3] = {record.nx, record.ny, record.nz};
    if (std::equal(size, size + 3, mTooLargeTold)) return true;
    std::copy(size, size + 3, mTooLargeTold);
    if (DownsizingOf(*this).entries > 0)
        wxLogWarning("Volume \"%s\": downsized to %d x %d x %d voxels, it still exceeds the 3-D texture "
                     "limit of %d; raise the divisors of its \"Volume Downsize\" processor to draw it.",
                     GetName(), record.nx, record.ny, record.nz, maxSize);
    else
        wxLogWarning(
            "Volume \"%s\": %d x %d x %d voxels exceed the 3-D texture limit of %d; add a "
            "\"Volume Downsize\" processor (\"Add Processor\" on the data-processor page) to draw it.",
            GetName(), record.nx, record.ny, record.nz, maxSize);
    return true;
}

bool VolumeBox_cls::BindVolumeTextures(Material_cls& material, float sizes[3], float rims[3]) {
    // A grid over the 3-D texture limit fails only at GL's error check
    // otherwise; it is told and the guide is all that is drawn.
    if (OverTextureLimit()) return false;
    std::vector<const VolumeBox_cls*> seen;
    // A texture without room: the guide is all that is drawn.
    if (!UploadVolumeTexture(1, seen)) return false;
    glEnable(GL_TEXTURE_3D);
    seen.clear();
    const int deepest = BindVolumeTextureUnit(1, material, seen);
    // The collected sizes follow the first links depth first, as the units
    // do; a size past the deepest bound level would sample whatever that
    // unit holds from elsewhere, so those levels stay unused (size 0).
    std::vector<float> s, r;
    CollectNestParams(s, r);
    const size_t levels = std::min<size_t>({3, s.size(), static_cast<size_t>(std::max(0, deepest - 1))});
    for (size_t i = 0; i < levels; ++i) {
        sizes[i] = s[i];
        rims[i] = r[i];
    }
    BindColourCurve();
    return true;
}
