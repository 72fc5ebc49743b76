#pragma once
#include <cstdint>

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// The seven user-interface text sizes (levels 0 to 6) that panels drawing
// their own rows let the user choose from, and the pixel height of a text
// line in each. Entry 7 of the heights is the screen's pixels per inch.
// One set exists while the program's windowing side does; the program-wide
// objects own it.
struct UiFontSet {
    wxFont fonts[7];
    int32_t rowHeights[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
extern UiFontSet* gUiFontSet;

// The font of a text-size level; the toolkit's normal font when no set is
// loaded (a console run) or the level is out of range.
const wxFont& UiFont(int level);
// Entry i of the row heights (7: pixels per inch); 0 when unknown.
int32_t UiRowHeight(int index);

// Fills the program's font set from the screen's density (main thread).
void LoadFontList();
// Width in pixels of the text in the level-0 font.
int32_t MeasureTextWidth(const wxString& text);
// Push-button height for the screen density: 24 up to 96 pixels per inch, 30 above.
int ButtonHeightForDensity();

// Moves, and when needed shrinks, a rectangle onto the primary display's work area.
wxRect FitRectOnScreen(wxRect rect);
// The same against a given work area.
wxRect FitRectInArea(wxRect rect, const wxRect& area);
// The primary display's work area (the screen without task bars).
wxRect PrimaryWorkArea();
