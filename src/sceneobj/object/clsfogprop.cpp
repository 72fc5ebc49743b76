/*
 * Keeps a world's fog settings in two forms: animated groups that hold the keyed values, and text
 * items in the stored list that mirror them. The constructor builds both with matching start
 * values. UpdateParamTexts then copies the groups' values at the current time into the items, so
 * it has to run before the mirrored texts are read for a new time.
 */
#include "sceneobj/object/clsfogprop.h"

#include <vector>

#include "core/clsrequire.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

FogProp_cls::FogProp_cls(const wxString&, const wxString&) : Attribute_cls("FogProp_cls", "FogProp") {
    // Only the fog items are stored; the world renames the list with itself.
    ClearItems();
    SetListName("FogProp");
    mFogColor.SetRealVector("FogColor=", "1 1 1");
    mObjColor.SetRealVector("ObjColor=", "0 0 0");
    AddItem(&mFogType, "FogType=", "0", kRefresh);
    AddItem(&mFogDistance, "FogDistance=", "0", kRefresh);
    AddItem(&mFogDensity, "FogDensity=", "0.01", kRefresh);
    AddItem(&mFogStart, "FogStart=", "1", kRefresh);
    AddItem(&mFogEnd, "FogEnd=", "100", kRefresh);
    AddItem(&mFogColor, "FogColor=", "1 1 1", kRefresh);
    AddItem(&mObjColor, "ObjColor=", "0 0 0", kRefresh);
    AddItem(&mFogOverwrite, "FogOverwrite=", "0", kRefresh);
    AddItem(&mFogOverwriteObj, "FogOverwriteObj=", "0", kRefresh);
    AddParamGroup(CreateParamGroup("FogColor", "R", "G", "B"), 1, 1, 1);
    AddParamGroup(CreateParamGroup("ObjColor", "R", "G", "B"), 0, 0, 0);
    AddScalarParamGroup("Density", "d", 0.01);
    AddParamGroup(CreateParamGroup("Distance", "st", "ed"), 1, 100, 0);
}

FogProp_cls::~FogProp_cls() {
    ClearItems();
}

int FogProp_cls::GetFogModeCode() const {
    // The digits stay apart while type and distance are below 10: type 2, distance 1 and object
    // overwrite 1 give 2 + 10 + 100 = 112. FogOverwrite is not part of the code.
    return static_cast<int>(mFogType.GetInt() + 10 * mFogDistance.GetInt() + 100 * mFogOverwriteObj.GetInt());
}

void FogProp_cls::UpdateParamTexts() {
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    if (ParamGroup* g = FindParamGroup("FogColor")) mFogColor.SetValue(g->EvaluateText(t, false));
    if (ParamGroup* g = FindParamGroup("ObjColor")) mObjColor.SetValue(g->EvaluateText(t, false));
    if (ParamGroup* g = FindParamGroup("Density")) mFogDensity.SetValue(g->EvaluateText(t, false));
    // One group feeds two items, so its vector is split by hand and both change counters are
    // raised beside the direct writes to mValue. With fewer than two values both items keep their
    // old text.
    if (ParamGroup* g = FindParamGroup("Distance")) {
        const std::vector<double> v = g->Evaluate(t, false);
        if (v.size() >= 2) {
            mFogStart.mValue = wxString::Format("%g", v[0]);
            mFogEnd.mValue = wxString::Format("%g", v[1]);
            ++mFogStart.mChangeCounter;
            ++mFogEnd.mChangeCounter;
        }
    }
}
