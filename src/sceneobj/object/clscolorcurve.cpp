#include "sceneobj/object/clscolorcurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/clsconftextformat.h"
#include "core/clslinesource.h"
#include "core/clsnumclamp.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "mygl/clsglextention.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"

namespace {

constexpr int kTextureSamples = 1025;

// NaN (a curve evaluated at a NaN time, say) reads as 0.
double Clamp01(double v) {
    if (!(v >= 0.0)) return 0.0;
    if (v > 1.0) return 1.0;
    return v;
}

// min and max of a range group at t; (0, 1) when the group is missing.
void RangeAt(ParamGroup* range, double t, double& lo, double& hi) {
    lo = 0.0;
    hi = 1.0;
    if (!range) return;
    const std::vector<double> v = range->Evaluate(t, true);
    if (v.size() > 0) lo = v[0];
    if (v.size() > 1) hi = v[1];
}

} // namespace

wxArrayString RGBAChannelNames() {
    wxArrayString a;
    for (const char* c : {"R", "G", "B", "A"})
        a.Add(c);
    return a;
}

ColorCurve_cls::ColorCurve_cls(const wxString& name, const wxArrayString& channelNames)
    : Attribute_cls("ColorCurve_cls", name), ParamGroup(name, channelNames) {
    SetListName("SceneObj::" + name + "::ColorCurve");
    AddParamGroup(CreateParamGroup("Range", "min", "max"), 0.0, 1.0, 0.0);
    // Moved colour keys snap to 1/1024 of the data axis, not to whole frames.
    mSnap = true;
}

ColorCurve_cls::~ColorCurve_cls() {
    // Without a current context the texture goes with the context that made it.
    if (mTextureId != 0 && Platform::HasCurrentGLContext()) {
        GLuint id = mTextureId;
        ::glDeleteTextures(1, &id);
    }
    mTextureId = 0;
}

// ---------------------------------------------------------------- evaluation

wxColour ColorCurve_cls::EvaluateColour(double x, double* alpha, bool clampAlpha) {
    std::vector<double> v = Evaluate(x, true);
    v.resize(4, 0.0);
    for (int i = 0; i < 3; ++i)
        v[static_cast<size_t>(i)] = Clamp01(v[static_cast<size_t>(i)]);
    double a = v[3];
    if (a < 0.0) a = 0.0;
    if (clampAlpha && a > 1.0) a = 1.0;
    if (alpha) *alpha = a;
    return wxColour(NumClamp::UnitToByte(v[0]), NumClamp::UnitToByte(v[1]), NumClamp::UnitToByte(v[2]), 255);
}

void ColorCurve_cls::UpdateTexture(bool repeat, float alphaFactor, bool useRange) {
    const double t = SceneTimeNow();
    double lo, hi;
    RangeAt(GetRangeGroup(), t, lo, hi);
    wxString signature = GetRevisionText();
    signature << NumText::FormatG(lo) << NumText::FormatG(hi) << (repeat ? 1 : 0)
              << NumText::FormatF(alphaFactor) << (useRange ? 1 : 0);
    if (signature != mTextureSignature) {
        if (mTextureId != 0) {
            GLuint id = mTextureId;
            ::glDeleteTextures(1, &id);
            mTextureId = 0;
        }
        mTextureSignature = signature;
    }
    if (mTextureId != 0) return;

    GLuint id = 0;
    ::glGenTextures(1, &id);
    mTextureId = id;
    std::vector<uint16_t> samples(static_cast<size_t>(kTextureSamples) * 4);
    for (int i = 0; i < kTextureSamples; ++i) {
        double x = i / 1025.0;
        if (useRange) {
            double rlo, rhi;
            RangeAt(GetRangeGroup(), SceneTimeNow(), rlo, rhi);
            const double d = rhi - rlo;
            x = (d == 0.0) ? 1.0 : (x - rlo) / d;
        }
        if (repeat) x -= std::floor(x);
        std::vector<double> v = Evaluate(x, true);
        v.resize(4, 0.0);
        for (double& c : v)
            c = Clamp01(c);
        uint16_t* s = &samples[static_cast<size_t>(i) * 4];
        for (int c = 0; c < 3; ++c)
            s[c] = NumClamp::UnitToWord(v[static_cast<size_t>(c)]);
        // A NaN alpha factor gives a transparent sample.
        s[3] = NumClamp::UnitToWord(static_cast<float>(alphaFactor * v[3]));
    }
    ::glEnable(GL_TEXTURE_1D);
    ::glBindTexture(GL_TEXTURE_1D, id);
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    ::glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, kTextureSamples, 0, GL_RGBA, GL_UNSIGNED_SHORT, samples.data());
}

// ---------------------------------------------------------------- text

