/*
 * Keeps the scroll offset of a list drawn by its owner and turns drags and wheel turns into
 * changes of it. The offset is 0 at the top and goes negative as the list moves up; each input
 * path ends in ClampOffset. Two free helpers draw row icons and labels and record their rectangles
 * for hit tests.
 */
#include "timeline/clsscrollpanel.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/pen.h>
#include <wx/window.h>

void ScrollPanel_cls::ClampOffset() {
    // With a window of 100 and content of 300, an offset of -250 becomes -200. Content of 60 gives
    // 40 here, which the next line turns into 0, so a short list stays at the top.
    if (mClientH > mContentH + mOffset) mOffset = static_cast<float>(mClientH - mContentH);
    if (mOffset > 0.0f) mOffset = 0.0f;
}

void ScrollPanel_cls::OnMouse(const wxMouseEvent& event, bool contentDrag, bool barDrag) {
    // The first event of a drag sets the reference point to the pointer, so its distance is 0 and
    // the content doesn't jump.
    if (mOwnerWindow && !mOwnerWindow->HasCapture()) {
        mPress.y = event.GetY();
        mDragRef.y = event.GetY();
        mOwnerWindow->CaptureMouse();
    }
    const int d = event.GetY() - mDragRef.y;
    if (barDrag) {
        // The bar stands for the whole content: at 300 over 100, a pointer move of 10 shifts the
        // content by 30, against the pointer's direction.
        if (mClientH < mContentH && mClientH > 0)
            mOffset -= static_cast<float>(static_cast<double>(mContentH) * d / mClientH);
    } else if (contentDrag)
        mOffset += static_cast<float>(d);
    ClampOffset();
    mDragRef.y = event.GetY();
}

bool ScrollPanel_cls::OnWheel(const wxMouseEvent& event) {
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) return false;
    const int delta = event.GetWheelDelta();
    const int rotation = event.GetWheelRotation();
    int step = 0;
    if (rotation == delta)
        step = 12;
    else if (rotation == -delta)
        step = -12;
    // One notch moves the bar by about 12 pixels, so content of 300 in a window of 100 moves by
    // 36.
    if (mContentH > mClientH && mClientH > 0)
        mOffset += static_cast<float>(static_cast<double>(step) * mContentH / mClientH);
    // Also when everything fits: an offset left from a smaller window or a
    // longer list is brought back, or the first rows would stay out of reach.
    ClampOffset();
    return true;
}

void ScrollPanel_cls::SetClientHeight(int height) {
    const bool changed = height != mClientH;
    mClientH = height;
    if (changed && mContentH > 0) ClampOffset();
}

void ScrollPanel_cls::DrawScrollBar(wxDC& dc, bool forceDark) const {
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (mContentH < mClientH || mContentH <= 0) return;
    const bool light = mBarDrag || (mBarHover && !forceDark);
    dc.SetBrush(wxBrush(light ? wxColour(240, 240, 240) : wxColour(96, 96, 96)));
    const double h = mClientH, t = mContentH;
    // Window 100, content 300 and offset -60 give a bar from 20 to 53.
    const int y0 = static_cast<int>(-mOffset * h / t);
    const int y1 = static_cast<int>((h - mOffset) * h / t);
    dc.DrawRectangle(mClientW - 10, y0, 4, y1 - y0);
}

void DrawRowIcon(std::vector<wxRect>& rects, wxDC& dc, const wxBitmap& bitmap, int x, int y) {
    if (bitmap.IsOk()) {
        dc.DrawBitmap(bitmap, x, y, true);
        rects.emplace_back(x, y, bitmap.GetWidth(), bitmap.GetHeight());
    } else
        rects.emplace_back(x, y, 0, 0);
}

int DrawRowLabel(std::vector<wxRect>& rects, wxDC& dc, wxDC& measure, const wxString& text, int x, int y,
                 bool highlight) {
    const wxSize size = measure.GetTextExtent(text);
    if (highlight) dc.DrawRectangle(x - 4, y, size.x + 8, size.y);
    dc.DrawText(text, x, y);
    rects.emplace_back(x, y, std::max(30, size.x), size.y);
    return size.x;
}
