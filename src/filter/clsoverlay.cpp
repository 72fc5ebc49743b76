/*
 * Picks the image file an overlay shows at a given time and describes the pass that draws it.
 * DescribePass asks ChooseFile, which first lets ApplyPath rescan if the path has changed, then
 * maps the time to a frame and the frame to a file. The file follows the global timeline, while
 * the opacity follows the time in the frame argument.
 */
#include "filter/clsoverlay.h"

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "param/clstimectrl.h"
#include "simdata/clsimagesequence.h"

void OverlaySettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mPath, "strPath=", "NONE", refresh);
    list.AddItem(&mSequenceOffset, "sequenceOffset=", "0", refresh);
    list.AddItem(&mSequence, "Sequence=", "0", refresh);
    list.AddItem(&mFit, "Fit=", "0", refresh);
}

Overlay_cls::Overlay_cls(const wxString& name)
    : FilterBase_cls("Overlay_cls", name), mImages(std::make_unique<ImageSequence_cls>()) {
    AddSettings(*this, "VIEW3D::PROPERTY_SCENE");
    AddScalarParamGroup(kAlphaGroup, "A", kAlphaInitial);
}

// Defined here because the header only declares ImageSequence_cls, and deleting it through the
// unique_ptr needs the full type.
Overlay_cls::~Overlay_cls() = default;

void Overlay_cls::ApplyPath() {
    const wxString& path = mPath.GetValue();
    // DescribePass comes through here each time, so an unchanged path must not cost a scan.
    if (path == mAppliedPath) return;
    mImages->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mSequenceOffset.GetInt()));
    mImages->Rescan(mSequence.GetInt() != 0);
    ++mRescanCount;
    // Follows every scan: a single image after a sequence is shown at every frame.
    mImages->isSequence = mImages->GetStepCount() != 1;
    mAppliedPath = path;
    AppHooks::SetLastFile("LastFileIMG=", path);
}

wxString Overlay_cls::ChooseFile(double t) {
    ApplyPath();
    int frame = 0, subFrame = 0;
    REQUIRE_GLOBAL(gTimeCtrl).SplitTime(t, frame, subFrame);
    mImages->GetSnap(frame);
    if (!mImages->isSequence) return mAppliedPath;
    // With 5 steps, frames 0 to 4 have a file and frame 5 gives "None". A scan that found 0 steps
    // also counts as a sequence, so it gives "None" at every frame.
    if (frame < 0 || frame >= mImages->GetStepCount()) return "None";
    return mImages->FileSequence_cls::GetFileName(frame, 0, wxString());
}

FilterPass Overlay_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = FilterProgram::Overlay;
    p.image = FilterPassImage::File;
    // The frame is split from the timeline's own time, not its float copy.
    p.imageFile = ChooseFile(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
    p.texAlpha = GroupValue(kAlphaGroup, frame.time, 0, static_cast<float>(kAlphaInitial));
    p.fit = mFit.GetInt() != 0 ? 1 : 0;
    return p;
}
