/*
 * Keeps the named theme colours as settings items and hands them to windows, device contexts and
 * OpenGL. The constructor registers the items with their default texts. GetColour finds an item
 * through FindColourItem and turns its text into a colour, and the drawing helpers build on
 * GetColour, so they share its fallbacks. SetColourText changes an item's text and records the
 * change for undo. MixColour stands apart: it blends two given colours and does not touch the
 * list.
 */
#include "param/clscolorprovider.h"

#include <GL/gl.h>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/window.h>

#include "core/clsnumclamp.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "platform/clsplatform.h"

ColorProvider::ColorProvider() {
    SetListName("ColorProvider");
    const wxString none;
    const wxString view = "VIEW3D::PROPERTY_RENDER";
    // A colour's value text holds red, green and blue from 0 to 255, separated by blanks. The key
    // carries the "=" that callers of GetColour leave out.
    AddItem(&mGuideObject, "GuideObject=", "51 179 51", none);
    AddItem(&mActive, "Active=", "242 196 9", none);
    AddItem(&mSelected, "Selected=", "0 128 255", none);
    AddItem(&mTextActive, "TextActive=", "250 236 188", none);
    AddItem(&mTextSelected, "TextSelected=", "209 226 242", none);
    AddItem(&mText, "Text=", "0 0 0", none);
    AddItem(&mTextWeak, "TextWeak=", "128 128 128", none);
    AddItem(&mError, "Error=", "255 128 128", none);
    AddItem(&mWarning, "Warning=", "255 255 192", none);
    AddItem(&mBasePanel, "BasePanel=", "216 216 216", none);
    AddItem(&mEditPanel, "EditPanel=", "196 196 196", none);
    AddItem(&mBarPanel, "BarPanel=", "240 240 240", none);
    AddItem(&mTextPanel, "TextPanel=", "255 255 255", none);
    AddItem(&mGLBG, "GLBG=", "0 0 51", view);
    AddItem(&mMaskBG, "MaskBG=", "0 0 0", view);
    AddItem(&mGLGrid, "GLGrid=", "128 128 128", none);
    AddItem(&mClrX, "ClrX=", "255 244 244", none);
    AddItem(&mClrY, "ClrY=", "244 255 244", none);
    AddItem(&mClrZ, "ClrZ=", "244 244 255", none);
    AddItem(&mGLBGAlphaType, "GLBGAlphaType=", "0", view);
}

namespace {
// Whether the key without its "=" signs is the name; compared in place, since
// panels ask for colours on every paint.
bool KeyNames(const wxString& key, const wxString& name) {
    auto n = name.begin();
    // The name iterator advances with the key's characters other than "=". For the key
    // "TextActive=" and the name "Text" the name runs out at "A" and the test fails; for "Text="
    // and "TextWeak" the key runs out first and the final check fails.
    for (const wxUniChar c : key) {
        if (c == '=') continue;
        if (n == name.end() || *n != c) return false;
        ++n;
    }
    return n == name.end();
}
} // namespace

ConfItem* ColorProvider::FindColourItem(const wxString& name) const {
    for (ConfItem* it : mItems)
        if (KeyNames(it->mKey, name)) return it;
    return nullptr;
}

wxColour ColorProvider::GetColour(const wxString& name) const {
    if (name == "Null") return wxNullColour;
    if (name == "Black") return *wxBLACK;
    const ConfItem* it = FindColourItem(name);
    if (!it) return wxColour(128, 128, 128, 255);
    // Every writer keeps three numbers; a shorter value reads its missing
    // channels as 0 rather than failing a paint.
    std::vector<int32_t> v = it->GetIntVector();
    v.resize(3, 0);
    // The mask keeps the low eight bits, so a number outside 0 to 255 wraps instead of saturating:
    // 300 reads as 44 and -1 as 255.
    return wxColour(static_cast<unsigned char>(v[0] & 0xFF), static_cast<unsigned char>(v[1] & 0xFF),
                    static_cast<unsigned char>(v[2] & 0xFF), 255);
}

