/*
 * Paints an owner-drawn panel and turns clicks on it into button commands posted to the parent.
 * Draw chooses one look per paint: the curve swatch first, then the text frame when there are no
 * icon names, then the disabled icon, then the icon of the current state. OnMouse changes the
 * hover, press and state members that Draw reads and asks for a repaint, so the two meet only
 * through those members. The functions near the end build preconfigured toggles whose commands
 * carry the new state.
 */
#include "widgetctrl/clsbitmappanel.h"

#include <wx/intl.h>
#include <algorithm>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clscolorcurve.h"

wxBEGIN_EVENT_TABLE(BitmapPanel_cls, wxPanel)
    EVT_PAINT(BitmapPanel_cls::OnPaint)
    EVT_MOUSE_EVENTS(BitmapPanel_cls::OnMouse) EVT_MAGNIFY(BitmapPanel_cls::OnMouse)
wxEND_EVENT_TABLE()

BitmapPanel_cls::BitmapPanel_cls(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // Made in two steps so that the font and colour handed down from the
    // parent at creation already reach the overrides below.
    Create(parent, id, pos, size, wxBORDER_NONE, "panel");
    // wxAutoBufferedPaintDC needs this style; it also stops the system from erasing the background
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
}

BitmapPanel_cls::~BitmapPanel_cls() = default;

bool BitmapPanel_cls::SetBackgroundColour(const wxColour& colour) {
    return Platform::SetDrawnBackground(*this, colour);
}

bool BitmapPanel_cls::SetFont(const wxFont& font) {
    return Platform::SetDrawnFont(*this, font);
}

// Without a pressed name the plain one is stored twice, so both lists stay equally long and one
// state index serves both.
void BitmapPanel_cls::AddImageNames(const wxString& name, const wxString* pressedName) {
    mIconNames.push_back(name);
    mPressedIconNames.push_back(pressedName ? *pressedName : name);
}

// The flag is kept apart from the watched pointer: when the curve is deleted the pointer reads
// null but the flag stays set, so Draw does not fall back to the button look.
void BitmapPanel_cls::SetColorCurve(ColorCurve_cls* curve) {
    mColorCurve = curve;
    mIsSwatch = curve != nullptr;
    Refresh(true);
}

// Replaces state 0 only; further states keep their icons. An empty list first gets a placeholder
// so that index 0 exists.
void BitmapPanel_cls::SetImageNames(const wxString& name, const wxString* pressedName) {
    if (mIconNames.empty()) mIconNames.emplace_back();
    if (mPressedIconNames.empty()) mPressedIconNames.emplace_back();
    mIconNames[0] = name;
    mPressedIconNames[0] = pressedName ? *pressedName : name;
    Refresh(true);
}

void BitmapPanel_cls::SetBackgroundColourIfChanged(wxColour colour) {
    const wxColour cur = GetBackgroundColour();
    // Two invalid colours count as equal, and the channels are read only when both colours are
    // valid.
    const bool same = colour.IsOk() == cur.IsOk() &&
                      (!colour.IsOk() || (colour.Red() == cur.Red() && colour.Green() == cur.Green() &&
                                          colour.Blue() == cur.Blue() && colour.Alpha() == cur.Alpha()));
    if (same) return;
    SetBackgroundColour(colour);
    Refresh(true);
}

void BitmapPanel_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    // Draw can return early without drawing anything, so the buffer must already hold the
    // background.
    dc.Clear();
    Draw(dc);
}

void BitmapPanel_cls::Draw(wxDC& dc) {
    const wxSize cs = GetClientSize();
    mClientSize = cs;
    const int w = cs.x, h = cs.y;
    int iw, ih;
    // Without a fixed image size the icon fills the client area less the margins: 20x20 with
    // margin 1 gives 18x18. With a fixed size the margin is overwritten to centre the image: 16x16
    // in 20x20 gives margin 2.
    if (mImageSize == wxSize(-1, -1)) {
        iw = w - 2 * mMargin.x;
        ih = h - 2 * mMargin.y;
    } else {
        iw = mImageSize.x;
        ih = mImageSize.y;
        mMargin = wxSize((w - iw) / 2, (h - ih) / 2);
    }
    if (iw < 0 || ih < 0) return;
    if (mIsSwatch) {
        DrawColourStrip(dc, w, h);
        return;
    }
    const wxColour selected = REQUIRE_GLOBAL(gColorProvider).GetColour("Selected");
    if ((mPressHighlight && mPressed) || (mHoverHighlight && mHovered)) {
        // A press wins over a hover and mixes in more of the selected colour. The tint goes down
        // before icon or caption, so it shows through their transparent parts.
        const double t = (mPressHighlight && mPressed) ? 0.5 : 0.2;
        const wxColour tint = MixColour(GetBackgroundColour(), selected, t);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(tint));
        dc.DrawRectangle(0, 0, w, h);
    }
    if (mIconNames.empty()) {
        DrawTextLook(dc, w, h);
        return;
    }
    // IsEnabled is false also under a disabled ancestor.
    if (!IsEnabled() && !mDisabledIcon.empty()) {
        // One disabled icon stands for every state, and the border is left out. Without such a
        // name a disabled panel keeps its normal icon.
        wxBitmap bmp = wxArtProvider::GetBitmap(mDisabledIcon, wxART_OTHER, wxSize(iw, ih));
        if (bmp.IsOk()) dc.DrawBitmap(bmp, mMargin.x, mMargin.y, true);
        return;
    }
    const size_t idx = static_cast<size_t>(mStateIndex);
    // An empty name is a valid state without a picture: only background and highlight remain.
    if (mStateIndex < 0 || idx >= mIconNames.size() || mIconNames[idx].empty()) return;
    // The lists grow in pairs; a missing pressed name falls back to the plain one.
    const wxString& name =
        (mPressed && idx < mPressedIconNames.size()) ? mPressedIconNames[idx] : mIconNames[idx];
    wxBitmap bmp = wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(iw, ih));
    if (bmp.IsOk()) dc.DrawBitmap(bmp, mMargin.x, mMargin.y, true);
    if (mBorder) {
        dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(1, 1, w - 2, h - 2);
    }
}

