/*
 * Maps between pixels and the shown time and value ranges, and carries a mouse gesture from press
 * to release. Draw has to run first: it stores the client size the mapping uses and lets
 * DrawCurves record the marker rectangles, which the hit test, the box selection and the key
 * dialog then read. A left press starts a key drag or a rubber band, motion updates the point the
 * next paint previews from, and the release commits the move or the selection. Pan and zoom run
 * through the motion handler and change the shown values and the drag clamp together.
 */
#include "timeline/clsgraphpanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "panel/clsgreypenpair.h"
#include "panel/clsiconset.h"
#include "param/clscolorprovider.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clskeypath.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clseditorbase.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsparamdialog.h"
#include "widgetctrl/clsmousepreference.h"

const wxColour GraphPanel_cls::kChannelColours[kSlots] = {wxColour(255, 0, 0), wxColour(0, 255, 0),
                                                          wxColour(0, 0, 255), wxColour(255, 255, 255)};
const wxColour GraphPanel_cls::kLockedColours[kSlots] = {wxColour(208, 164, 164), wxColour(164, 208, 164),
                                                         wxColour(164, 164, 208), wxColour(208, 208, 208)};

namespace {
const char* const kKeyRequest = "TIMELINE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_MATERIAL";

// Works on a copy, since TakeFirstToken takes the token off its argument. "FilterCtrl::F::G" and
// "Scene Filter::F::G" both give true.
bool IsFilterPath(const wxString& path) {
    wxString rest = path;
    const wxString first = TakeFirstToken(rest, "::");
    return first == "FilterCtrl" || first == "Scene Filter";
}

// A normalised device y (up) of a pixel row, in single precision.
float PlotDeviceY(int y, int h) {
    // A height of 0 counts as 1 so the division holds. With h = 200, row 0 gives 1, row 100 gives
    // 0 and row 200 gives -1.
    const float hh = static_cast<float>(h > 0 ? h : 1);
    return (hh - 2.0f * static_cast<float>(y)) / hh;
}
} // namespace

GraphPanel_cls::GraphPanel_cls(EditorBase_cls* editor, bool colourMode)
    : wxPanel(editor, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      mEditor(editor), mColourMode(colourMode) {
    // wxAutoBufferedPaintDC in OnPaint needs this style; Draw then has to cover the whole client
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Windows may be built while the start-up thread still makes the colours.
    if (gColorProvider) Platform::SetDrawnBackground(*this, gColorProvider->GetColour("EditPanel"));
    // Draw empties the inner lists but keeps the outer size, so DrawCurves can index them by
    // channel.
    mMarkerRects.resize(kSlots);
    mMarkerKeys.resize(kSlots);
    Bind(wxEVT_PAINT, &GraphPanel_cls::OnPaint, this);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION,
                             wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &GraphPanel_cls::OnMouseEvent, this);
}

// An empty or reversed range gets an end just after t0, because TimeToX divides by the span.
void GraphPanel_cls::SetTimeRange(double t0, double t1) {
    mTime0 = t0;
    mTime1 = t1 > t0 ? t1 : t0 + 1e-6;
}

// Changes what is shown but not the drag clamp; StoreValueRange sets both. The bounds pass through
// KeepSpan because ValueToY divides by their difference.
void GraphPanel_cls::SetValueRange(double lo, double hi) {
    GraphEditorTics_cls::KeepSpan(lo, hi);
    mValueLo = lo;
    mValueHi = hi;
}

void GraphPanel_cls::SetValueClamp(double lo, double hi) {
    GraphEditorTics_cls::KeepSpan(lo, hi);
    mValueClampLo = lo;
    mValueClampHi = hi;
}

// The cast cuts the fraction off. With margins of 2 and a width of 407, mTime0 falls on x = 3 and
// mTime1 on x = 403.
int GraphPanel_cls::TimeToX(double t) const {
    const double span = static_cast<float>(mTime1 - mTime0);
    return static_cast<int>((mWidth - mLeftMargin - mRightMargin - 3) * (t - mTime0) / span + 1 +
                            mLeftMargin);
}

// Rows grow downwards and a one-pixel border stays free: at height 102, mValueHi gives 1, the
// middle of the range 51 and mValueLo 101.
int GraphPanel_cls::ValueToY(double v) const {
    const double span = static_cast<float>(mValueHi - mValueLo);
    const double h = mHeight - 2;
    const double y = h - h * (v - mValueLo) / span + 1;
    // Far-off values stay within what a pixel coordinate holds.
    return static_cast<int>(std::min(std::max(y, -1e6), 1e6));
}

