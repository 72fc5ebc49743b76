/*
 * Manages the record slots of a file series: it sizes them from the file count, maps timeline
 * frames to steps and steps to slots, and picks the records to give up. Rescan leaves the slots
 * empty, and nothing here fills them. DrawLoadState runs MarkKeepWindow, which writes keep and
 * frameDistance into the records, and then ChooseRelease, which reads them, so that order matters.
 * ReleaseUnshown ignores those marks and goes by shownAt and useStamp instead.
 */
#include "simdata/clsdatasequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include "core/clsmemoryaccount.h"
#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "simdata/clsimagesequence.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/clsvolumesnap.h"

namespace {

int32_t FrameMax() {
    return REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax();
}
int32_t FrameCurrent() {
    return REQUIRE_GLOBAL(gTimeCtrl).GetFrameCurrent();
}
int32_t PrefetchLength() {
    return static_cast<int32_t>(AppHooks::PreferenceInt("PrefetchLength=", 10));
}

} // namespace

void SnapDeleter::operator()(SnapHeader* record) const {
    if (!record) return;
    // Each cast must name the type the record was created as. A new kind with a record type of its
    // own needs a case here, since the default branch deletes a plain SnapHeader.
    switch (record->kind) {
    case DataSequenceKind_Particle:
        delete static_cast<ParticleSnap_cls*>(record);
        break;
    case DataSequenceKind_Volume:
        delete static_cast<VolumeSnap_cls*>(record);
        break;
    case DataSequenceKind_Image:
        delete static_cast<ImageSnap_cls*>(record);
        break;
    case DataSequenceKind_Streamline:
        delete static_cast<StreamlineSnap_cls*>(record);
        break;
    default:
        delete record;
        break;
    }
}

DataSequence_cls::DataSequence_cls(int32_t sequenceKind) : kind(sequenceKind) {
    mRowColors.mBackground = wxColour(204, 204, 164);
    mRowColors.mSpan = wxColour(248, 248, 196);
}

DataSequence_cls::~DataSequence_cls() = default;

void DataSequence_cls::ReleaseAll() {
    for (SnapPtr& s : snaps)
        s.reset();
    // Swapping with an empty vector gives back the slot array's memory too, which clear() would
    // keep.
    std::vector<SnapPtr>().swap(snaps);
    FileSequence_cls::mFileCount = -1;
    FileSequenceDual_cls::mFileCount = -1;
    FileSequenceDual_cls::mFileCountZ = -1;
}

void DataSequence_cls::Rescan(bool asSequence) {
    // This must come first: it sets the counts back to -1, and the branches below fill in the new
    // primary count.
    ReleaseAll();
    FileSequenceDual_cls::mEnabled = true;
    if (asSequence) {
        FileSequence_cls::CalcMaxOffset();
        if (FileSequence_cls::mFileCount < 0) FileSequence_cls::mFileCount = 0;
    } else {
        isSequence = false;
        // A single file counts as one step even when it cannot be opened: the sequence is then
        // disabled but still gets its slot.
        FileSequence_cls::mFileCount = 1;
        const wxString single = FileSequence_cls::ApplyReplacePath(FileSequence_cls::mPath);
        // A data file may also be stored as its gzip twin.
        if (!CanOpenForReading(single) && !CanOpenForReading(GzTwin(single)))
            FileSequence_cls::mEnabled = false;
    }
    const int32_t n = FileSequence_cls::mFileCount;
    if (n > 0) {
        snaps.resize(static_cast<size_t>(n));
        AppHooks::PostRequest("PROPERTY_OBJECT");
    }
}