std::vector<float> ColorProvider::GetColourRGBA(const wxString& name, bool withAlpha) const {
    wxColour c = GetColour(name);
    std::vector<float> out(3, 0.0f);
    // The invalid colour that "Null" gives leaves the three zeros standing, so it comes out as
    // black here.
    if (c.IsOk()) {
        out[0] = static_cast<float>(c.Red()) / 255.0f;
        out[1] = static_cast<float>(c.Green()) / 255.0f;
        out[2] = static_cast<float>(c.Blue()) / 255.0f;
    }
    if (withAlpha) out.push_back(1.0f);
    return out;
}

void ColorProvider::SetGLColour(const wxString& name) const {
    // glColor4fv reads four floats, so the alpha has to be requested; with three the call would
    // read past the vector.
    std::vector<float> c = GetColourRGBA(name, true);
    glColor4fv(c.data());
}

namespace {
// Sets a window's background when it differs; `drawn` for windows painted
// from the colour alone.
void ApplyBackground(wxWindow* window, const wxColour& c, bool drawn) {
    if (!window) return;
    wxColour cur = window->GetBackgroundColour();
    // Two invalid colours count as equal, and channels are compared only when both colours are
    // valid.
    bool same = c.IsOk() == cur.IsOk() && (!c.IsOk() || (c.Red() == cur.Red() && c.Green() == cur.Green() &&
                                                         c.Blue() == cur.Blue() && c.Alpha() == cur.Alpha()));
    if (same) return;
    if (drawn)
        Platform::SetDrawnBackground(*window, c);
    else
        window->SetBackgroundColour(c);
    // Reached only after a real change, so setting the same colour again causes no repaint.
    window->Refresh(true);
}
} // namespace

void ColorProvider::SetBackground(wxWindow* window, const wxString& name) const {
    if (window) ApplyBackground(window, GetColour(name), false);
}

void ColorProvider::SetPanelBackground(wxWindow* window, const wxString& name) const {
    if (window) ApplyBackground(window, GetColour(name), true);
}

void ColorProvider::SetBrush(wxDC& dc, const wxString& name) const {
    // This is the brush wxDC::Clear fills with; the brush for drawn shapes stays as it was.
    dc.SetBackground(wxBrush(GetColour(name), wxBRUSHSTYLE_SOLID));
}

void ColorProvider::SetTextColour(wxDC& dc, bool selected) const {
    dc.SetTextForeground(GetColour(selected ? "Selected" : "Text"));
}

void ColorProvider::SetColourText(const wxString& name, const wxString& text) {
    ConfItem* it = FindColourItem(name);
    if (!it) return;
    wxString before, after;
    // The block text on both sides of the change serves as undo and redo text, and comparing the
    // two keeps an edit without effect out of the history.
    it->WriteBlock(before);
    it->SetValue(text);
    it->WriteBlock(after);
    if (before == after) return;
    // The change is made already: record it and step over it without replaying.
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(before, after);
    history.AdvanceCursor();
}

// With t from 0 to 1 this is a plain blend: 100 and 200 at t = 0.25 give 125. At t = 1.5 the 200
// is first raised to 300 and clamped to 255, then t becomes 1, so the result is 255 whatever a
// holds.
wxColour MixColour(const wxColour& a, const wxColour& b, double t) {
    double br = b.Red(), bg = b.Green(), bb = b.Blue();
    // A NaN or huge factor must not reach an integer cast: it is clamped.
    if (t > 1.0) {
        br = NumClamp::ToInt(br * t, 0, 255, 0);
        bg = NumClamp::ToInt(bg * t, 0, 255, 0);
        bb = NumClamp::ToInt(bb * t, 0, 255, 0);
        t = 1.0;
    }
    auto mix = [t](double x, double y) {
        return static_cast<unsigned char>(NumClamp::ToInt(x * (1.0 - t) + y * t, 0, 255, 0));
    };
    return wxColour(mix(a.Red(), br), mix(a.Green(), bg), mix(a.Blue(), bb), 255);
}
