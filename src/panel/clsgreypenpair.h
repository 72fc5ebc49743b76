#pragma once
#include <wx/pen.h>

// Two dashed grey pens for the curve plot and the timeline's channel list.
// The dash patterns live beside the pens because the pens refer to them for
// as long as they exist.
struct GreyPenPair {
    GreyPenPair();
    GreyPenPair(const GreyPenPair&) = delete;
    GreyPenPair& operator=(const GreyPenPair&) = delete;
    wxDash dashLong[2] = {6, 4};
    wxDash dashShort[2] = {3, 2};
    wxPen penLong;
    wxPen penShort;
};

// Builds the program-wide pair (main thread: pens are GUI objects).
GreyPenPair* InitGreyPenPair();

// Made on the main thread with the other GUI objects; owned by the
// program-wide objects.
inline GreyPenPair* gGreyPenPair = nullptr;