// Nearly the inverse of TimeToX, half a pixel off: at width 407, x = 3 lies 0.5/401 of the span
// past mTime0. Margin columns can give times outside the range, so callers that evaluate a time
// clamp it first.
double GraphPanel_cls::XToTime(int x) const {
    const double w = std::max(mWidth - mRightMargin - mLeftMargin - 2, 1);
    return static_cast<float>(mTime1 - mTime0) * (x - 0.5 - mLeftMargin) / w + mTime0;
}

// Undoes ValueToY: at height 102, y = 1 gives mValueHi and y = 101 gives mValueLo. Rows outside
// the panel extrapolate, as when a captured drag leaves it.
double GraphPanel_cls::YToValue(int y) const {
    const double h = std::max(mHeight - 2, 1);
    return (1.0 - (y - 1) / h) * static_cast<float>(mValueHi - mValueLo) + mValueLo;
}

// The bounds keep their defaults 0 and 1 throughout the class, whatever time range is shown.
double GraphPanel_cls::ClampTime(double t) const {
    return std::min(std::max(t, mTimeClampLo), mTimeClampHi);
}

double GraphPanel_cls::ClampValue(double v) const {
    return std::min(std::max(v, mValueClampLo), mValueClampHi);
}

// Clamps both ends of the drag and then subtracts. With values 0 to 1 shown and clamped at height
// 102, a press at y = 51 (0.5) dragged to y = -49 (1.5, cut to 1) gives dv = 0.5. This limits the
// pointer, not the keys; ChannelValueSteps does that.
void GraphPanel_cls::DragSteps(double& dt, double& dv) const {
    const wxPoint d = AxisLockedOffset();
    dt = ClampTime(XToTime(mPress.x + d.x)) - ClampTime(XToTime(mPress.x));
    dv = ClampValue(YToValue(mPress.y + d.y)) - ClampValue(YToValue(mPress.y));
}

bool GraphPanel_cls::ClampsChannels() const {
    return mColourMode && mEditor->mTicMode.GetInt() == 2;
}

std::vector<GraphPanel_cls::ChannelStep> GraphPanel_cls::ChannelValueSteps(const ParamGroup& group,
                                                                           double dv) const {
    const int channels = std::min(group.DimCount(), kSlots);
    const double inf = std::numeric_limits<double>::infinity();
    // The default is the full step with infinite bounds. A channel without a selected key keeps it
    // even with the clamp on.
    std::vector<ChannelStep> steps(static_cast<size_t>(std::max(channels, 0)), ChannelStep{dv, -inf, inf});
    if (!ClampsChannels()) return steps;
    for (int i = 0; i < channels; ++i) {
        bool any = false;
        double lo = 0.0, hi = 0.0;
        for (const Key& key : group.mDims[static_cast<size_t>(i)].GetKeys()) {
            if (!key.mSelected) continue;
            lo = any ? std::min(lo, key.mValue) : key.mValue;
            hi = any ? std::max(hi, key.mValue) : key.mValue;
            any = true;
        }
        if (!any) continue;
        // The bounds widen to take in keys already outside 0..1, and the outermost selected keys
        // cut the step for the whole channel, so the spacing is kept. Selected values 0.2 and 0.7
        // with dv = 0.5 get step 0.3 and land on 0.5 and 1. A key at 1.3 has high = 1.3, so it
        // cannot rise but can come down.
        const double low = std::min(0.0, lo), high = std::max(1.0, hi);
        steps[static_cast<size_t>(i)] = ChannelStep{std::min(std::max(dv, low - lo), high - hi), low, high};
    }
    return steps;
}

