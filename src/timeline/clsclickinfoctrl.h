#pragma once
// The click record of a list window: press and current points, the drag
// reference, the rubber band and the modifier keys of the last press.
#include <wx/gdicmn.h>

class ClickInfoCtrl_cls {
public:
    wxPoint mPress{0, 0};
    wxPoint mCurrent{0, 0};
    wxPoint mDragRef{0, 0};
    bool mRubberBand = false;
    wxRect mRubberRect;
    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;
};
