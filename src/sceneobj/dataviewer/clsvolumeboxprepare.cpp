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
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clsglextention.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "param/clstimectrl.h"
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

// What one volume texture may take ("Texture Limit(MB)").
int64_t TextureLimitBytes() {
    return AppHooks::PreferenceInt("MemoryLimitTexMB=", 512) << 20;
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

bool VolumeBox_cls::ReadSnap(VolumeSnap_cls& snap, int step, bool refresh) {
    const bool zStack = mZStack.GetInt() != 0;
    // A prefetch of this step may still run; its read comes first.
    if (snap.readRequested && !snap.IsLoaded()) snap.WaitForRead();
    SetSnapPath(snap, step, zStack);
    std::unique_ptr<ConfListContainer_cls> format = mFormat->MakeCopy();
    snap.SetPath(*format, zStack);
    bool read = snap.ReadData(format, 0);
    // A shown step that does not fit beside what is held takes the room of
    // data no frame shows now; without enough of that it is not read.
    if (!read && snap.waitsForRoom && MakeRoomToShow(snap.StepBytes())) read = snap.ReadData(format, 0);
    TellIfNotShown(snap, step);
    if (read && refresh) AppHooks::PostRequest("PROPERTY_INFO");
    return read;
}

void VolumeBox_cls::TellIfNotShown(const VolumeSnap_cls& snap, int step) {
    // Whatever the reason, a refused step holds nothing and shows nothing.
    const auto what = [&] {
        return wxString::Format("step %d (%s, %d x %d x %d voxels, %d-bit)", step,
                                RecordText::Path(snap.path), snap.nx, snap.ny, snap.nz, snap.is16 ? 16 : 8);
    };
    if (snap.OverLimitBytes() > 0) {
        TellNoRoom(NoRoom_Step, what(), snap.OverLimitBytes());
    } else if (snap.waitsForRoom) {
        TellNoRoom(NoRoom_Step, what(), snap.StepBytes());
    } else if (snap.OverTextureBudget()) {
        const int64_t* d = mSequence->textureBudget.divisor;
        const auto axis = [](int32_t n, int64_t divisor) {
            return static_cast<int32_t>(std::max<int64_t>(n / std::max<int64_t>(divisor, 1), 1));
        };
        TellTextureLimit(what(), axis(snap.nx, d[0]), axis(snap.ny, d[1]), axis(snap.nz, d[2]),
                         snap.is16 != 0, true);
    }
}

void VolumeBox_cls::TellTextureLimit(const wxString& what, int32_t x, int32_t y, int32_t z, bool is16,
                                     bool notRead) {
    const int64_t limit = TextureLimitBytes();
    const int64_t bytes = int64_t(x) * y * z * (is16 ? 2 : 1);
    const wxString key = wxString::Format("%d %d %d %d %lld %d", x, y, z, is16 ? 16 : 8,
                                          static_cast<long long>(limit), notRead);
    if (key == mTextureLimitTold) return;
    mTextureLimitTold = key;
    int64_t divisor[3];
    bool downsized = false;
    DownsizeDivisors(divisor, downsized);
    wxLogWarning(
        "\"%s\": %s needs a 3-D texture of %lld MB (%d x %d x %d voxels, %d-bit), more than the texture "
        "limit of %lld MB (preference \"MemoryLimitTexMB=\"); it is %s: raise \"Texture Limit(MB)\" on "
        "the Performance page of the Preference window, or %s",
        GetName(), what, static_cast<long long>((bytes + 1048575) / 1048576), x, y, z, is16 ? 16 : 8,
        static_cast<long long>(limit / 1048576), notRead ? "not read and not shown" : "not shown",
        downsized ? "raise the divisors of its \"Volume Downsize\" processor"
                  : "add a \"Volume Downsize\" processor (\"Add Processor\" on the data-processor page)");
}

void VolumeBox_cls::DownsizeDivisors(int64_t divisor[3], bool& downsized) const {
    divisor[0] = divisor[1] = divisor[2] = 1;
    downsized = false;
    const char* const keys[3] = {"DownsizeX=", "DownsizeY=", "DownsizeZ="};
    const auto add = [&](const Attribute_cls& a) {
        if (EnabledVolumeRole(a) != VolumeRole::Downsize) return;
        downsized = true;
        for (int k = 0; k < 3; ++k) {
            const ConfItem* item = a.FindItem(keys[k]);
            // A factor below 1 is taken as 1, as the frame takes it; past
            // any axis every product gives one voxel.
            const int64_t d = item ? std::clamp<long long>(item->GetInt(), 1, INT32_MAX) : 1;
            divisor[k] = std::min<int64_t>(divisor[k] * d, INT32_MAX);
        }
    };
    for (int i = 0; i < GetAttributeCount(); ++i)
        add(*GetAttributeAt(i));
    for (int i = 0; i < GetDataProcCount(); ++i)
        add(*GetDataProcAt(i));
}

void VolumeBox_cls::SetTextureBudget() {
    VolumeSequence_cls::TextureBudget& budget = mSequence->textureBudget;
    bool downsized = false;
    DownsizeDivisors(budget.divisor, downsized);
    // Voxels an isosurface builds from, or an export writes, are read
    // whatever their texture would take.
    budget.maxBytes = mVoxelsWanted || mRunning ? 0 : TextureLimitBytes();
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
    mSequence->Prefetch(format, remap ? &params : nullptr, mZStack.GetInt() != 0, roomBytes);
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

    SetTextureBudget();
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
    if (ReadSnap(*current, c, true)) mStepsRead = true;
    if (next && ReadSnap(*next, x, false)) mStepsRead = true;
    const auto refusedForMemory = [](const VolumeSnap_cls* s) {
        return s && (s->waitsForRoom || s->OverLimitBytes() > 0);
    };
    if (!refusedForMemory(current) && !refusedForMemory(next)) RoomFound(NoRoom_Step);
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
    if (background && mBackgroundPrep && PlaysForward()) StartPrepareNext();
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
        // them, and one that does not fit is not made (nor is an old picture
        // kept in its place).
        const int64_t bytes = record.HasVoxels() ? record.VoxelCount() * (record.data16 ? 2 : 1) : 0;
        // Voxels read for more than the texture (an isosurface) may give
        // one larger than "Texture Limit(MB)": it is not made either.
        if (bytes > TextureLimitBytes()) {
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
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &maxSize);
    const VolumeForRender_cls& record = *mCurrent;
    const bool over = maxSize > 0 && (record.nx > maxSize || record.ny > maxSize || record.nz > maxSize);
    if (!over) return false;
    // Told once for each size the grid reaches, so that a downsizing that is
    // not enough is told with the size it gave.
    const int32_t size[3] = {record.nx, record.ny, record.nz};
    if (std::equal(size, size + 3, mTooLargeTold)) return true;
    std::copy(size, size + 3, mTooLargeTold);
    bool downsized = false;
    for (int i = 0; i < GetDataProcCount(); ++i)
        if (EnabledVolumeRole(*GetDataProcAt(i)) == VolumeRole::Downsize) downsized = true;
    if (downsized)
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