// Takes the step from the frame number or the remap curve, then fits it to the primary count and
// after that to the two-axis count. With 10 steps, frame 12 gives step 2 when looping and step 9
// otherwise. A count of 0 gives step 0 when looping and -1 otherwise.
int32_t DataSequence_cls::FrameToStep(int32_t frame, ParamGroup* remap, double t, bool loop) const {
    int32_t s = frame;
    if (remap) {
        std::vector<double> v = remap->Evaluate(t, true);
        // The small offset lets a curve value just below a whole number, such as 2.9999999, count
        // as step 3. A remap without values gives step 0.
        const double f = std::floor((v.empty() ? 0.0 : v[0]) + 1e-6);
        // Converting a NaN or an out-of-range double to an integer is undefined, so these cases
        // are settled before the cast.
        if (std::isnan(f))
            s = 0;
        else if (f >= 2147483647.0)
            s = 2147483647;
        else if (f <= -2147483648.0)
            s = -2147483647 - 1;
        else
            s = static_cast<int32_t>(f);
    }
    const int32_t counts[2] = {GetStepCount(), GetDualStepCount()};
    for (int32_t n : counts) {
        if (n != -1 && s >= n) s = loop ? s % (n > 1 ? n : 1) : n - 1;
    }
    return s;
}

void DataSequence_cls::MarkKeepWindow(ParamGroup* remap, bool loop) {
    if (snaps.empty()) return;
    if (GetStepCount() == 1 || GetDualStepCount() == 1) {
        if (snaps[0]) snaps[0]->keep = 0;
        return;
    }
    const int32_t frames = FrameMax();
    const int32_t current = FrameCurrent();
    const int32_t ahead = PrefetchLength();
    // A step that several frames show (the last file of a series shorter
    // than the scene shows on every frame after it) is kept when any of them
    // is near the current frame, at its nearest distance: otherwise the step
    // on screen could be the first to go when memory runs short. A step no
    // frame shows is not kept.
    constexpr unsigned char kUnseen = 2;
    for (SnapPtr& r : snaps)
        if (r) r->keep = kUnseen;
    // All frames are walked, not just those near the current one, because a remap or a loop can
    // show a step anywhere on the timeline.
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t s = FrameToStep(i, remap, static_cast<double>(i) / frames, loop);
        if (s < 0 || static_cast<size_t>(s) >= snaps.size() || !snaps[s]) continue;
        SnapHeader* r = snaps[s].get();
        // With the current frame at 20 and a prefetch length of 10, frames 19 to 30 are near.
        const bool near = i >= current - 1 && i <= current + ahead;
        const int32_t distance = std::abs(i - current);
        // The first frame that shows a step overwrites frameDistance, which still holds the value
        // of an earlier run; later frames can only lower it.
        if (r->keep == kUnseen) {
            r->keep = near ? 1 : 0;
            r->frameDistance = distance;
        } else {
            if (near) r->keep = 1;
            r->frameDistance = std::min(r->frameDistance, distance);
        }
    }
    for (SnapPtr& r : snaps)
        if (r && r->keep == kUnseen) r->keep = 0;
}

int32_t DataSequence_cls::ChooseRelease() const {
    // A single step (a single file, or a slice stack of one time step) is
    // never released: it is what every frame shows.
    if (snaps.empty() || GetStepCount() == 1 || GetDualStepCount() == 1) return -1;
    int32_t best = 999999999;
    int32_t bestIndex = -1;
    for (size_t i = 0; i < snaps.size(); ++i) {
        const SnapHeader* r = snaps[i].get();
        if (!r || r->keep == 1) continue;
        // The lowest score goes first, so old use and a long distance both count against a record.
        // Stamp 100 at distance 40 scores 80 and goes before stamp 90 at distance 4, which scores
        // 88. On a tie the lower slot is taken.
        const int32_t score = static_cast<int32_t>(r->useStamp - 0.5 * r->frameDistance);
        if (score < best) {
            best = score;
            bestIndex = static_cast<int32_t>(i);
        }
    }
    return bestIndex;
}

