#pragma once
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "param/clsattribute.h"
#include "param/clsparamgroup.h"

class LineSource;

// Maps a normalised data value in 0..1 to a colour and an alpha. The curve is
// an attribute and, at once, the parameter group of its colour channels: both
// parts share one settings list and one "Name=" item, so the attribute layer
// finds the channel group under the curve's own name. Key times of the
// channels are data positions, not times. The attribute part carries one
// animated group "Range" (min, max): the data interval mapped onto the curve.
class ColorCurve_cls : public Attribute_cls, public ParamGroup {
public:
    ColorCurve_cls(const wxString& name, const wxArrayString& channelNames);
    ~ColorCurve_cls() override;

    // The curve's name is its attribute's, which its own block may set.
    bool HasFixedName() const override { return false; }

    // Colour at data value x (opaque); the alpha goes to `alpha` when given,
    // capped at 1 only when `clampAlpha` is set (never below 0).
    wxColour EvaluateColour(double x, double* alpha = nullptr, bool clampAlpha = false);
    // Bakes the curve into a 1-D texture of 1025 samples when the keys, the
    // range at the current time or the options changed since the last bake.
    // The caller binds GetTextureId(). Needs a current GL context.
    void UpdateTexture(bool repeat, float alphaFactor, bool useRange);

    // One line of command text; a "ReadColorCurve" block pulls its further
    // lines from `lines`. With `requireName` a block of another curve is
    // refused (false, nothing read); without it the curve takes the block's name.
    bool ReadBlock(LineSource& lines, const wxString& first, const wxString& rest, bool requireName);
    void WriteBlock(wxString& out);
    // True when the text held a curve block that was read.
    bool ReadFromText(const wxString& text, bool requireName);
    // Copies only between curves of the same name.
    void CopyFrom(ColorCurve_cls& source);
    // Makes this curve equal to `source` as one undoable step; `ownerPath` is
    // the command path of the object owning this curve. Without `applyAlpha`
    // the applied curve is opaque. The source is left as it was, except that
    // it takes this curve's range and name.
    void ApplyCurve(ColorCurve_cls& source, wxString ownerPath, bool applyAlpha);
    // Applies the curve block of the text; false, and nothing recorded or
    // changed, when the text holds none.
    bool ApplyText(const wxString& text, const wxString& ownerPath);

    ParamGroup* GetRangeGroup() const { return GetGroup(0); }

    AttributeFamily GetFamily() const override { return AttributeFamily::ColorCurve; }
    ParamGroup* GetOwnChannelGroup() override { return this; }
    // In an object's properties block the curve keeps its own block form; a
    // block of another curve is not taken.
    void WriteInObjectBlock(wxString& out) override { WriteBlock(out); }
    bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        return ReadBlock(lines, first, rest, true);
    }

    // The baked 1-D texture (0 before the first bake) and what it was baked from.
    uint32_t GetTextureId() const { return mTextureId; }
    const wxString& GetTextureSignature() const { return mTextureSignature; }

private:
    uint32_t mTextureId = 0;
    wxString mTextureSignature;
};

// "R", "G", "B", "A".
wxArrayString RGBAChannelNames();
