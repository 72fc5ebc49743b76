#include "mygl/clsensemblectrl.h"

#include <climits>

#include "core/clsnumclamp.h"
#include "mygl/clsglframebuffer.h"

EnsembleCtrl::EnsembleCtrl() {
    SetListName("EnsembleCtrl");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseEnsemble, "UseEnsemble=", "0", tag);
    AddItem(&mEnsembleHalf, "EnsembleHalf=", "0", tag);
    AddItem(&mSampleNum, "EnsembleSampleNum=", "4", tag);
    AddItem(&mUseGamma, "UseGammaForEnsemble=", "1", tag);
}

EnsembleCtrl::~EnsembleCtrl() = default;

int EnsembleCtrl::GetSampleCount() const {
    if (mUseEnsemble.GetInt() == 0) return 1;
    // The world's "Ensemble" factor scales this once the world can be asked.
    const float f = 1.0f;
    // A huge setting times the factor leaves the int range: clamped.
    return NumClamp::ToInt(static_cast<float>(mSampleNum.GetInt()) * f, INT_MIN, INT_MAX, 0);
}
