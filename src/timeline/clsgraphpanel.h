#pragma once
// The plot of the curve editors: samples the linked group across its width,
// draws one curve per channel and a marker per visible key, and turns mouse
// actions into key selection, rubber-band selection, key moves, key dialogs
// and pan and zoom of the value range. It holds no model data; keys change
// only through the scene's and the filters' undoable key operations.
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>

#include "widgetctrl/clsmousestate.h"

class EditorBase_cls;
class ParamGroup;
class wxDC;

class GraphPanel_cls : public wxPanel {
public:
    static constexpr int kSlots = 4;
    static const wxColour kChannelColours[kSlots];
    static const wxColour kLockedColours[kSlots];

    GraphPanel_cls(EditorBase_cls* editor, bool colourMode);

    void SetTimeRange(double t0, double t1);
    void SetValueRange(double lo, double hi);
    void SetValueClamp(double lo, double hi);
    void GetValueRange(double& lo, double& hi) const {
        lo = mValueLo;
        hi = mValueHi;
    }
    void GetTimeRange(double& t0, double& t1) const {
        t0 = mTime0;
        t1 = mTime1;
    }

    // Sets the data extent (smallest and largest value of any channel).
    void ComputeValueExtent(ParamGroup& group);
    double GetDataMin() const { return mDataMin; }
    double GetDataMax() const { return mDataMax; }
    // The whole picture: background, curves, band and time lines.
    void Draw(wxDC& dc);
    void DrawCurves(wxDC& dc, ParamGroup& group);
    bool HitTestKeys(bool additive);
    void SelectKeysInBox();
    bool OpenKeyDialogAt(const wxPoint& point);
    // The key path handed to the key dialogs for channel `index`: object,
    // attribute, group and channel, or "Scene Filter", filter, group and
    // channel for a filter group.
    wxString KeyDialogPath(int index) const;

    // Pixel mapping of the last paint's size.
    int TimeToX(double t) const;
    int ValueToY(double v) const;
    double XToTime(int x) const;
    double YToValue(int y) const;

    // Marker rectangles of the last drawing, one list per channel.
    const std::vector<std::vector<wxRect>>& GetMarkerRects() const { return mMarkerRects; }
    const std::vector<std::vector<int>>& GetMarkerKeys() const { return mMarkerKeys; }

    void OnPaint(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void SetChannelPen(wxDC& dc, int channel, bool locked) const;
    // The drag offset with a small drift on the other axis dropped.
    wxPoint AxisLockedOffset() const;
    // The key path of channel i for the key-selection calls.
    wxString SelectionPath(int channel) const;
    double ClampTime(double t) const;
    double ClampValue(double v) const;
    // The value step of the drag (dt, dv) on the mouse's clamps.
    void DragSteps(double& dt, double& dv) const;
    // Whether a key drag keeps every channel within 0..1: the colour-curve
    // editor while its axis reads "Clamped [0-1]".
    bool ClampsChannels() const;
    // The value step each channel of the group takes for a drag by dv, and
    // the bounds its selected keys stay within: dv itself and no bounds, or
    // with the channel clamp dv cut so that no selected key of the channel
    // leaves 0..1 (a key already outside goes no further out).
    struct ChannelStep {
        double step;
        double lo, hi;
    };
    std::vector<ChannelStep> ChannelValueSteps(const ParamGroup& group, double dv) const;
    void StoreValueRange(double lo, double hi);

    EditorBase_cls* mEditor = nullptr;
    bool mColourMode = false;
    int mWidth = 0;
    int mHeight = 0;
    int mLeftMargin = 2;
    int mRightMargin = 2;
    double mTime0 = 0.0;
    double mTime1 = 1.0;
    double mTimeClampLo = 0.0;
    double mTimeClampHi = 1.0;
    double mValueLo = -0.5;
    double mValueHi = 0.5;
    double mValueClampLo = -0.5;
    double mValueClampHi = 0.5;
    double mDataMin = 0.0;
    double mDataMax = 0.0;
    wxPoint mPress, mCurrent, mPrevious;
    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;
    bool mRubberBand = false;
    wxRect mBand;
    bool mDraggingKeys = false;
    MouseState mMouse;
    std::vector<std::vector<wxRect>> mMarkerRects;
    std::vector<std::vector<int>> mMarkerKeys;
};