// Stores the client size before sampling, as XToTime reads mWidth and no paint may have happened
// yet. The extent comes from samples across the width, not from the keys, so a curve's overshoot
// between keys counts too.
void GraphPanel_cls::ComputeValueExtent(ParamGroup& group) {
    const int w = std::max(GetClientSize().x, 1);
    mWidth = GetClientSize().x;
    mHeight = GetClientSize().y;
    // Wider panels are sampled more coarsely: 300 pixels take 300 evaluations, 600 take 300 and
    // 800 take 200.
    const int step = w > 640 ? 4 : (w <= 320 ? 1 : 2);
    bool first = true;
    for (int x = 0; x < w; x += step) {
        const std::vector<double> values = group.Evaluate(ClampTime(XToTime(x)), true);
        for (double v : values) {
            if (!std::isfinite(v)) continue;
            if (first) {
                mDataMin = mDataMax = v;
                first = false;
            }
            mDataMin = std::min(mDataMin, v);
            mDataMax = std::max(mDataMax, v);
        }
    }
    if (first) mDataMin = mDataMax = 0.0;
}

void GraphPanel_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

// The size stored here serves the pixel mapping between paints. Later steps end up on top: curves
// and markers, then the band, then the time lines.
void GraphPanel_cls::Draw(wxDC& dc) {
    const wxSize size = GetClientSize();
    mWidth = size.x;
    mHeight = size.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    dc.DrawRectangle(0, 0, mWidth, mHeight);
    // DrawCurves appends to these lists, so they are emptied even without a linked group;
    // otherwise old rectangles would still answer clicks.
    for (auto& list : mMarkerRects)
        list.clear();
    for (auto& list : mMarkerKeys)
        list.clear();
    if (ParamGroup* group = mEditor->GetLinkedGroup()) DrawCurves(dc, *group);
    if (mRubberBand) {
        mBand = wxRect(wxPoint(std::min(mPress.x, mCurrent.x), std::min(mPress.y, mCurrent.y)),
                       wxPoint(std::max(mPress.x, mCurrent.x), std::max(mPress.y, mCurrent.y)));
        wxPen band(wxColour(96, 96, 96), 1, wxPENSTYLE_USER_DASH);
        // Static because wxPen::SetDashes keeps the pointer and does not copy the array.
        static wxDash dashes[2] = {3, 2};
        band.SetDashes(2, dashes);
        dc.SetPen(band);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(mBand);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (!mColourMode) {
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.DrawRectangle(TimeToX(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false)), 0, 1, mHeight);
    }
    dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
    dc.DrawRectangle(TimeToX(mEditor->GetNaviPosition()), 0, 1, mHeight);
}

void GraphPanel_cls::SetChannelPen(wxDC& dc, int channel, bool locked) const {
    const int slot = std::min(std::max(channel, 0), kSlots - 1);
    dc.SetPen(wxPen(locked ? kLockedColours[slot] : kChannelColours[slot], 1, wxPENSTYLE_SOLID));
}

// Shared by the preview and the final move, so both snap alike. A drift of up to 4 pixels is
// dropped once the other axis has moved more than 2: (10, 3) becomes (10, 0) and (3, 10) becomes
// (0, 10). Horizontal is tested first, so (3, 4) becomes (3, 0), while (2, 2) stays as it is.
wxPoint GraphPanel_cls::AxisLockedOffset() const {
    int dx = mCurrent.x - mPress.x;
    int dy = mCurrent.y - mPress.y;
    if (std::abs(dx) > 2 && std::abs(dy) <= 4)
        dy = 0;
    else if (std::abs(dy) > 2 && std::abs(dx) <= 4)
        dx = 0;
    return wxPoint(dx, dy);
}

