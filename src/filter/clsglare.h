#pragma once
#include "filter/clsfilterbase.h"

// The settings of a glare, declared once: the filter and its property-page
// copy both hold them.
struct GlareSettings {
    ConfItem mType{ConfItemKind_Choice}; // 0 streaks, 1 fog glow
    ConfItem mQuality{ConfItemKind_Int}; // samples along the reach
    ConfItem mNumber{ConfItemKind_Int};  // lines of streaks through each bright point
    // Animated: groups of the filter, plain values in the copy.
    static constexpr const char* kWidthGroup = "Width";
    static constexpr const char* kOffsetGroup = "Offset";
    static constexpr const char* kCritGroup = "Crit";
    static constexpr const char* kEnhanceFadeGroup = "Enh./Fade";
    // The rows' ranges. Quality and line count are loop counts of the
    // program, so they stay within them whatever a project holds.
    static constexpr int kMaxQuality = 32;
    static constexpr int kMaxRays = 32;

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Light streaks or a soft glow around the bright parts of the picture.
class Glare_cls : public FilterBase_cls, public GlareSettings {
public:
    explicit Glare_cls(const wxString& name);
    ~Glare_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    // The reach of the glare as a fraction of the image side.
    static constexpr float kMaxWidth = 0.5f;
};
