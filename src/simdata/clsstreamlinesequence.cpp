/*
 * Keeps one record per step and moves records in and out of memory around the current frame.
 * GetSnap makes a record on demand, Prefetch gives it a path, arrays and a reader, and ReleaseOne
 * destroys a record picked by the base class. Prefetch starts nothing while another read is in
 * flight, so calls at idle bring in one step at a time.
 */
#include "simdata/clsstreamlinesequence.h"

#include "core/clsapphooks.h"
#include "core/clsconflistcontainer.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "param/clstimectrl.h"
#include "simdata/clsstreamlinesnap.h"

StreamlineSequence_cls::StreamlineSequence_cls() : DataSequence_cls(DataSequenceKind_Streamline) {
    SetClassName("StreamlineSequence_cls");
}

StreamlineSequence_cls::~StreamlineSequence_cls() {
    ReleaseAll();
}

int64_t StreamlineSequence_cls::RecordBytes(const SnapHeader& record) const {
    return static_cast<const StreamlineSnap_cls&>(record).ChargedBytes();
}

StreamlineSnap_cls* StreamlineSequence_cls::GetSnap(int32_t step) {
    const int32_t count = GetDualStepCount() >= 0 ? GetDualStepCount() : GetStepCount();
    const int32_t slot = SlotIndex(step, count);
    if (slot < 0) return nullptr;
    if (!snaps[slot]) snaps[slot].reset(new StreamlineSnap_cls(this, slot));
    return static_cast<StreamlineSnap_cls*>(snaps[slot].get());
}

StreamlineSnap_cls* StreamlineSequence_cls::PeekStreamSnap(int32_t step) const {
    const int32_t count = GetDualStepCount() > 0 ? GetDualStepCount() : GetStepCount();
    const int32_t slot = SlotIndex(step, count);
    if (slot < 0) return nullptr;
    return static_cast<StreamlineSnap_cls*>(snaps[slot].get());
}

wxString StreamlineSequence_cls::StepFileName(int32_t step) {
    const wxString name =
        isSequence ? FileSequence_cls::GetFileName(step, 0, wxString()) : FileSequence_cls::mPath;
    return FileSequence_cls::ApplyReplacePath(name);
}

// Walks forward from the current frame and returns at the first step whose read starts; steps
// already loaded answer false and are passed over. That read takes the settings out of format, so
// the walk has to end there.
bool StreamlineSequence_cls::Prefetch(std::unique_ptr<ConfListContainer_cls>& format,
                                      const SequenceRemapParams* remap) {
    if (!format || readsInFlight.load() >= 1 || snaps.empty()) return false;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const double dt = time.GetSubFrameDuration();
    int frame = 0, subFrame = 0;
    time.SplitTime(t, frame, subFrame);
    const int32_t n = GetStepCount();
    const int32_t ahead = static_cast<int32_t>(AppHooks::PreferenceInt("PrefetchLength=", 10));

    bool full = false;
    // Takes one step as far as a started read. A record still being read must be passed over
    // before anything else, since ReadData would wait for that read to end.
    auto tryStep = [&](int32_t step) {
        StreamlineSnap_cls* r = GetSnap(step);
        if (!r) return false;
        // A record whose read is still running is left alone.
        if (r->readRequested && !r->IsLoaded()) return false;
        r->SetPath(StepFileName(step));
        r->Allocate(true);
        // A step that does not fit beside what is held ends the read-ahead.
        if (r->waitsForRoom) {
            full = true;
            return false;
        }
        return r->ReadData(format, true);
    };
    for (int32_t i = 0; i < ahead; ++i) {
        int32_t j = frame + i;
        if (remap) j = remap->RemapIndex(t + i * dt, j, n);
        if (j >= 0 && j < n && tryStep(j)) return true;
        if (full) return false;
        // The step after j is tried too, as a blended frame needs both. A remapped index of -1
        // still leads to step 0 here.
        if (j >= -1 && j + 1 < n && tryStep(j + 1)) return true;
        if (full) return false;
    }
    return false;
}

void StreamlineSequence_cls::ReleaseOne(const SequenceRemapParams* remap) {
    // The window is marked first because the choice goes by it; a negative answer means that no
    // record is to be freed.
    MarkKeepWindow(remap ? remap->remap : nullptr, remap ? remap->repeat : false);
    const int32_t s = ChooseRelease();
    if (s < 0 || snaps.empty()) return;
    const int32_t slot = SlotIndex(s, GetStepCount());
    if (slot >= 0 && snaps[slot]) snaps[slot].reset();
}