void GraphPanel_cls::DrawCurves(wxDC& dc, ParamGroup& group) {
    const int channels = std::min(group.DimCount(), kSlots);
    // No tangent cache for the drawing: each channel's evaluation table
    // already keeps every key's slope until the keys change, and filling a
    // cache (then clearing it) would walk every key of a long channel twice
    // per paint and throw that table away each time.
    const int step = mWidth < 641 ? 1 : 2;
    std::vector<std::vector<wxPoint>> points(static_cast<size_t>(channels));
    for (auto& list : points)
        list.reserve(static_cast<size_t>(mWidth / step + 1));
    // One Evaluate call per column serves the channels together; the size check below covers a
    // result with fewer values. Columns beyond the time clamp repeat the edge point.
    for (int x = 0; x < mWidth; x += step) {
        const double t = ClampTime(XToTime(x));
        const std::vector<double> values = group.Evaluate(t, true);
        const int px = TimeToX(t);
        for (int i = 0; i < channels && static_cast<size_t>(i) < values.size(); ++i)
            points[static_cast<size_t>(i)].emplace_back(px, ValueToY(values[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < channels; ++i) {
        const auto& list = points[static_cast<size_t>(i)];
        SetChannelPen(dc, i, group.mDims[static_cast<size_t>(i)].mLocked.GetInt() != 0);
        if (list.size() > 1) dc.DrawLines(static_cast<int>(list.size()), list.data());
    }
    // Channels 0 and 1 again as short dashes, so coincident curves stay visible.
    if (channels >= 3) {
        for (int i = 0; i < 2; ++i) {
            const auto& list = points[static_cast<size_t>(i)];
            SetChannelPen(dc, i, group.mDims[static_cast<size_t>(i)].mLocked.GetInt() != 0);
            // Here e runs in pixels and k in segments. At either step channel 0 redraws segments
            // 0, 3, 6 and channel 1 redraws 1, 4, 7, so segments 2, 5, 8 still show the curve
            // drawn last.
            for (int e = step * i; e < mWidth - 6; e += (mWidth < 641 ? 3 : 6)) {
                const size_t k = static_cast<size_t>(e / step);
                if (k + 1 < list.size()) dc.DrawLine(list[k], list[k + 1]);
            }
        }
    }
    const wxPoint offset = mDraggingKeys ? AxisLockedOffset() : wxPoint(0, 0);
    // With the channel clamp each channel's keys are shown where they will land.
    std::vector<ChannelStep> valueSteps;
    if (mDraggingKeys && offset.y != 0 && ClampsChannels()) {
        double dt = 0.0, dv = 0.0;
        DragSteps(dt, dv);
        valueSteps = ChannelValueSteps(group, dv);
    }
    GreyPenPair* grey = gGreyPenPair;
    // Only the keys inside the shown time range (plus a marker's width) are
    // drawn and hit-tested, so a long channel costs no more than a short one.
    const double pixelTime = std::abs(XToTime(8) - XToTime(0));
    for (int i = 0; i < channels; ++i) {
        const Param& channel = group.mDims[static_cast<size_t>(i)];
        if (!channel.IsTimeDependent()) continue;
        const bool locked = channel.mLocked.GetInt() != 0;
        const std::vector<Key>& keys = channel.GetKeys();
        // Widened by the time of 8 pixels, so a marker centred just outside the range still shows
        // its inner half.
        const double from = std::min(mTime0, mTime1) - pixelTime;
        const double to = std::max(mTime0, mTime1) + pixelTime;
        auto it = std::lower_bound(keys.begin(), keys.end(), from,
                                   [](const Key& k, double t) { return k.mTime < t; });
        for (; it != keys.end() && it->mTime <= to; ++it) {
            const Key& key = *it;
            const int k = static_cast<int>(it - keys.begin());
            const int x = TimeToX(key.mTime);
            const int y = ValueToY(key.mValue);
            const int state = locked ? 2 : (key.mSelected ? 1 : 0);
            const wxBitmap& icon = GetPCIcon(key.MarkIconName(), state);
            if (icon.IsOk()) dc.DrawBitmap(icon, x - 4, y - 4, true);
            // While dragging, the marker stays in place and a copy with icon state 0 shows where
            // the key would go; the key itself does not change before OnLeftUp.
            if (mDraggingKeys && key.mSelected && (offset.x != 0 || offset.y != 0)) {
                const int dy = static_cast<size_t>(i) < valueSteps.size()
                                   ? ValueToY(key.mValue + valueSteps[static_cast<size_t>(i)].step) - y
                                   : offset.y;
                const wxBitmap& moved = GetPCIcon(key.MarkIconName(), 0);
                if (moved.IsOk()) dc.DrawBitmap(moved, x + offset.x - 4, y + dy - 4, true);
                if (grey) {
                    dc.SetPen(grey->penShort);
                    if (offset.y == 0) dc.DrawLine(x, y, x + offset.x, y);
                    if (offset.x == 0) dc.DrawLine(x, y, x, y + dy);
                }
            }
            // Keys of a locked channel are drawn but get no rectangle, so they cannot be clicked,
            // boxed or opened. Entry r of one list belongs to entry r of the other, and k indexes
            // GetKeys() as of this paint.
            if (!locked) {
                mMarkerRects[static_cast<size_t>(i)].emplace_back(x - 3, y - 3, 7, 7);
                mMarkerKeys[static_cast<size_t>(i)].push_back(k);
            }
        }
    }
}

wxString GraphPanel_cls::SelectionPath(int channel) const {
    wxString path = mEditor->ChannelPath(channel);
    // The key calls tell a filter's channel by the "Scene Filter" head.
    wxString rest = path;
    if (TakeFirstToken(rest, "::") == "FilterCtrl") path = "Scene Filter::" + rest;
    return path;
}

// Tests mPress against the rectangles of the last paint and returns whether a key was hit, which
// also arms the drag. An unselected key, or any key with additive set, is toggled and ends the
// search. A plain press on a selected key leaves it selected, so that several keys can be dragged
// together, and the search goes on to overlapping markers.
bool GraphPanel_cls::HitTestKeys(bool additive) {
    ParamGroup* group = mEditor->GetLinkedGroup();
    if (!group) return false;
    mDraggingKeys = false;
    const double tolerance = mColourMode ? 1.0 / 1024.0 : -1.0;
    bool hit = false, selectedClicked = false;
    for (size_t i = 0; i < mMarkerRects.size() && static_cast<int>(i) < group->DimCount(); ++i) {
        bool stop = false;
        for (size_t r = 0; r < mMarkerRects[i].size(); ++r) {
            if (!mMarkerRects[i][r].Contains(mPress)) continue;
            const int k = mMarkerKeys[i][r];
            const Param& channel = group->mDims[i];
            if (k < 0 || k >= channel.KeyCount()) continue;
            hit = true;
            const wxString path = SelectionPath(static_cast<int>(i));
            const bool wasSelected = channel.GetKey(k).mSelected;
            if (!wasSelected || additive) {
                SelectKeyByPath(path, k, !wasSelected, additive, tolerance);
                mEditor->mActiveParamIndex.SetInt(static_cast<long long>(i));
                SetKeyTypeFromClickByPath(path, k, mCtrl, mShift, mAlt);
                stop = true;
                break;
            }
            SetKeyTypeFromClickByPath(path, k, mCtrl, mShift, mAlt);
            selectedClicked = true;
        }
        if (stop) break;
    }
    if (hit) {
        if (!additive && !selectedClicked) DeselectKeysExceptPath(mEditor->GetLinkPath());
        AppHooks::PostRequest(kKeyRequest);
        mDraggingKeys = true;
        return true;
    }
    if (additive) return false;
    DeselectKeysExceptPath(wxString());
    AppHooks::PostRequest(kKeyRequest);
    return false;
}

// Adds keys and removes none: a press without shift has already been through the deselection in
// HitTestKeys. mBand must be current, which OnLeftUp sees to.
void GraphPanel_cls::SelectKeysInBox() {
    ParamGroup* group = mEditor->GetLinkedGroup();
    if (!group) return;
    const double tolerance = mColourMode ? 1.0 / 1024.0 : -1.0;
    for (size_t i = 0; i < mMarkerRects.size() && static_cast<int>(i) < group->DimCount(); ++i) {
        const wxString path = SelectionPath(static_cast<int>(i));
        for (size_t r = 0; r < mMarkerRects[i].size(); ++r) {
            wxRect marker = mMarkerRects[i][r];
            // The 7 by 7 marker shrinks to 5 by 5, so a band that just grazes it selects nothing:
            // for a key at x = 50, columns 48 to 52 count.
            marker.Deflate(1);
            if (marker.Intersects(mBand)) SelectKeyByPath(path, mMarkerKeys[i][r], true, true, tolerance);
        }
    }
    AppHooks::PostRequest(kKeyRequest);
}

wxString GraphPanel_cls::KeyDialogPath(int index) const {
    ParamGroup* group = mEditor->GetLinkedGroup();
    if (!group || index < 0 || index >= group->DimCount()) return wxString();
    wxString rest = mEditor->GetLinkPath();
    const wxString first = TakeFirstToken(rest, "::");
    wxString path;
    // Two leading tokens go, so "SceneObjCtrl::A::B::C::D" leaves "B::C::D", to which the channel
    // name is added.
    if (first == "SceneObjCtrl") {
        TakeFirstToken(rest, "::");
        path = rest;
    } else if (first == "FilterCtrl" || first == "Scene Filter") {
        // The owner kind stays in the path: without it the dialog would look
        // the filter's name up among the scene objects.
        path = "Scene Filter::" + rest;
    } else {
        path = mEditor->GetLinkPath();
    }
    return path + "::" + group->mDims[static_cast<size_t>(index)].GetName();
}

// The first marker under the point wins, in channel order. The point is in client coordinates and
// is turned into screen coordinates to place the dialog.
bool GraphPanel_cls::OpenKeyDialogAt(const wxPoint& point) {
    ParamGroup* group = mEditor->GetLinkedGroup();
    if (!group) return false;
    for (size_t i = 0; i < mMarkerRects.size() && static_cast<int>(i) < group->DimCount(); ++i) {
        for (size_t r = 0; r < mMarkerRects[i].size(); ++r) {
            if (!mMarkerRects[i][r].Contains(point)) continue;
            Param& channel = group->mDims[i];
            const int k = mMarkerKeys[i][r];
            if (k < 0 || k >= channel.KeyCount()) continue;
            const wxPoint at = ClientToScreen(point) + wxPoint(-20, -30);
            wxString path = KeyDialogPath(static_cast<int>(i));
            // StartsWith writes the remainder back to path on a match and leaves it alone
            // otherwise, so the filter prefix turns into the KeyOwner value.
            const KeyOwner owner =
                path.StartsWith("Scene Filter::", &path) ? KeyOwner::SceneFilter : KeyOwner::SceneObject;
            if (channel.IsKeyAlignedInGroup(k)) {
                ParamGroupDialog_cls& dialog = REQUIRE_GLOBAL(gParamGroupDialog);
                dialog.mPosition = at;
                dialog.ShowKeyDialog(this, channel, k, path, owner);
            } else {
                ParamDialog_cls& dialog = REQUIRE_GLOBAL(gParamDialog);
                dialog.mPosition = at;
                dialog.ShowKeyDialog(this, channel, k, path, owner);
            }
            return true;
        }
    }
    return false;
}

// Keeps the shown range, the drag clamp and the ruler in step, so that after a pan or zoom a drag
// is limited to the values now in view.
void GraphPanel_cls::StoreValueRange(double lo, double hi) {
    GraphEditorTics_cls::KeepSpan(lo, hi);
    mValueLo = mValueClampLo = lo;
    mValueHi = mValueClampHi = hi;
    if (mEditor->mValueRuler) mEditor->mValueRuler->SetValueRange(lo, hi);
}

void GraphPanel_cls::OnMouseEvent(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN)
        OnLeftDown(event);
    else if (type == wxEVT_RIGHT_DOWN)
        OnRightDown(event);
    else if (type == wxEVT_LEFT_UP)
        OnLeftUp(event);
    else if (type == wxEVT_LEFT_DCLICK)
        OnLeftDClick(event);
    else
        OnMouse(event);
}

// The position and modifiers have to be stored before HitTestKeys, which reads them. Shift makes
// the click additive, and a press that hits no key starts a rubber band.
void GraphPanel_cls::OnLeftDown(wxMouseEvent& event) {
    mPress = mCurrent = mPrevious = event.GetPosition();
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    mRubberBand = false;
    if (!HitTestKeys(mShift)) {
        mRubberBand = true;
        mBand = wxRect(mPress, wxSize(1, 1));
    }
    // Capture keeps motion and the release coming when the pointer leaves the panel; the check
    // avoids capturing twice.
    if (!HasCapture()) CaptureMouse();
    SetFocus();
    mEditor->RefreshStrips();
}

void GraphPanel_cls::OnRightDown(wxMouseEvent& event) {
    mPress = mCurrent = mPrevious = event.GetPosition();
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    OpenKeyDialogAt(mPress);
}

void GraphPanel_cls::OnLeftDClick(wxMouseEvent& event) {
    if (event.ShiftDown() || event.ControlDown() || event.AltDown()) return;
    OpenKeyDialogAt(event.GetPosition());
}

void GraphPanel_cls::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    mCurrent = event.GetPosition();
    if (mRubberBand) {
        mBand = wxRect(wxPoint(std::min(mPress.x, mCurrent.x), std::min(mPress.y, mCurrent.y)),
                       wxPoint(std::max(mPress.x, mCurrent.x), std::max(mPress.y, mCurrent.y)));
        SelectKeysInBox();
        mRubberBand = false;
        mEditor->RefreshStrips();
    }
    if (mDraggingKeys) {
        mDraggingKeys = false;
        double dt = 0.0, dv = 0.0;
        DragSteps(dt, dv);
        // The selected keys of each channel of the linked group that must
        // stop short of its clamp, with where their values end up; they are
        // set there after the move, in the same undo step.
        ParamGroup* linked = mEditor->GetLinkedGroup();
        struct Landing {
            size_t channel;
            double time, value;
        };
        std::vector<Landing> landings;
        if (linked && dv != 0.0) {
            const std::vector<ChannelStep> steps = ChannelValueSteps(*linked, dv);
            for (size_t i = 0; i < steps.size(); ++i) {
                // An uncut step is dv itself, so the exact comparison picks out the channels that
                // were cut.
                if (steps[i].step == dv) continue;
                // Collected before the move, while times and values are still the old ones. The
                // second clamp takes up rounding in the sum.
                for (const Key& key : linked->mDims[i].GetKeys())
                    if (key.mSelected)
                        landings.push_back(
                            {i, key.mTime,
                             std::min(std::max(key.mValue + steps[i].step, steps[i].lo), steps[i].hi)});
            }
        }
        const bool clamped = !landings.empty();
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        if (clamped) history.OpenBlock("MoveSelectedTLKey");
        if (dt != 0.0 || dv != 0.0) {
            // For "FilterCtrl::F::G" the two BeforeLast(':') calls leave first "FilterCtrl::F:"
            // and then "FilterCtrl::F", the owner without the group.
            if (IsFilterPath(mEditor->GetLinkPath())) {
                // The scene's move reaches scene objects only; a filter group
                // moves its own selected keys in the same kind of block.
                history.OpenBlock("MoveSelectedTLKey");
                // The group adds its own name to the owner's path.
                if (ParamGroup* group = mEditor->GetLinkedGroup())
                    group->MoveSelectedKeys(dt, dv, mEditor->GetLinkPath().BeforeLast(':').BeforeLast(':'));
                history.CloseBlock("MoveSelectedTLKey");
            } else {
                REQUIRE_GLOBAL(gSceneObjCtrl).MoveSelectedKeys(dt, dv);
            }
        }
        if (clamped) {
            for (const Landing& l : landings) {
                Param& channel = linked->mDims[l.channel];
                // The move may have changed the key's index, so it is found again by its new time.
                // Values 0.2 and 0.7 dragged by 0.5 are set to 0.5 and 1 here.
                const int k = channel.FindKeyAt(channel.MovedKeyTime(l.time, dt));
                channel.SetKeyValue(k, l.value, mEditor->ChannelPath(static_cast<int>(l.channel)));
            }
            history.CloseBlock("MoveSelectedTLKey");
        }
        mEditor->RefreshStrips();
    }
}

// Handles one step at a time: dy is the change since the previous event. Pan is applied first and
// zoom to its result, both on local copies that are stored once at the end.
void GraphPanel_cls::OnMouse(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    MouseState::Capture(mMouse, event, true);
    const float dy = PlotDeviceY(mCurrent.y, mHeight) - PlotDeviceY(mPrevious.y, mHeight);
    double lo = mValueLo, hi = mValueHi;
    if (MatchCenterBinding(mMouse)) {
        mRubberBand = false;
        GraphEditorTics_cls::PanRange(lo, hi, dy);
    }
    const bool wheel = event.GetEventType() == wxEVT_MOUSEWHEEL;
    if (wheel || MatchZoomBinding(mMouse)) {
        mRubberBand = false;
        double a = 0.0;
        if (wheel) {
            const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
            if (event.GetWheelRotation() == delta)
                a = 1.0;
            else if (event.GetWheelRotation() == -delta)
                a = -1.0;
        } else {
            a = static_cast<double>(dy) * 3.0;
        }
        if (REQUIRE_GLOBAL(gMousePreference).mZoomInvert.GetInt() == 1) a = -a;
        GraphEditorTics_cls::ZoomRange(lo, hi, a);
    }
    mPrevious = mCurrent;
    const bool changed = lo != mValueLo || hi != mValueHi;
    if (changed) StoreValueRange(lo, hi);
    // A drag refreshes even when the range stays the same, because the band and the moved-key
    // preview follow mCurrent.
    if (changed || (event.Dragging() && event.ButtonIsDown(wxMOUSE_BTN_ANY))) mEditor->RefreshStrips();
    event.Skip();
}