// Without a sequence every step shares slot 0, and a negative step lands there too. A count of -1
// sets no limit, so the slot array's own size is the last bound.
int32_t DataSequence_cls::SlotIndex(int32_t step, int32_t n) const {
    if (snaps.empty()) return -1;
    int32_t s = step;
    if (n >= 0 && s >= n) s = n - 1;
    int32_t slot = (isSequence && s >= 0) ? s : 0;
    // The slots were made for the primary count; a later count cannot reach past them.
    if (static_cast<size_t>(slot) >= snaps.size()) slot = static_cast<int32_t>(snaps.size()) - 1;
    return slot;
}

int64_t DataSequence_cls::DataBytes(int64_t* largestStep) const {
    int64_t bytes = 0, largest = 0;
    for (const SnapPtr& r : snaps) {
        if (!r) continue;
        const int64_t step = RecordBytes(*r);
        bytes += step;
        largest = std::max(largest, step);
    }
    if (largestStep) *largestStep = largest;
    return bytes;
}

int32_t DataSequence_cls::CalcMemoryMB() {
    int64_t largest = 0;
    const int64_t bytes = DataBytes(&largest);
    // Both figures are capped while still 64 bits wide, so a huge total cannot wrap to a negative
    // number.
    stepMB = static_cast<int32_t>(std::min<int64_t>(MemoryAccount::NeededMB(largest), INT32_MAX));
    return static_cast<int32_t>(std::min<int64_t>(MemoryAccount::HeldMB(bytes), INT32_MAX));
}

int64_t DataSequence_cls::UnshownBytes(int64_t shownAt, bool inView) const {
    int64_t bytes = 0;
    for (const SnapPtr& r : snaps)
        if (r && (!inView || r->shownAt != shownAt)) bytes += RecordBytes(*r);
    return bytes;
}

// Frees one record per round and asks MakeRoom again, so no more are dropped than it demands. Each
// round empties a slot, which bounds the loop by the number of slots.
void DataSequence_cls::ReleaseUnshown(int64_t shownAt, bool inView, int64_t bytes) {
    for (;;) {
        if (MemoryAccount::MakeRoom(bytes)) return;
        size_t pick = snaps.size();
        for (size_t i = 0; i < snaps.size(); ++i) {
            const SnapHeader* r = snaps[i].get();
            // Records that hold no bytes are passed over, as dropping them would gain nothing.
            if (!r || (inView && r->shownAt == shownAt) || RecordBytes(*r) == 0) continue;
            if (pick == snaps.size() || r->useStamp.load() < snaps[pick]->useStamp.load()) pick = i;
        }
        // Nothing is left to free, yet MakeRoom still refused: a return from here does not mean
        // that the bytes fit.
        if (pick == snaps.size()) return;
        snaps[pick].reset();
    }
}

SnapHeader* DataSequence_cls::PeekSnap(int32_t step) const {
    const int32_t slot = SlotIndex(step, GetStepCount());
    return slot < 0 ? nullptr : snaps[slot].get();
}

wxString DataSequence_cls::DescribeRange(bool secondAxis) const {
    if (FileSequence_cls::mPattern.empty()) return wxString();
    const wxString& pattern = secondAxis ? FileSequenceDual_cls::mPattern : FileSequence_cls::mPattern;
    wxString text;
    // A pattern longer than any path the system takes names no file; taking
    // it apart on every refresh of the information page stalled playback.
    constexpr size_t kLongestPath = 4096;
    if (pattern.length() > kLongestPath) {
        text << pattern.Left(80) << "...\n\n";
    } else {
        wxFileName fn(pattern);
        text << fn.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) << "\n" << fn.GetFullName() << "\n";
    }
    const int64_t first = FileSequence_cls::mFirstIndex;
    // The last index is included: a first index of 5 with 10 steps reads "5 - 14".
    text << first << " - " << (first + GetStepCount() - 1) << "\n";
    return text;
}

