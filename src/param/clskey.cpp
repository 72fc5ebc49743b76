#include "param/clskey.h"

#include <cmath>
#include <string>

#include <wx/dc.h>

#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "misc/clsglobalobjects.h"
#include "panel/clsiconset.h"
#include "param/clstimectrl.h"
#include "timeline/clstlpanelgeom.h"

bool ParseKeyReal(const wxString& text, double& out) {
    const std::string s = NumText::ToAscii(text);
    char* end = nullptr;
    const double v = NumText::ParseDouble(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseKeyInt(const wxString& text, long long& out) {
    const std::string s = NumText::ToAscii(text);
    char* end = nullptr;
    const long long v = NumText::ParseLongLong(s.c_str(), &end);
    if (end == s.c_str()) return false;
    out = v;
    return true;
}

namespace {
int32_t ClampToInt32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
} // namespace

Key Key::FromText(wxString text) {
    return FromText(text, Key());
}

Key Key::FromText(wxString text, const Key& start) {
    Key k = start;
    k.mCurrent = false;
    double d;
    long long i;
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mTime = d;
    if (ParseKeyInt(TakeFirstToken(text, "::"), i)) k.mSelected = i != 0;
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mValue = d;
    if (ParseKeyInt(TakeFirstToken(text, "::"), i)) k.mType = ClampToInt32(i);
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mEase = d;
    return k;
}

void Key::WriteText(wxString& out) const {
    out << NumText::FormatG(mTime) << "::" << (mSelected ? 1 : 0) << "::" << NumText::FormatG(mValue)
        << "::" << static_cast<long>(mType) << "::" << NumText::FormatG(mEase);
}

wxString Key::ToText() const {
    wxString s;
    WriteText(s);
    return s;
}

bool Key::SetField(const wxString& word, const wxString& valueText) {
    double d;
    long long i;
    if (word == "SetValue") {
        if (ParseKeyReal(valueText, d)) mValue = d;
        return true;
    }
    if (word == "SetX") {
        if (ParseKeyReal(valueText, d)) mTime = d;
        return true;
    }
    if (word == "SetType") {
        if (ParseKeyInt(valueText, i)) mType = ClampToInt32(i);
        return true;
    }
    if (word == "SetEaseFactor") {
        if (ParseKeyReal(valueText, d)) mEase = d;
        return true;
    }
    return false;
}

const char* Key::MarkIconName() const {
    if (mType == KeyType_Step) return "TL_STEP";
    if (mType == KeyType_Hermite) return mEase == 0.0 ? "TL_HEMITE_EASE" : "TL_HEMITE_AUTO";
    return "TL_LINEAR";
}

namespace {
bool DrawMarkAt(wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double t, const char* icon, int index,
                int* xOut) {
    const int x = geom.TimeToX(t, x0);
    if (x < 5 || x + 4 >= geom.mWidth) return false;
    dc.DrawBitmap(GetPCIcon(icon, index), x - 4, h / 2 - 4, true);
    if (xOut) *xOut = x;
    return true;
}
} // namespace

bool Key::DrawMark(wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, int* x) const {
    return DrawMarkAt(dc, geom, x0, h, mTime, MarkIconName(), mSelected ? 1 : 0, x);
}

void Key::DrawDragMark(wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double offset) const {
    const double frameMax = gTimeCtrl ? gTimeCtrl->GetFrameMax() : 100;
    const double dragged = std::floor(frameMax * (offset + mTime) + 0.5) / frameMax;
    if (!std::isfinite(dragged) || (mTime - 1e-6 < dragged && dragged < mTime + 1e-6)) return;
    DrawMarkAt(dc, geom, x0, h, dragged, MarkIconName(), 0, nullptr);
}
