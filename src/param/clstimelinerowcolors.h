#pragma once
#include <wx/colour.h>

// Colours of one timeline row: its background and its highlighted span.
// Default construction leaves both unset; channels, groups and data
// sequences set their own.
struct TimelineRowColors {
    wxColour mBackground;
    wxColour mSpan;

    void SetDefaults() {
        mBackground = wxColour(204, 196, 196, 255);
        mSpan = wxColour(248, 240, 240, 255);
    }
};