// The transparent brush keeps the highlight tint that Draw has already laid down visible inside
// the two frames.
void BitmapPanel_cls::DrawTextLook(wxDC& dc, int w, int h) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(196, 196, 196)));
    dc.DrawRectangle(0, 0, w, h);
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.DrawRectangle(1, 1, w - 2, h - 2);
    if (!mCaption.empty()) dc.DrawLabel(mCaption, wxRect(0, 0, w, h), wxALIGN_CENTER);
}

// A release counts as a click only if mPressed is still set, so a press begun elsewhere, or one
// that left the panel, does nothing.
void BitmapPanel_cls::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        mHovered = 0;
        Refresh(true);
        // Leaving cancels a press: no click follows.
        mPressed = 0;
        if (mPressHighlight) Refresh(true);
    } else if (type == wxEVT_ENTER_WINDOW) {
        mHovered = 1;
        Refresh(true);
    }
    if (type == wxEVT_LEFT_DOWN) {
        // Recorded even when press highlighting is off, because the click test below depends on
        // it; only the repaint is optional.
        mPressed = 1;
        if (mPressHighlight) Refresh(true);
    }
    // A double click arrives in place of the second press, so it counts as a click itself.
    // Clearing mPressed below keeps the release after it from counting again: two quick clicks
    // advance the state twice.
    const bool click = (type == wxEVT_LEFT_UP && mPressed) || type == wxEVT_LEFT_DCLICK;
    if (click) {
        ++mStateIndex;
        // With two icons the state runs 0, 1, 0; with one icon or none it stays 0.
        if (mStateIndex >= static_cast<int32_t>(mIconNames.size())) mStateIndex = 0;
        mPressed = 0;
        Refresh(true);
        if (mSendsCommands && GetParent()) {
            // Carries the state after the advance. Posting queues the command, so the parent's
            // handler runs only after this mouse handler has returned.
            wxCommandEvent cmd(wxEVT_BUTTON, GetId());
            cmd.SetInt(mStateIndex);
            cmd.SetString(mEventText);
            cmd.SetEventObject(this);
            wxPostEvent(GetParent()->GetEventHandler(), cmd);
        }
    }
    event.Skip();
}

namespace {
// The pressed list is stepped once per name without an end check, so it must be at least as long
// as the names list. The parent window owns the result.
BitmapPanel_cls* MakeToggle(wxWindow* parent, int id, const wxSize& size,
                            std::initializer_list<const char*> names,
                            std::initializer_list<const char*> pressed) {
    auto* b = new BitmapPanel_cls(parent, id, wxDefaultPosition, size);
    auto p = pressed.begin();
    for (const char* n : names) {
        const wxString pn = *p++;
        b->AddImageNames(n, &pn);
    }
    b->mSendsCommands = 1;
    return b;
}
} // namespace

// State 0 is the unpinned icon and state 1 the pinned one, so the first click sends 1 and the next
// 0.
BitmapPanel_cls* CreatePinButton(wxWindow* parent) {
    auto* b = MakeToggle(parent, CommandId::kPinToggle, wxSize(20, 20), {"wxART_UNPIN_N", "wxART_PIN_N"},
                         {"wxART_UNPIN_P", "wxART_PIN_P"});
    b->mMargin = wxSize(1, 1);
    b->SetToolTip(_("Keep showing this object"));
    return b;
}

// With a single icon each click sends state 0; only the click itself matters. An id of -1 selects
// the common drop-down command.
BitmapPanel_cls* CreateDropdownButton(wxWindow* parent, int id) {
    auto* b = MakeToggle(parent, id == -1 ? CommandId::kObjectDropDown : id, wxSize(14, 14),
                         {"wxART_DROPDOWN"}, {"wxART_DROPDOWN"});
    b->mPressHighlight = 0;
    b->mMargin = wxSize(1, 1);
    b->SetToolTip(_("Choose from a list"));
    return b;
}

