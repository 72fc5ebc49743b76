/*
 * Keeps a camera's picture, lens and clipping settings, both as text items and, for some of them,
 * as parameter groups that can change over time. UpdateParamTexts carries evaluated group values
 * back into the texts. Four numeric fields are guarded: the last usable text of each is
 * remembered, and KeepUsableFields puts it back when the field holds something that cannot be
 * used.
 */
#include "sceneobj/object/clscameraprop.h"

#include <cmath>
#include <vector>

#include <wx/log.h>

#include "param/clsparamgroup.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";

// Six significant digits: 0.01 stays "0.01", but 1234567 becomes "1.23457e+06".
wxString FormatG(double v) {
    return wxString::Format("%g", v);
}
} // namespace

CameraProp_cls::CameraProp_cls(const wxString& ownerName, const wxString&)
    : Attribute_cls("CameraProp_cls", "CameraProp") {
    SetPropPath("CameraProp", ownerName);
    AddItem(&mPassepartout, "Passepartout=", "1", kRefresh);
    AddItem(&mCenterGuide, "CenterGuide=", "0", kRefresh);
    AddItem(&mOverwriteGeometry, "OverwriteGeometry=", "0", kRefresh);
    AddItem(&mWidth, "Width=", "640", kRefresh);
    AddItem(&mHeight, "Height=", "480", kRefresh);
    AddItem(&mAngleV, "AngleV=", "35", kRefresh);
    AddItem(&mSizeOrthoV, "SizeOrthoV=", "5", kRefresh);
    AddItem(&mTiltAngle, "TiltAngle=", "0", kRefresh);
    AddItem(&mClipMin, "ClipMin=", "0.01", kRefresh);
    AddItem(&mClipMax, "ClipMax=", "100", kRefresh);
    AddItem(&mBufSizeIdx, "1stBufSizeIdx=", "1", kRefresh);
    AddScalarParamGroup("AngleV", "V", 35.0);
    // The group keeps the name it has always been stored under.
    AddScalarParamGroup("SizeOthoV", "S", 5.0);
    AddScalarParamGroup("TiltAngle", "O", 0.0);
    AddParamGroup(CreateParamGroup("Clip Min/Max", "Min", "Max"), 0.01, 100.0, 0.0);
    // Done after the AddItem calls so that the defaults serve as the first fallback. The entries
    // point at this object's own members, so a copy of the object would guard the wrong fields.
    ConfItem* guarded[4] = {&mAngleV, &mSizeOrthoV, &mWidth, &mHeight};
    for (int i = 0; i < 4; ++i)
        mGuarded[i] = {guarded[i], guarded[i]->mValue};
}

CameraProp_cls::~CameraProp_cls() {
    ClearItems();
}

void CameraProp_cls::UpdateParamTexts(double t) {
    if (ParamGroup* g = FindParamGroup("AngleV")) mAngleV.SetValue(g->EvaluateText(t, false));
    if (ParamGroup* g = FindParamGroup("TiltAngle")) mTiltAngle.SetValue(g->EvaluateText(t, false));
    if (ParamGroup* g = FindParamGroup("Clip Min/Max")) {
        const std::vector<double> v = g->Evaluate(t, false);
        if (v.size() >= 2) {
            mClipMin.mValue = FormatG(v[0]);
            mClipMax.mValue = FormatG(v[1]);
            ++mClipMin.mChangeCounter;
            ++mClipMax.mChangeCounter;
        }
    }
    // The texts just written become the new fallback; otherwise a later bad entry would bring back
    // an outdated value.
    for (Guarded& g : mGuarded)
        if (IsUsableFieldText(g.item->mKey, g.item->mValue)) g.lastUsable = g.item->mValue;
}

// ToCDouble wants a decimal point in any locale and must use up the whole text: " 35 " passes once
// stripped, "35 deg" fails. Zero is refused, negative numbers are not, and keys other than these
// four pass unchecked.
bool CameraProp_cls::IsUsableFieldText(const wxString& key, const wxString& text) {
    if (key != "AngleV=" && key != "SizeOrthoV=" && key != "Width=" && key != "Height=") return true;
    double v = 0.0;
    if (!text.Strip(wxString::both).ToCDouble(&v)) return false;
    return std::isfinite(v) && v != 0.0;
}

bool CameraProp_cls::KeepUsableFields() {
    bool restored = false;
    for (Guarded& g : mGuarded) {
        if (IsUsableFieldText(g.item->mKey, g.item->mValue)) {
            g.lastUsable = g.item->mValue;
            continue;
        }
        // Logged before the text is replaced, so the message can still quote the refused one. The
        // next call finds a usable text and stays silent.
        wxLogMessage("%s%s refused: \"%s\" is not a usable value; it stays %s", GetListName(), g.item->mKey,
                     g.item->mValue, g.lastUsable);
        g.item->SetValue(g.lastUsable);
        restored = true;
    }
    return restored;
}
