#pragma once
// Vertical scrolling of a custom-drawn list taller than its window: the list
// draws its rows shifted by an offset and a thin bar of its own at the right.
#include <vector>

#include "timeline/clsclickinfoctrl.h"

class wxBitmap;
class wxDC;
class wxMouseEvent;
class wxString;
class wxWindow;

class ScrollPanel_cls : public ClickInfoCtrl_cls {
public:
    explicit ScrollPanel_cls(wxWindow* owner) : mOwnerWindow(owner) {}

    // A motion with a button held: moves the content with the pointer, or the
    // bar (content at the content-to-window ratio) with barDrag.
    void OnMouse(const wxMouseEvent& event, bool contentDrag, bool barDrag);
    // True when the owner should repaint.
    bool OnWheel(const wxMouseEvent& event);
    void DrawScrollBar(wxDC& dc, bool forceDark) const;
    // Brings the offset into [min(0, H - T), 0].
    void ClampOffset();
    // Stores the window's height H; a window that changed its height brings
    // the offset into range, so a grown window shows no gap under the last row.
    void SetClientHeight(int height);

    wxWindow* mOwnerWindow; // not owned
    bool mBarDrag = false;
    bool mBarHover = false;
    int mClientW = 0;
    int mClientH = 0;
    int mContentH = 0;
    float mOffset = 0.0f;
};

// Draws the bitmap at (x, y) and appends its rectangle to the list.
void DrawRowIcon(std::vector<wxRect>& rects, wxDC& dc, const wxBitmap& bitmap, int x, int y);
// Draws a row label at (x, y) measured with `measure`; with highlight a box in
// the current brush goes under it first. Appends the label's hit rectangle
// (at least 30 pixels wide) and returns the text width.
int DrawRowLabel(std::vector<wxRect>& rects, wxDC& dc, wxDC& measure, const wxString& text, int x, int y,
                 bool highlight);