// Paints the row into the strip bitmap, which is remade only when the size changes, and copies it
// to the target in one go.
void DataSequence_cls::DrawLoadState(wxDC& target, const TimelineGeometry& geometry, wxBitmap& strip,
                                     int32_t x0, int32_t y0, int32_t width, int32_t height, double spanStart,
                                     double spanEnd, ParamGroup* remap, bool loop, const wxString& figure) {
    if (width <= 0 || height <= 0) return;
    if (!strip.IsOk() || strip.GetWidth() != width || strip.GetHeight() != height)
        strip.Create(width, height);
    wxMemoryDC dc(strip);
    const double visStart = geometry.visibleStart;
    const double visEnd = geometry.visibleEnd;
    const double visSpan = visEnd - visStart;
    const int32_t usable = width - geometry.rightInset - geometry.leftInset - x0;
    // Maps normalised time to a pixel of the strip. With a usable width of 400, x0 80 and a left
    // inset of 10, the middle of the visible span falls on 290. An empty span puts everything at
    // the left edge instead of dividing by zero.
    auto xOf = [&](double t) {
        if (visSpan == 0.0) return x0 + geometry.leftInset;
        return static_cast<int32_t>(usable * (t - visStart) / visSpan + x0 + geometry.leftInset);
    };

    // Row background with the highlighted span.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(mRowColors.mBackground));
    dc.DrawRectangle(0, 0, width, height);
    {
        const int32_t a = xOf(spanStart), b = xOf(spanEnd);
        dc.SetBrush(wxBrush(mRowColors.mSpan));
        if (b > a) dc.DrawRectangle(a, 0, b - a, height);
    }

    const int32_t frames = FrameMax();
    // Only visible frames are drawn, the last one excluded: 200 frames seen from 0.25 to 0.75 give
    // 50 to 149.
    const int32_t first = static_cast<int32_t>(frames * visStart);
    const int32_t last = static_cast<int32_t>(frames * visEnd);
    MarkKeepWindow(remap, loop);
    const int32_t release = ChooseRelease();
    const int32_t n = GetStepCount();
    const int32_t n2 = GetDualStepCount();
    for (int32_t i = first; i < last; ++i) {
        const int32_t s = FrameToStep(i, remap, static_cast<double>(i) / frames, loop);
        if (s < 0) continue;
        const SnapHeader* r = PeekSnap(s);
        const SnapHeader* rn = PeekSnap(s + 1);
        int32_t d = (r && r->IsLoaded()) ? 1 : 0;
        // PeekSnap turns a step past the end into the last slot, so without the count checks the
        // last step would count itself as its own successor.
        if (s < n - 1 && rn && rn->IsLoaded()) ++d;
        if (s < n2 - 1 && rn && rn->IsLoaded()) ++d;
        // A release of -1 matches no step, since negative steps were skipped above. Frames with
        // nothing loaded keep the row background.
        if (s == release)
            d = 3;
        else if (d == 0)
            continue;
        wxColour c = d == 1 ? wxColour(128, 255, 128) : d == 2 ? wxColour(0, 255, 0) : wxColour(255, 0, 0);
        // For particles the colour tells only whether the links are complete; it replaces the red
        // of the release candidate as well.
        if (kind == DataSequenceKind_Particle)
            c = (r && LinksComplete(r)) ? wxColour(255, 255, 0) : wxColour(0, 255, 255);
        const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        const double t0 = time.FrameToTime(i, 0, 0);
        const double t1 = time.FrameToTime(i + 1, 0, 0);
        const int32_t xa = xOf(t0), xb = xOf(t1);
        dc.SetPen(wxPen(c, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(c));
        // A frame narrower than a pixel still gets a bar one pixel wide, so loaded steps stay
        // visible on long timelines.
        dc.DrawRectangle(xa, 0, xb - xa > 0 ? xb - xa : 1, height);
    }
    dc.SetTextForeground(*wxBLACK);
    // Drawn after the bars so that they do not cover the text; it sits at time 0 and moves with
    // the visible span.
    dc.DrawText(figure, xOf(0.0), 0);
    if (width - x0 > 0) target.Blit(x0, y0, width - x0, height, &dc, x0, 0);
    dc.SelectObject(wxNullBitmap);
}
