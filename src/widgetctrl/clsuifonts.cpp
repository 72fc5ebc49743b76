/*
 * Derives seven interface fonts from the screen's pixel density, records their line heights, and
 * fits rectangles into a work area. LoadFontList fills the set that gUiFontSet points to, so the
 * pointer has to be set first. The other font functions read the set through UiFont and
 * UiRowHeight, whose fallbacks let them run without it.
 */
#include "widgetctrl/clsuifonts.h"

#include <algorithm>
#include <cstdio>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>

UiFontSet* gUiFontSet = nullptr;

// The font set belongs to the application controller: without one (tools,
// console runs) and before it is made, the toolkit's defaults stand in.
const wxFont& UiFont(int level) {
    if (!gUiFontSet || level < 0 || level >= 7 || !gUiFontSet->fonts[level].IsOk()) return *wxNORMAL_FONT;
    return gUiFontSet->fonts[level];
}

int32_t UiRowHeight(int index) {
    if (!gUiFontSet || index < 0 || index >= 8) return 0;
    return gUiFontSet->rowHeights[index];
}

void LoadFontList() {
    if (!gUiFontSet) return;
    UiFontSet& set = *gUiFontSet;
    int ppi = 0;
    {
        wxScreenDC dc;
        ppi = dc.GetPPI().GetWidth();
    }
    set.rowHeights[7] = ppi;
    // A display that reports no density would divide by zero: size as at 96.
    const int divisor = ppi > 0 ? ppi : 96;
    const wxString face = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
    // Dividing by the density keeps the pixel size roughly level across screens. At 96 pixels per
    // inch the sizes run from 768 / 96 = 8 to 14 points; at 192 integer division gives 4, 4, 5, 5,
    // 6, 6, 7.
    int n = 768;
    for (int i = 0; i < 7; ++i) {
        const int points = n / divisor;
        set.fonts[i] = wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                              face, wxFONTENCODING_DEFAULT);
        wxScreenDC dc;
        dc.SetFont(set.fonts[i]);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("Sample Text", &w, &h);
        set.rowHeights[i] = h;
        if (n < 1440) n += 96;
    }
}

int32_t MeasureTextWidth(const wxString& text) {
    wxScreenDC dc;
    dc.SetFont(UiFont(0));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    return w;
}

int ButtonHeightForDensity() {
    // Without a font set entry 7 reads as 0, which gives 24.
    return UiRowHeight(7) <= 96 ? 24 : 30;
}

wxRect PrimaryWorkArea() {
    if (wxDisplay::GetCount() == 0) return wxRect(0, 0, 0, 0);
    return wxDisplay(0u).GetClientArea();
}

wxRect FitRectOnScreen(wxRect rect) {
    return FitRectInArea(rect, PrimaryWorkArea());
}

wxRect FitRectInArea(wxRect r, const wxRect& d) {
    int x = r.x, y = r.y, w = r.width, h = r.height;
    const int dx = d.x, dy = d.y, dw = d.width, dh = d.height;
    std::printf("%d %d %d %d\n", x, x + w - 1, y, y + h - 1);
    std::printf("%d %d %d %d\n", dx, dx + dw - 1, dy, dy + dh - 1);
    // Slides left by the overhang, but by no more than x: in an area from 0 to 999, x = 900 with w
    // = 200 becomes x = 800.
    if (x + w - 1 > dx + dw - 1) x -= std::min(x + w - dx - dw, x);
    if (y + h - 1 > dy + dh - 1) {
        const int s = std::min(y + h - dy - dh, y);
        y -= s;
        std::printf("offsetY = %d\n", s);
    }
    if (x < dx) x = dx;
    if (x + w - 1 > dx + dw - 1) {
        // Still too wide: e comes off both sides, so x = 0, w = 1200 in a width of 1000 become x =
        // 200, w = 800.
        const int e = x + w - dx - dw;
        if (2 * e > w) {
            x += w / 2;
            w = 0;
        } else {
            x += e;
            w -= 2 * e;
        }
    }
    if (y + h - 1 > dy + dh - 1) {
        const int e = y + h - dy - dh;
        if (2 * e > h) {
            y += h / 2;
            h = 0;
        } else {
            y += e;
            h -= 2 * e;
        }
    }
    return wxRect(x, y, w, h);
}