BitmapPanel_cls* CreateShowButton(wxWindow* parent) {
    auto* b =
        MakeToggle(parent, CommandId::kShowHideToggle, wxSize(20, 20), {"wxART_SHOW"}, {"wxART_SHOW_P"});
    b->mMargin = wxSize(1, 1);
    b->SetToolTip(_("Show the side panel"));
    return b;
}

// Here the second icon is the linked state, not a pressed look, so both lists are the same. It
// starts disabled and ignores clicks until its owner enables it.
BitmapPanel_cls* CreateLinkButton(wxWindow* parent) {
    auto* b = MakeToggle(parent, CommandId::kLinkToggle, wxSize(16, 16), {"wxART_LINK_N", "wxART_LINK_P"},
                         {"wxART_LINK_N", "wxART_LINK_P"});
    b->SetDisabledArt("wxART_LINK_D");
    b->Disable();
    return b;
}

// Built like the link button, but with the caller's id, so that several locks under one parent can
// be told apart.
BitmapPanel_cls* CreateLockButton(wxWindow* parent, int id) {
    auto* b = MakeToggle(parent, id, wxSize(16, 16), {"wxART_LOCK_N", "wxART_LOCK_P"},
                         {"wxART_LOCK_N", "wxART_LOCK_P"});
    b->SetDisabledArt("wxART_LOCK_D");
    b->Disable();
    return b;
}

namespace {
// Colour channels of a curve may be extrapolated beyond 0..1; a swatch shows
// them at the nearest end instead of wrapping around.
unsigned char ToByte(double v) {
    // Written as a negated test so that NaN also gives 0. Values in between are truncated: 127.5
    // becomes 127.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}
} // namespace

// Samples the curve once per pixel column. The tangent cache is filled before the loop and cleared
// after it, so an exit added in between must clear it too.
void BitmapPanel_cls::DrawColourStrip(wxDC& dc, int w, int h) {
    ColorCurve_cls* curve = mColorCurve.get();
    if (!curve) return; // deleted: the background until the owner rebuilds the swatch
    ParamGroup& group = *curve;
    group.CacheTangents();
    const int mx = mMargin.x, my = mMargin.y;
    // When the margins use up the width the loop does not run, so the divisions by strip never see
    // zero.
    const int strip = w - 2 * mx;
    for (int e = 0; e < strip; ++e) {
        const double t = static_cast<double>(e) / strip;
        // The right edge uses the same formula as the next column's left edge, so truncation
        // cannot leave gaps between columns.
        const int x0 = static_cast<int>(t * strip + mx);
        const int x1 = static_cast<int>(static_cast<double>(e + 1) / strip * strip + mx);
        std::vector<double> v = group.Evaluate(t, true);
        // Missing channels become 0; a curve without alpha therefore shows only the checker board
        // in mode 1.
        v.resize(4, 0.0);
        double r = v[0], g = v[1], b = v[2], a = v[3];
        if (mStripMode == 0) {
            const wxColour c(ToByte(r * 255.0), ToByte(g * 255.0), ToByte(b * 255.0));
            dc.SetPen(wxPen(c));
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(x0, 0, x1 - x0, 24);
        } else if (mStripMode == 1) {
            // Alpha above 1 acts as brightness: red 0.4 with alpha 2 becomes 0.8 with alpha 1,
            // capped at 1.
            if (a > 1.0) {
                r = std::min(1.0, r * a);
                g = std::min(1.0, g * a);
                b = std::min(1.0, b * a);
                a = 1.0;
            }
            if (a < 0.0) a = 0.0;
            // Checks are 14 pixels wide, in greys 98 and 162, with the lower row swapped against
            // the upper one.
            const int cell = x0 / 14;
            const int greys[2] = {98 + 64 * (cell % 2), 98 + 64 * ((cell + 1) % 2)};
            // With height 24 and margin 2 the rows start at 2 and 12, each 10 high.
            const int tops[2] = {my, h / 2};
            for (int half = 0; half < 2; ++half) {
                // Red 1 at alpha 0.5 over grey 98 gives 127.5 + 49 = 176.5, drawn as 176.
                const double q = greys[half] * (1.0 - a);
                const wxColour c(ToByte(a * r * 255.0 + q), ToByte(a * g * 255.0 + q),
                                 ToByte(a * b * 255.0 + q));
                dc.SetPen(wxPen(c));
                dc.SetBrush(wxBrush(c));
                dc.DrawRectangle(x0, tops[half], x1 - x0, h / 2 - my);
            }
        }
    }
    if (mPressed && !mCaption.empty()) dc.DrawLabel(mCaption, wxRect(0, 0, w, h), wxALIGN_LEFT | wxALIGN_TOP);
    group.ClearTangentCache();
}
