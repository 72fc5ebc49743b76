/*
 * Builds two grey one-pixel pens, dashed 6-4 and 3-2, with their patterns in the same object.
 */
#include "panel/clsgreypenpair.h"

GreyPenPair::GreyPenPair()
    : penLong(wxColour(96, 96, 96), 1, wxPENSTYLE_USER_DASH),
      penShort(wxColour(96, 96, 96), 1, wxPENSTYLE_USER_DASH) {
    penLong.SetDashes(2, dashLong);
    penShort.SetDashes(2, dashShort);
}

GreyPenPair* InitGreyPenPair() {
    return new GreyPenPair();
}
