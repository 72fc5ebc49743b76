#pragma once
#include <memory>
#include <optional>

#include "filter/clsfilterbase.h"

// The settings of a legend, declared once: the filter and its property-page
// copy both hold them.
struct LegendSettings {
    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mTextFontDesc{ConfItemKind_Text};
    ConfItem mUseTime{ConfItemKind_Bool};
    ConfItem mFormatTime{ConfItemKind_Text};
    ConfItem mTimeOffsetX{ConfItemKind_Real};
    ConfItem mTimeOffsetY{ConfItemKind_Real};
    ConfItem mTimeScale{ConfItemKind_Real};
    ConfItem mUseClrCurve{ConfItemKind_Bool};
    ConfItem mClrCurveOffsetX{ConfItemKind_Real};
    ConfItem mClrCurveOffsetY{ConfItemKind_Real};
    ConfItem mClrCurveScaleX{ConfItemKind_Real};
    ConfItem mClrCurveScaleY{ConfItemKind_Real};
    ConfItem mClrCurveTicFontSize{ConfItemKind_Int};
    ConfItem mClrCurveTicScale{ConfItemKind_Int}; // a divisor of the label bitmap size

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Lays a time label and colour bars of a scene object's colour curves over
// the rendered image.
class Legend_cls : public FilterBase_cls, public LegendSettings {
public:
    explicit Legend_cls(const wxString& name);
    ~Legend_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    // The time label of value `v` under a label format. The format is project
    // text, so it is never handed to printf unchecked: it may hold literal
    // text, "%%" and exactly one floating-point conversion (flags, width and
    // precision allowed). Any other format is shown as literal text and
    // `accepted` (when given) is set false.
    static wxString FormatTimeLabel(const wxString& format, double v, bool* accepted = nullptr);

    // The label of "FormatTime=" at `v`; a rejected format is logged once,
    // not on every frame.
    wxString TimeLabel(double v);

    // The value the time label shows at normalised time `t`: `t` itself,
    // unless the installed source reads the data's own time from the
    // target. No value means the label stays as it is. The target's data
    // lives in a higher layer, so the program installs the source.
    using LabelTimeSource = std::optional<double> (*)(Legend_cls& legend, double t);
    static void SetLabelTimeSource(LabelTimeSource source);
    static bool HasLabelTimeSource();
    std::optional<double> LabelTime(double t);

    // The GL objects the legend's drawing keeps between frames (its labels'
    // textures); the GL layer fills it, this layer only owns it.
    struct DrawCache {
        virtual ~DrawCache() = default;
    };
    std::unique_ptr<DrawCache>& GetDrawCache() { return mDrawCache; }

private:
    std::unique_ptr<DrawCache> mDrawCache;
    wxString mRejectedFormat; // the last format that was logged as rejected
};
