#pragma once
// The visible-range record that the strips of one timeline panel share: the
// visible range and tick mode (settings items the panel registers) and the
// preview of a handle being dragged in one of the strips.
#include "core/clsconfitem.h"

// Kinds of drag the record previews.
enum TLDragKind : int {
    TLDragKind_None = 0,
    TLDragKind_TimeSlider = 1,
    TLDragKind_WorkAreaStart = 2,
    TLDragKind_WorkAreaEnd = 3,
    TLDragKind_WorkAreaRegion = 4,
    TLDragKind_NavigatorSlider = 5,
};

class AACtrl_cls {
public:
    AACtrl_cls() = default;
    virtual ~AACtrl_cls() = default;
    AACtrl_cls(const AACtrl_cls&) = delete;
    AACtrl_cls& operator=(const AACtrl_cls&) = delete;

    // Remembers the halves of the range a region drag moves: the visible
    // range for strip kind 0, the work area for kind 2.
    void BeginRegionDrag(int stripKind);
    // Narrows (in) or widens the visible range around the current frame.
    void Zoom(bool in);
    // Middle of the work area as previewed, snapped down to a whole frame.
    double GetWorkAreaMid() const;

    ConfItem mAAMin{ConfItemKind_Int};
    ConfItem mAAMax{ConfItemKind_Int};
    ConfItem mTicMode{ConfItemKind_Int};
    double mDragTime = 0.0;
    int mDragKind = TLDragKind_None;
    int mLeftHalf = 0;
    int mRightHalf = 0;
};