void ColorCurve_cls::WriteBlock(wxString& out) {
    out << "ReadColorCurve::" << GetName() << "::Begin\n";
    Attribute_cls::WriteBlock(out);
    ParamGroup::WriteBlock(out);
    out << "ReadColorCurve::End\n";
}

bool ColorCurve_cls::ReadBlock(LineSource& lines, const wxString& first, const wxString& rest,
                               bool requireName) {
    // The curve's name heads its block: a text may rename it, but not to a
    // name that no reader would find again.
    const NameGuard name(*this);
    if (ReadBlockLine(lines, first, rest)) {
        // Settings may change what a bake shows: the next one must not be skipped.
        if (!mDims.empty()) mDims[0].MarkEdited();
        return true;
    }
    if (first != "ReadColorCurve") return false;
    wxString r = rest;
    const wxString blockName = TakeFirstToken(r, "::");
    if (requireName) {
        if (blockName != GetName()) return false;
    } else {
        mNameItem.SetValue(blockName);
    }
    wxString line;
    while (lines.ReadLine(line)) {
        wxString lineRest = line;
        const wxString token = TakeFirstToken(lineRest, "::");
        if (Attribute_cls::ReadBlock(lines, token, lineRest)) continue;
        if (token == "ReadParamGroup") {
            // The group name on this line is not compared: the channel block
            // of a renamed curve still belongs here.
            ParamGroup::ReadBlockLines(lines);
            continue;
        }
        if (token == "ReadColorCurve") break;
    }
    return true;
}

bool ColorCurve_cls::ReadFromText(const wxString& text, bool requireName) {
    LineSource lines(text);
    wxString line;
    bool read = false;
    while (lines.ReadLine(line)) {
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        if (first == "ReadColorCurve") {
            // Only an opening line "ReadColorCurve::<name>::Begin" starts a
            // curve; the bare word or an end line is no curve.
            wxString opening = rest;
            if (TakeFirstToken(opening, "::").empty() || opening != "Begin") continue;
        }
        if (ReadBlock(lines, first, rest, requireName) && first == "ReadColorCurve") read = true;
    }
    return read;
}

void ColorCurve_cls::CopyFrom(ColorCurve_cls& source) {
    wxString text;
    source.WriteBlock(text);
    ConfTextFormatScope format(ConfTextFormat::Escaped); // the text was just written
    ReadFromText(text, true);
}

namespace {
// Reads a group block (as WriteBlock makes it) into a group.
void ReadGroupText(ParamGroup& group, const wxString& text) {
    ConfTextFormatScope format(ConfTextFormat::Escaped);
    LineSource lines(text);
    wxString opening;
    lines.ReadLine(opening);
    group.ReadBlockLines(lines);
}
} // namespace

void ColorCurve_cls::ApplyCurve(ColorCurve_cls& source, wxString ownerPath, bool applyAlpha) {
    ownerPath << "::";
    // The source is lent for the redo text only: it may be a program-wide
    // preset, which must stay as it is. Its alpha, range and name go back at
    // the end.
    std::vector<double> savedAlpha;
    Param* sourceAlpha = source.mDims.size() > 3 ? &source.mDims[3] : nullptr;
    if (!applyAlpha && sourceAlpha) {
        // Without applied alpha the curve arrives opaque.
        for (int i = 0; i < sourceAlpha->KeyCount(); ++i) {
            savedAlpha.push_back(sourceAlpha->GetKey(i).mValue);
            sourceAlpha->EditKey(i, [](Key& k) { k.mValue = 1.0; });
        }
    }
    ParamGroup* sourceRange = source.GetGroupCount() > 0 ? source.GetGroup(0) : nullptr;
    wxString savedRange;
    if (GetGroupCount() > 0 && sourceRange) {
        // The applied curve keeps this curve's range.
        sourceRange->WriteBlock(savedRange);
        wxString rangeText;
        GetGroup(0)->WriteBlock(rangeText);
        ReadGroupText(*sourceRange, rangeText);
    }
    // The redo text must address this curve.
    const wxString savedName = source.GetName();
    source.mNameItem.SetValue(GetName());

    wxString undo = ownerPath;
    WriteBlock(undo);
    wxString redo = ownerPath;
    source.WriteBlock(redo);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.Step(+1);

    if (sourceAlpha) {
        for (size_t i = 0; i < savedAlpha.size() && i < sourceAlpha->GetKeys().size(); ++i)
            sourceAlpha->EditKey(static_cast<int>(i), [&](Key& k) { k.mValue = savedAlpha[i]; });
    }
    if (!savedRange.empty()) ReadGroupText(*sourceRange, savedRange);
    source.mNameItem.SetValue(savedName);
}

bool ColorCurve_cls::ApplyText(const wxString& text, const wxString& ownerPath) {
    ColorCurve_cls temporary(GetName(), RGBAChannelNames());
    if (!temporary.ReadFromText(text, false)) return false;
    ApplyCurve(temporary, ownerPath, true);
    return true;
}
