/*
 * Mirrors a boolean entry for the property page and passes the edited values back to it. A refresh
 * copies the settings first and then reads the box and radius from the key groups at the current
 * time. The entry is held by reference, so it must outlive the panel.
 */
#include "modifier/clsbooleanmodifierpanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clsbooleanmodifier.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

BooleanModifierPanel_cls::BooleanModifierPanel_cls(BooleanModifier_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mBooleanShape, "BooleanShape=", "0", "VIEW3D::PROPERTY_DATAPROC");
    AddItem(&mBooleanType, "BooleanType=", "0", "VIEW3D");
    AddItem(&mBooleanObject, "BooleanObject=", "None", "VIEW3D");
    const char* keys[6] = {"XMin=", "XMax=", "YMin=", "YMax=", "ZMin=", "ZMax="};
    // Even indexes are minima and start at 0, odd ones are maxima and start at 1.
    for (int i = 0; i < 6; ++i)
        AddItem(&mRange[i], keys[i], i % 2 ? "1" : "0", "");
    AddItem(&mRadius, "Radius=", "1", "");
    RefreshValues();
}

BooleanModifierPanel_cls::~BooleanModifierPanel_cls() = default;

void BooleanModifierPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const char* groups[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    // If a group is missing, its items keep the text they had.
    for (int a = 0; a < 3; ++a)
        if (ParamGroup* g = mEntry.FindParamGroup(groups[a])) {
            std::vector<double> v = g->Evaluate(t, true);
            v.resize(2, 0.0);
            // FromCDouble writes a decimal point whatever the user's locale, with six decimals:
            // 0.5 becomes "0.500000".
            mRange[2 * a].SetValue(wxString::FromCDouble(v[0], 6));
            mRange[2 * a + 1].SetValue(wxString::FromCDouble(v[1], 6));
        }
    if (ParamGroup* g = mEntry.FindParamGroup("Radius")) {
        std::vector<double> v = g->Evaluate(t, true);
        v.resize(1, 0.0);
        mRadius.SetValue(wxString::FromCDouble(v[0], 6));
    }
}

void BooleanModifierPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
