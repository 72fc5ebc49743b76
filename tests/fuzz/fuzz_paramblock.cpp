// Parameter-group and colour-curve blocks: a block read into a fresh group
// or curve is written, read into another fresh one and written again; the
// two texts must be identical. Clipboard key text ("CopyParamGroup::") is
// pasted into a fresh group and checked the same way. The keyed values are
// evaluated across the unit interval.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "fuzz/fuzzsupport.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clscolorcurve.h"

namespace {

wxArrayString Dims() {
    wxArrayString a;
    for (const char* n : {"x", "y", "z"})
        a.Add(n);
    return a;
}

wxString BlockOf(ParamGroup& g) {
    wxString s;
    g.WriteBlock(s);
    return s;
}

wxString BlockOf(ColorCurve_cls& c) {
    wxString s;
    c.WriteBlock(s);
    return s;
}

void ExpectSame(const wxString& first, const wxString& second) {
    if (first == second) return;
    fuzz::FailWithTexts(first, second, "block write -> read -> write is not a fixed point");
}

// The keyed values only: stored scripts are not run here.
void EvaluateAcross(ParamGroup& g) {
    for (double t : {-0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5})
        g.Evaluate(t, false);
}

wxString GroupName(const wxString& firstLineRest) {
    wxString rest = firstLineRest;
    const wxString name = TakeFirstToken(rest, "::");
    return name.empty() ? wxString("Position") : name;
}

void GroupRoundTrip(const wxString& text, const wxString& name, bool paste) {
    ParamGroup group(name, Dims());
    LineSource lines(text);
    wxString line;
    lines.ReadLine(line);
    if (paste)
        group.PasteBlockLines(lines, 0.25, 0.0, "Obj::Box::" + name);
    else
        group.ReadBlockLines(lines);
    EvaluateAcross(group);
    const wxString first = BlockOf(group);
    // A group keeps its name whatever its own settings say, or its block
    // would be written under a name no owner answers.
    if (group.GetName() != name) fuzz::Fail("a fixed group was renamed by its own settings");

    // As an owner does: the block goes to the group of the name it reads.
    ParamGroup fresh(name, Dims());
    LineSource again(first);
    again.ReadLine(line);
    if (line == "ReadParamGroup::" + name) fresh.ReadBlockLines(again);
    ExpectSame(first, BlockOf(fresh));
}

void CurveRoundTrip(const wxString& text) {
    ColorCurve_cls curve("Heat", RGBAChannelNames());
    curve.ReadFromText(text, false);
    curve.mUseExpr.SetValue("0");
    EvaluateAcross(curve);
    for (double x : {0.0, 0.3, 0.5, 1.0}) {
        double alpha = 0.0;
        curve.EvaluateColour(x, &alpha, true);
    }
    const wxString first = BlockOf(curve);
    if (curve.GetRangeGroup()->GetName() != "Range") fuzz::Fail("the curve's range group was renamed");

    ColorCurve_cls fresh("Heat", RGBAChannelNames());
    fresh.ReadFromText(first, false);
    ExpectSame(first, BlockOf(fresh));
}

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    fuzz::Globals globals;
    ParamGroup g("Position", Dims());
    seed(BlockOf(g).utf8_string());
    const double rows[] = {0, 0, 0, 0, 0, 0.2, 1, -2, 3, 0, 0.6, 4, 5, -6, 0, 1, 0.5, 0.5, 0.5, 0};
    g.LoadKeyTable(4, rows);
    g.mDims[1].EditKey(1, [](Key& k) {
        k.mType = KeyType_Hermite;
        k.mEase = 0.5;
    });
    g.mDims[2].EditKey(2, [](Key& k) { k.mType = KeyType_Step; });
    g.mDims[0].SetKeySelected(2, true);
    g.mDims[2].SetKeySelected(3, true);
    g.mExpression.SetValue("return x*2,y,z");
    seed(BlockOf(g).utf8_string());
    wxString clip;
    g.CopySelectedKeys(clip, "Obj::Box::Position");
    seed(clip.utf8_string());

    ColorCurve_cls curve("Heat", RGBAChannelNames());
    seed(BlockOf(curve).utf8_string());
    const double stops[] = {0, 0, 0, 0.5, 0.2, 0.4, 1, 0.25, 0, 0.8, 1, 0.9, 0.7, 0.1, 1};
    curve.LoadKeyTable(3, stops);
    curve.mDims[1].EditKey(1, [](Key& k) { k.mType = KeyType_Hermite; });
    curve.mDims[2].EditKey(0, [](Key& k) { k.mType = KeyType_Step; });
    const double range[] = {0, -1, 3, 0, 0, 1, 0, 5, 0, 0};
    curve.GetRangeGroup()->LoadKeyTable(2, range);
    seed(BlockOf(curve).utf8_string());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Globals globals;
    wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (text.empty() && size) return 0;
    text.Replace("\r", "");
    wxString rest = text.BeforeFirst('\n');
    const wxString first = TakeFirstToken(rest, "::");
    if (first == "ReadColorCurve")
        CurveRoundTrip(text);
    else if (first == "CopyParamGroup")
        GroupRoundTrip(text, "Position", true);
    else
        GroupRoundTrip(text, GroupName(rest), false);
    return 0;
}
