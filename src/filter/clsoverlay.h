#pragma once
#include <memory>

#include "filter/clsfilterbase.h"

class ImageSequence_cls;

// The settings of an image overlay, declared once: the filter and its
// property-page copy both hold them.
struct OverlaySettings {
    ConfItem mPath{ConfItemKind_Text};
    ConfItem mSequenceOffset{ConfItemKind_Int};
    ConfItem mSequence{ConfItemKind_Bool};
    ConfItem mFit{ConfItemKind_Bool};
    // Animated: a scalar group of the filter, a plain value in the copy.
    static constexpr const char* kAlphaGroup = "Alpha";
    static constexpr double kAlphaInitial = 0.5;

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Lays an image, or the frame's image of a numbered sequence, over the
// picture with an animated opacity.
class Overlay_cls : public FilterBase_cls, public OverlaySettings {
public:
    explicit Overlay_cls(const wxString& name);
    ~Overlay_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    // The image file shown at normalised time t, "None" for none. A changed
    // path is scanned again first, and whether it names a numbered sequence
    // follows that scan.
    wxString ChooseFile(double t);
    int GetRescanCount() const { return mRescanCount; }

private:
    void ApplyPath();

    std::unique_ptr<ImageSequence_cls> mImages;
    wxString mAppliedPath;
    int mRescanCount = 0;
};
