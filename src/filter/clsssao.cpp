/*
 * Turns the ambient occlusion settings into the description of one filter pass. The constructor
 * registers the setting rows on the filter itself and adds the animated base colour group. For
 * each frame DescribePass reads the current values, replacing an unknown type or a non-finite
 * number with 0.
 */
#include "filter/clsssao.h"

#include <cmath>
#include <vector>

#include "param/clsattribute.h"
#include "param/clsparamgroup.h"

void SSAOSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mQuality, "Quality=", "3", refresh);
    list.AddItem(&mFactor, "Factor=", "0.5", refresh);
    list.AddItem(&mRadius, "Radius=", "1", refresh);
    list.AddItem(&mType, "Type=", "0", refresh);
    mQuality.SetIntRange(1, kMaxQuality);
    mRadius.SetRealRange(0.0, kMaxRadius);
}

SSAO_cls::SSAO_cls(const wxString& name) : FilterBase_cls("SSAO_cls", name) {
    AddSettings(*this, "VIEW3D::PROPERTY_SCENE");
    AddParamGroup(CreateParamGroup(kBaseColorGroup, "R", "G", "B"), 0.0, 0.0, 0.0);
}

SSAO_cls::~SSAO_cls() = default;

FilterPass SSAO_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = FilterProgram::SSAO;
    p.depth = FilterDepthUse::SecondUnit;
    p.quality = static_cast<int32_t>(mQuality.GetInt());
    const long long type = mType.GetInt();
    // Types 0 to 2 pass through; 3 or -1 becomes 0.
    p.type = type >= 0 && type <= 2 ? static_cast<int32_t>(type) : 0;
    const double factor = mFactor.GetDouble();
    p.factor = std::isfinite(factor) ? static_cast<float>(factor) : 0.0f;
    p.radius = static_cast<float>(mRadius.GetDouble());
    if (ParamGroup* group = FindParamGroup(kBaseColorGroup)) {
        // Evaluated at the frame's time because the colour is animated; a result shorter than
        // three leaves the other components at the pass's defaults.
        const std::vector<float> c = group->EvaluateFloat(frame.time, true);
        for (size_t i = 0; i < 3 && i < c.size(); ++i)
            p.baseColor[i] = std::isfinite(c[i]) ? std::fmin(std::fmax(c[i], 0.0f), 1.0f) : 0.0f;
    }
    return p;
}
