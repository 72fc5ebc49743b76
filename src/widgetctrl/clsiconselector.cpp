/*
 * Draws a row of equally sized icons with a caption beside it and lets a left press select one.
 * Draw, PickAt and IconAt share one layout, a pitch of icon width plus one pixel, so a change to
 * it must reach all three. A pick updates mSelected and then notifies the parent.
 */
#include "widgetctrl/clsiconselector.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "platform/clsplatform.h"

wxBEGIN_EVENT_TABLE(IconSelector_cls, wxPanel)
    EVT_PAINT(IconSelector_cls::OnPaint)
    EVT_MOUSE_EVENTS(IconSelector_cls::OnMouse)
wxEND_EVENT_TABLE()

namespace {
const wxColour kBackground(216, 216, 216);
}

IconSelector_cls::IconSelector_cls(wxWindow* parent, wxWindowID, int selected, const wxArrayString& iconIds,
                                   const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, 0, "panel"), mIconIds(iconIds), mSelected(selected) {
    // Icons are square and take the requested height as their side, or 16 when the height is left
    // at its default.
    mIconWidth = size.y == -1 ? 16 : size.y;
    mIconHeight = mIconWidth;
    Platform::SetDrawnBackground(*this, kBackground);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void IconSelector_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

// Captions, once given, replace the counter, even if the selection has none. Otherwise the
// zero-based index is shown: 3 of 8 icons reads "3/8".
wxString IconSelector_cls::CaptionText() const {
    if (!mCaptions.empty()) {
        if (mSelected >= 0 && static_cast<size_t>(mSelected) < mCaptions.size()) return mCaptions[mSelected];
        return wxString();
    }
    const int n = static_cast<int>(mIconIds.size());
    if (n > 0) return wxString::Format("%d/%d", mSelected, n);
    return wxString();
}

void IconSelector_cls::Draw(wxDC& dc) {
    const wxSize client = GetClientSize();
    mClientWidth = client.x;
    mClientHeight = client.y;
    // PickAt tests against this count, so a press selects nothing until the strip has been painted
    // once.
    mIconCount = static_cast<int32_t>(mIconIds.size());
    const int w = mIconWidth, h = mIconHeight;
    const int d = (client.y - h) / 2;

    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetPen(wxPen(wxColour(128, 128, 164), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Neighbouring frames share a line: at icon width 16 they start at 0 and 17, each 18 wide.
    for (int i = 0; i < mIconCount; ++i)
        dc.DrawRectangle(i * (w + 1), d - 1, w + 2, h + 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour active = REQUIRE_GLOBAL(gColorProvider).GetColour("Active");
    for (int i = 0; i < mIconCount; ++i) {
        dc.SetBrush(wxBrush(active));
        if (i == mSelected) dc.DrawRectangle(i * (w + 1) + 1, d, w, h);
        const wxBitmap bmp = wxArtProvider::GetBitmap(mIconIds[i], "wxART_OTHER_C", wxSize(w, h));
        if (bmp.IsOk()) dc.DrawBitmap(bmp, i * (w + 1) + 1, d, false);
    }
    const wxString caption = CaptionText();
    if (!caption.empty()) dc.DrawText(caption, mIconCount * w + 12, (client.y - 14) / 2);
}

bool IconSelector_cls::PickAt(int x) {
    // Division truncates towards zero, so a slightly negative x would otherwise select the first
    // icon.
    if (x < 0) return false;
    const int i = x / (mIconWidth + 1);
    if (i >= mIconCount) return false;
    mSelected = i;
    return true;
}

int IconSelector_cls::IconAt(int x) const {
    if (x < 0) return -1;
    const int i = x / (mIconWidth + 1);
    return i < static_cast<int>(mIconIds.size()) ? i : -1;
}

void IconSelector_cls::ShowTipAt(int x) {
    // The icons carry no text: the hovered one is named by its caption.
    const int i = IconAt(x);
    const wxString tip = i >= 0 && static_cast<size_t>(i) < mCaptions.size() ? mCaptions[i] : wxString();
    // Runs on every mouse move; an unchanged tip is left alone rather than set again.
    if (tip == GetToolTipText()) return;
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(tip);
}

void IconSelector_cls::OnMouse(wxMouseEvent& event) {
    if (event.Moving()) ShowTipAt(event.GetX());
    if (!event.LeftDown()) return;
    if (!PickAt(event.GetX())) return;
    if (wxWindow* parent = GetParent()) {
        // The command carries no index, so the parent reads mSelected. Pressing the icon already
        // selected posts as well.
        wxCommandEvent pick(wxEVT_COMBOBOX, GetId());
        wxPostEvent(parent->GetEventHandler(), pick);
    }
    Refresh(false);
}
