/*
 * Keeps one lazily made particle record per step slot, reads steps ahead of the current frame and
 * frees one on request. Prefetch gets each record through GetSnap, gives it its file name and lets
 * the record decide whether it needs reading and has room. ReleaseOne empties a slot, which
 * GetSnap fills again with a new record when the step is next asked for.
 */
#include "simdata/clsparticlesequence.h"

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "param/clstimectrl.h"
#include "simdata/clsparticlesnap.h"

ParticleSequence_cls::ParticleSequence_cls() : DataSequence_cls(DataSequenceKind_Particle) {
    SetClassName("ParticleSequence_cls");
}

ParticleSequence_cls::~ParticleSequence_cls() {
    ReleaseAll();
}

bool ParticleSequence_cls::LinksComplete(const SnapHeader* record) const {
    return static_cast<const ParticleSnap_cls*>(record)->linksToNextDone != 0;
}

// ChargedBytes leaves out the next and prev arrays, so adding linkBytes counts nothing twice.
int64_t ParticleSequence_cls::RecordBytes(const SnapHeader& record) const {
    const auto& r = static_cast<const ParticleSnap_cls&>(record);
    return r.ChargedBytes() + r.linkBytes.load(std::memory_order_relaxed);
}

// The slot keeps ownership, so the pointer is good only until that slot is released.
ParticleSnap_cls* ParticleSequence_cls::GetSnap(int32_t step) {
    const int32_t slot = SlotIndex(step, GetStepCount());
    if (slot < 0) return nullptr;
    if (!snaps[slot]) snaps[slot].reset(new ParticleSnap_cls(this, slot));
    return static_cast<ParticleSnap_cls*>(snaps[slot].get());
}

wxString ParticleSequence_cls::StepFileName(int32_t step) {
    const wxString name =
        isSequence ? FileSequence_cls::GetFileName(step, 0, wxString()) : FileSequence_cls::mPath;
    return FileSequence_cls::ApplyReplacePath(name);
}

bool ParticleSequence_cls::Prefetch(std::unique_ptr<ParticleFormatDesc_cls>& format,
                                    const SequenceRemapParams* remap) {
    if (!format || readsInFlight.load() >= 1) return false;
    if (snaps.empty()) return false;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const double dt = time.GetSubFrameDuration();
    int frame = 0, subFrame = 0;
    time.SplitTime(t, frame, subFrame);
    const int32_t n = GetStepCount();
    const int32_t ahead = static_cast<int32_t>(AppHooks::PreferenceInt("PrefetchLength=", 10));

    bool full = false;
    auto tryStep = [&](int32_t step, const wxString& name) {
        ParticleSnap_cls* r = GetSnap(step);
        if (!r) return false;
        // A record whose read is still running is left alone.
        if (r->readRequested && !r->IsLoaded()) return false;
        // Must come before NeedsRead, which compares this path with the one the record was
        // prepared for.
        r->SetPath(name);
        const bool read = r->NeedsRead(*format, true) && r->ReadData(format, true);
        // A step that does not fit beside what is held ends the read-ahead.
        if (r->waitsForRoom) full = true;
        return read;
    };
    // Each pass tries a step and its successor: at frame 5 without a remap, 5 and 6, then 6 and 7.
    // Steps already prepared give false and the walk moves on.
    for (int32_t i = 0; i < ahead; ++i) {
        int32_t j = frame + i;
        if (remap) j = remap->RemapIndex(t + i * dt, j, n);
        if (j >= 0 && j < n) {
            if (tryStep(j, StepFileName(j))) return true;
            if (!format || full) return false; // consumed by a read that started no thread
        }
        // Starts at -1 so that a remap to just before the sequence still reads step 0.
        if (j >= -1 && j + 1 < n) {
            const wxString name =
                FileSequence_cls::ApplyReplacePath(FileSequence_cls::GetFileName(j + 1, 0, wxString()));
            if (tryStep(j + 1, name)) return true;
            if (!format || full) return false;
        }
    }
    return false;
}

void ParticleSequence_cls::ReleaseOne(const SequenceRemapParams* remap) {
    ParamGroup* group = remap ? remap->remap : nullptr;
    const bool loop = remap ? remap->repeat : false;
    MarkKeepWindow(group, loop);
    const int32_t s = ChooseRelease();
    if (s < 0 || snaps.empty()) return;
    const int32_t slot = SlotIndex(s, GetStepCount());
    if (slot < 0 || !snaps[slot]) return;
    // Destroying the record waits for its running read and for held pins, so this can block.
    snaps[slot].reset();
}
