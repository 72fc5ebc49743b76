#include "simdata/clsvolumesequence.h"

#include <algorithm>

#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "param/clstimectrl.h"
#include "simdata/clsvolumesnap.h"

VolumeSequence_cls::VolumeSequence_cls() : DataSequence_cls(DataSequenceKind_Volume) {
    SetClassName("VolumeSequence_cls");
}

VolumeSequence_cls::~VolumeSequence_cls() {
    ReleaseAll();
}

int32_t VolumeSequence_cls::StepCount() const {
    return GetDualStepCount() >= 0 ? GetDualStepCount() : GetStepCount();
}

int64_t VolumeSequence_cls::RecordBytes(const SnapHeader& record) const {
    return static_cast<const VolumeSnap_cls&>(record).ChargedBytes();
}

VolumeSnap_cls* VolumeSequence_cls::GetSnap(int32_t step) {
    const int32_t slot = SlotIndex(step, StepCount());
    if (slot < 0) return nullptr;
    if (!snaps[slot]) snaps[slot].reset(new VolumeSnap_cls(this, slot));
    return static_cast<VolumeSnap_cls*>(snaps[slot].get());
}

void VolumeSequence_cls::ReleaseOne(const SequenceRemapParams* remap) {
    ParamGroup* group = remap ? remap->remap : nullptr;
    const bool loop = remap ? remap->repeat : false;
    MarkKeepWindow(group, loop);
    const int32_t s = ChooseRelease();
    if (s < 0 || snaps.empty()) return;
    const int32_t slot = SlotIndex(s, StepCount());
    if (slot < 0 || !snaps[slot]) return;
    VolumeSnap_cls* r = static_cast<VolumeSnap_cls*>(snaps[slot].get());
    // A step held by a preparation stays. Pins are taken on this (the main)
    // thread, so none can appear between the test and the release.
    if (!r->Pin()) return;
    r->Unpin();
    snaps[slot].reset();
}

void VolumeSequence_cls::RescanSlices() {
    ReleaseAll();
    FileSequenceDual_cls::mEnabled = true;
    FileSequenceDual_cls::CalcMaxOffsetDual();
    if (FileSequenceDual_cls::mFileCount < 0) FileSequenceDual_cls::mFileCount = 0;
    isSequence = true;
    const int32_t n = FileSequenceDual_cls::mFileCount;
    if (n > 0) snaps.resize(static_cast<size_t>(n));
}

void VolumeSequence_cls::AssignStepPath(VolumeSnap_cls& record, int32_t step, bool imageSequence) {
    if (imageSequence) {
        record.sliceStepIndex = step;
        record.sliceNaming.Assign(*this);
        record.SetFileName(
            FileSequence_cls::ApplyReplacePath(FileSequenceDual_cls::GetFileName(step, 0, wxString())));
    } else if (isSequence) {
        record.SetFileName(
            FileSequence_cls::ApplyReplacePath(FileSequence_cls::GetFileName(step, 0, wxString())));
    } else {
        record.SetFileName(FileSequence_cls::mPath);
    }
}

bool VolumeSequence_cls::Prefetch(std::unique_ptr<ConfListContainer_cls>& format,
                                  const SequenceRemapParams* remap, bool imageSequence, int64_t roomBytes,
                                  const VolumeShowBudget& budget) {
    if (!format || readsInFlight.load() > 0 || snaps.empty()) return false;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const double dt = time.GetSubFrameDuration();
    int frame = 0, subFrame = 0;
    time.SplitTime(t, frame, subFrame);
    const int32_t count = imageSequence ? GetDualStepCount() : GetStepCount();
    const int32_t ahead = static_cast<int32_t>(AppHooks::PreferenceInt("PrefetchLength=", 10));
    for (int32_t i = 0; i < ahead; ++i) {
        int32_t j = frame + i;
        if (remap) j = remap->RemapIndex(t + i * dt, j, count);
        if (j < 0 || j >= count) continue;
        VolumeSnap_cls* r = GetSnap(j);
        if (!r) continue;
        // A step whose read is still running is left alone.
        if (r->readRequested && !r->IsLoaded()) continue;
        AssignStepPath(*r, j, imageSequence);
        const bool described = r->SetPath(*format, imageSequence);
        // Described before and read since: nothing to do. A step described
        // but left unread for want of room is tried again.
        if (!described && r->loadedPath == r->path) continue;
        // A refused step is never read, nor one that could not be shown
        // under the whole limit: the steps after it may be.
        if (r->OverLimitBytes() > 0 || r->OverTextureBudget(budget) ||
            r->ShowBytes(budget) > MemoryAccount::LimitBytes())
            continue;
        // A step that could not be shown beside what is held ends the
        // read-ahead: the frame that shows it reads it when there is room.
        const int64_t show = r->StepBytes() + std::max<int64_t>(r->FrameBytes(budget) - budget.frameHeld, 0);
        const bool needsBuffer = !r->data8 && !r->data16;
        if (show > roomBytes || (needsBuffer && !MemoryAccount::Fits(show))) return false;
        if (r->ReadData(format, 1, budget)) return true;
    }
    return false;
}

bool VolumeSequence_cls::FirstWithoutReader(const wxString& extension) {
    const wxString key = FileSequence_cls::mPattern + "\n" + extension;
    if (key == mToldWithoutReader) return false;
    mToldWithoutReader = key;
    return true;
}
