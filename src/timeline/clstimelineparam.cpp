#include "timeline/clstimelineparam.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/pen.h>
#include <wx/translation.h>

#include "sceneobj/clskeypath.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "filter/clsfilterctrl.h"
#include "modifier/clssequenceremap.h"
#include "param/clscolorprovider.h"
#include "panel/clsgreypenpair.h"
#include "panel/clsiconset.h"
#include "widgetctrl/clsuifonts.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "simdata/clsdatasequence.h"
#include "timeline/clsaactrl.h"
#include "timeline/clskeydraw.h"
#include "timeline/clstimeline.h"

namespace {
const wxString kSceneFilter = "Scene Filter";
} // namespace

// What one paint needs while it walks the scene.
struct TimelineParam_cls::PaintState {
    wxDC& dc;
    int rowH;
    int font;
    int sashX;
    int width;
    int height;
    int top = 0;
    bool kilroy;
    bool timeDepend;
    bool selectOnly;
    double waStart;
    double waEnd;
    double now;
    double dragOffset = 0.0; // of the selected keys while a key drag runs
};

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineParam_cls, TimelineBase_cls)
    EVT_PAINT(TimelineParam_cls::OnPaint)
    EVT_MOUSE_EVENTS(TimelineParam_cls::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(TimelineParam_cls::OnCaptureLost)
    EVT_KEY_DOWN(TimelineParam_cls::OnKeyDown)
    EVT_IDLE(TimelineParam_cls::OnIdle)
    EVT_TEXT_ENTER(wxID_ANY, TimelineParam_cls::OnValueEnter)
    EVT_MENU(CommandId::kMenuRename, TimelineParam_cls::OnRenameMenu)
    EVT_MENU(CommandId::kMenuInsertKey, TimelineParam_cls::OnInsertKeyMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    TimelineParam_cls::TimelineParam_cls(Timeline_cls* timeline)
    : TimelineBase_cls(timeline, timeline, timeline, TLStripKind_ChannelList, wxDefaultSize),
      ScrollPanel_cls(this), mTimeline(timeline) {
    mRightMargin = 18;
    SetBackgroundColour(REQUIRE_GLOBAL(gColorProvider).GetColour("EditPanel"));
}

TimelineParam_cls::~TimelineParam_cls() {
    CloseValueBox();
}

wxString RowPathToCommandPath(const wxString& rowPath) {
    if (rowPath.empty()) return wxString();
    wxString rest = rowPath;
    const wxString first = TakeFirstToken(rest, "::");
    if (first == kSceneFilter) return "FilterCtrl::" + rest;
    return "SceneObjCtrl::Obj::" + rowPath;
}

void ToggleKeyAtCurrentTime(const wxString& rowPath) {
    Param* channel = FindParamByPath(rowPath);
    if (!channel || !channel->IsTimeDependent()) return;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const wxString path = RowPathToCommandPath(rowPath);
    for (const Key& k : channel->GetKeys())
        if (std::fabs(k.mTime - t) <= 1e-6) {
            channel->DeleteKeyAt(t, path, false); // the channel's last key stays
            return;
        }
    int type = 0;
    double ease = 1.0;
    time.GetDefaultKey(type, ease);
    channel->InsertKeyAtTime(t, path, type, ease, false);
}

int TimelineParam_cls::RowTop(int row) const {
    return row * mTimeline->GetRowHeight() + static_cast<int>(mOffset);
}

int TimelineParam_cls::RowAt(int y) const {
    const int rowH = mTimeline->GetRowHeight();
    const double r = std::floor((static_cast<double>(y) - mOffset) / rowH);
    if (!(r >= 0.0) || r >= mRowCount) return -1;
    return static_cast<int>(r);
}

bool TimelineParam_cls::IsOpen(const wxString& path) const {
    return mOpenRows.Index(path) != wxNOT_FOUND;
}

void TimelineParam_cls::ToggleOpen(const wxString& path) {
    const int i = mOpenRows.Index(path);
    if (i == wxNOT_FOUND)
        mOpenRows.Add(path);
    else
        mOpenRows.RemoveAt(static_cast<size_t>(i));
}

void TimelineParam_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void TimelineParam_cls::BeginRow(const wxString& path) {
    mRowPaths.Add(path);
    mRowIsFilter.push_back(mPaintingFilters ? 1 : 0);
    mNameRects.emplace_back();
    mValueRects.emplace_back();
    for (auto& column : mButtons)
        column.emplace_back();
    mKeyRects.emplace_back();
    mKeyIndices.emplace_back();
}

void TimelineParam_cls::AddButton(PaintState& s, int column, const char* icon, int x, int y) {
    const wxBitmap& bitmap = GetPCIcon(icon, s.font);
    if (!RowVisible(s)) {
        // Out of sight: the button keeps its place for hit tests, undrawn.
        mButtons[column].back() =
            bitmap.IsOk() ? wxRect(x, y, bitmap.GetWidth(), bitmap.GetHeight()) : wxRect(x, y, 0, 0);
        return;
    }
    std::vector<wxRect> one;
    DrawRowIcon(one, s.dc, bitmap, x, y);
    mButtons[column].back() = one.front();
}

int TimelineParam_cls::AddLabel(PaintState& s, const wxString& text, int x, bool highlight, wxRect& rect) {
    if (!RowVisible(s)) {
        // Out of sight: measured for its hit rectangle, not drawn.
        const wxSize size = mTimeline->mMeasureDC.GetTextExtent(text);
        rect = wxRect(x, s.top, std::max(30, size.x), size.y);
        return size.x;
    }
    std::vector<wxRect> one;
    const int width = DrawRowLabel(one, s.dc, mTimeline->mMeasureDC, text, x, s.top, highlight);
    rect = one.front();
    return width;
}

bool TimelineParam_cls::RowVisible(const PaintState& s) const {
    return s.top + s.rowH > 0 && s.top < s.height;
}

void TimelineParam_cls::Draw(wxDC& dc) {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    const wxSize client = GetClientSize();
    mWidth = client.x;
    mHeight = client.y;
    mClientW = client.x;
    mClientH = client.y;
    const int font = mTimeline->GetFontIndex();
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    PaintState s{dc,
                 mTimeline->GetRowHeight(),
                 font,
                 static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt())),
                 client.x,
                 client.y,
                 0,
                 mTimeline->mKilroy.GetInt() != 0,
                 mTimeline->mTimeDepend.GetInt() != 0,
                 mTimeline->mSelectOnly.GetInt() != 0,
                 mWAStart,
                 mWAEnd,
                 time.GetCurrentTime(false)};
    if (mKeyDrag) s.dragOffset = ClampedDragDelta();

    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(UiFont(font));
    mTimeline->mMeasureDC.SetFont(UiFont(font));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetBrush(wxBrush(REQUIRE_GLOBAL(gColorProvider).GetColour("Active")));

    mRowPaths.Clear();
    mRowIsFilter.clear();
    mNameRects.clear();
    mValueRects.clear();
    for (auto& column : mButtons)
        column.clear();
    mKeyRects.clear();
    mKeyIndices.clear();
    mRowCount = 0;

    DrawObjectRows(s, REQUIRE_GLOBAL(gSceneObjCtrl).mRoot);
    mPaintingFilters = true;
    DrawFilterRows(s);
    mPaintingFilters = false;
    mContentH = s.rowH * mRowCount;
    mRowPaths.Add("End");

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(mSashDrag ? wxColour(240, 255, 255) : *wxBLACK));
    dc.DrawRectangle(s.sashX, 0, 1, client.y);
    DrawScrollBar(dc, mRubberBand);
    if (mRubberBand) {
        wxRect band(mPress, mCurrent);
        band.Intersect(wxRect(wxPoint(s.sashX + 2, 0), wxPoint(client.x - 14, client.y - 1)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(REQUIRE_GLOBAL(gGreyPenPair).penLong);
        dc.DrawRectangle(band);
    }
    DrawCurrentTime(dc, s.sashX);
}

void TimelineParam_cls::DrawObjectRows(PaintState& s, const ParentObj_cls& parent) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        SceneObj_cls& object = *parent.GetChild(i);
        bool hidden = s.kilroy && object.mShy.GetInt() != 0;
        if (!hidden && s.timeDepend) {
            bool animated = object.HasAnimatedAttributes();
            for (int g = 0; g < object.GetGroupCount() && !animated; ++g)
                animated = object.GetGroup(g)->IsTimeDependent();
            hidden = !animated;
        }
        if (!hidden && s.selectOnly) hidden = !REQUIRE_GLOBAL(gSceneObjCtrl).IsSelected(&object);
        if (!hidden) DrawObjectRow(s, object);
        DrawObjectRows(s, object);
    }
}

void TimelineParam_cls::DrawObjectRow(PaintState& s, SceneObj_cls& object) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    const wxString path = object.GetName();
    s.top = RowTop(mRowCount);
    BeginRow(path);
    s.dc.SetTextForeground(colours.GetColour(scene.IsSelected(&object) ? "Selected" : "Text"));
    // The rename box is the only text on the row it is open over.
    if (!(renaming && editor && mRenameTarget == path))
        AddLabel(s, path, s.rowH + 16, scene.GetActiveObject() == &object, mNameRects.back());
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(14 - 0.5 * s.rowH), y);
    AddButton(s, TLRowButton_Shy, object.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", 16, y);

    if (RowVisible(s)) {
        if (DataSequence_cls* sequence = object.GetDataSequence()) {
            ParamGroup* remap = nullptr;
            bool loop = false;
            for (int i = 0; i < object.GetDataProcCount(); ++i) {
                Attribute_cls* proc = object.GetDataProcAt(i);
                const ConfItem* valid = proc->FindItem("Validity=");
                if (!dynamic_cast<SequenceRemap_cls*>(proc) || (valid && valid->GetInt() == 0)) continue;
                remap = proc->FindParamGroup("Remap");
                if (const ConfItem* repeat = proc->FindItem("Repeat=")) loop = repeat->GetInt() != 0;
                break;
            }
            TimelineGeometry geometry;
            geometry.leftInset = mLeftMargin;
            geometry.rightInset = mRightMargin;
            geometry.panelWidth = s.width;
            geometry.visibleStart = mVisibleStart;
            geometry.visibleEnd = mVisibleEnd;
            sequence->DrawLoadState(s.dc, geometry, mTimeline->mOffscreen, s.sashX, s.top, s.width - 12,
                                    s.rowH, s.waStart, s.waEnd, remap, loop);
        }
    }
    ++mRowCount;
    if (!IsOpen(path)) return;
    for (int g = 0; g < object.GetGroupCount(); ++g)
        DrawGroupRow(s, *object.GetGroup(g), path, 16);
    for (int a = 0; a < object.GetAttributeCount(); ++a)
        DrawAttributeRow(s, *object.GetAttributeAt(a), path, 16);
    for (int d = 0; d < object.GetDataProcCount(); ++d)
        DrawAttributeRow(s, *object.GetDataProcAt(d), path, 16);
}

void TimelineParam_cls::DrawAttributeRow(PaintState& s, Attribute_cls& attribute, const wxString& parentPath,
                                         int indent) {
    const wxString path = parentPath + "::" + attribute.GetName();
    if (s.kilroy && attribute.mShy.GetInt() != 0) return;
    if (s.timeDepend) {
        bool animated = false;
        for (int g = 0; g < attribute.GetGroupCount() && !animated; ++g)
            animated = attribute.GetGroup(g)->IsTimeDependent();
        if (!animated) return;
    }
    s.top = RowTop(mRowCount);
    BeginRow(path);
    s.dc.SetTextForeground(*wxBLACK);
    AddLabel(s, attribute.GetName(), s.rowH + 32, false, mNameRects.back());
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(30 - 0.5 * s.rowH), y);
    AddButton(s, TLRowButton_Shy, attribute.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", 32, y);
    ++mRowCount;
    if (!IsOpen(path)) return;
    for (int g = 0; g < attribute.GetGroupCount(); ++g)
        DrawGroupRow(s, *attribute.GetGroup(g), path, indent + 16);
}

void TimelineParam_cls::DrawGroupRow(PaintState& s, ParamGroup& group, const wxString& parentPath,
                                     int indent) {
    const int b = indent + 16;
    const wxString path = parentPath + "::" + group.GetName();
    if (s.kilroy && group.mShy.GetInt() != 0) return;
    if (s.timeDepend && !group.IsTimeDependent()) return;
    s.top = RowTop(mRowCount);
    BeginRow(path);
    s.dc.SetTextForeground(*wxBLACK);
    const int textW = AddLabel(s, group.GetName(), s.rowH + b, false, mNameRects.back());
    const int a = b + textW + s.rowH + 4;
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(b - 2 - 0.5 * s.rowH), y);
    AddButton(s, TLRowButton_Shy, group.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", b, y);
    AddButton(s, TLRowButton_Link, group.IsLinked() ? "LINK" : "UNLINK", a, y);
    if (group.mUseExpr.GetInt() != 0) {
        AddButton(s, TLRowButton_Expression, group.mExprHost ? "EXPRESSION_P" : "EXPRESSION_E",
                  a + 2 * s.font + 14, y);
        AddButton(s, TLRowButton_TextButton, "TEXT_BTN_N", a + 3 * s.font + 28, y);
    } else
        AddButton(s, TLRowButton_Expression, "EXPRESSION_N", a + 2 * s.font + 14, y);

    if (RowVisible(s) && s.width - 12 > s.sashX) {
        wxBitmap& row = mTimeline->mOffscreen;
        const int w = s.width - 12;
        if (!row.IsOk() || row.GetWidth() != w || row.GetHeight() != s.rowH) row.Create(w, s.rowH);
        wxMemoryDC mdc(row);
        DrawTimelineRowSpan(group.mColors, mdc, *this, s.sashX, s.rowH, s.waStart, s.waEnd);
        s.dc.Blit(s.sashX, s.top, w - s.sashX, s.rowH, &mdc, s.sashX, 0);
        mdc.SelectObject(wxNullBitmap);
    }
    ++mRowCount;
    if (IsOpen(path)) DrawChannelRows(s, group, path);
}

void TimelineParam_cls::DrawChannelRows(PaintState& s, ParamGroup& group, const wxString& groupPath) {
    const int F = s.font;
    for (Param& channel : group.mDims) {
        const wxString path = groupPath + "::" + channel.GetName();
        s.top = RowTop(mRowCount);
        BeginRow(path);
        // Looking for a selected key reads every key: only rows in sight need the colour.
        const bool shown = RowVisible(s);
        if (shown) s.dc.SetTextForeground(channel.HasSelectedKey() ? wxColour(255, 255, 0) : *wxBLACK);
        AddLabel(s, channel.GetName(), 30, false, mNameRects.back());

        const bool animated = channel.IsTimeDependent();
        const bool keyHere = channel.HasKeyAt(s.now);
        const wxColour valueColour =
            !animated ? wxColour(64, 64, 64) : (keyHere ? *wxBLACK : wxColour(0, 128, 0));
        s.dc.SetTextForeground(valueColour);
        const wxString value = wxString::Format("%g", channel.ValueAt(s.now));
        AddLabel(s, value, 2 * F + 58, false, mValueRects.back());

        const int c0 = static_cast<int>(std::max(s.sashX - 180, 0) + 154 - s.rowH - 2 * F);
        const int b = static_cast<int>(0.8 * s.rowH);
        AddButton(s, TLRowButton_Time, animated ? "TIME_P" : "TIME_N", 15 - 2 * F, s.top);
        AddButton(s, TLRowButton_PrevKey, animated ? "LEFT_P" : "LEFT_N", c0, s.top);
        AddButton(s, TLRowButton_KeyToggle, animated && keyHere ? "CHECK" : "UNCHECK", c0 + b, s.top);
        AddButton(s, TLRowButton_NextKey, animated ? "RIGHT_P" : "RIGHT_N", c0 + 2 * b, s.top);
        if (shown && animated && channel.IsExtrapolated()) {
            s.dc.SetTextForeground(*wxBLACK);
            s.dc.DrawText("E", c0 - 12, s.top);
        }
        if (shown)
            DrawChannelKeys(channel, s.dc, *this, mTimeline->mOffscreen, s.dragOffset, s.sashX, s.top,
                            s.width - 12, s.rowH, s.waStart, s.waEnd, mKeyRects.back(), mKeyIndices.back());
        else if (s.width - 12 > 0 && s.rowH > 0)
            ChannelKeyRects(channel, *this, s.sashX, s.top, s.rowH, mKeyRects.back(), mKeyIndices.back());
        ++mRowCount;
    }
}

void TimelineParam_cls::DrawFilterRows(PaintState& s) {
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    if (filters.GetCount() == 0) return;
    s.top = RowTop(mRowCount);
    BeginRow(kSceneFilter);
    s.dc.SetTextForeground(REQUIRE_GLOBAL(gColorProvider).GetColour("Text"));
    AddLabel(s, kSceneFilter, 16, false, mNameRects.back());
    AddButton(s, TLRowButton_Group, IsOpen(kSceneFilter) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(14 - 0.5 * s.rowH), static_cast<int>(0.2 * s.rowH + s.top));
    ++mRowCount;
    if (!IsOpen(kSceneFilter)) return;
    for (int i = 0; i < filters.GetCount(); ++i)
        DrawAttributeRow(s, *filters.GetFilter(i), kSceneFilter, 16);
}

wxString TimelineParam_cls::ButtonTipAt(const wxPoint& p) const {
    // Buttons that only show a state say what the state is.
    static const char* const kTips[TLRowButton_Count] = {
        wxTRANSLATE("Open or close the row"),
        wxTRANSLATE("Linked: the group's channels are keyed together"),
        wxTRANSLATE("Shy: the row hides while shy items are hidden"),
        wxTRANSLATE("Expression: the values come from an expression"),
        wxTRANSLATE("The expression's text"),
        wxTRANSLATE("Key this channel over time"),
        wxTRANSLATE("Previous key"),
        wxTRANSLATE("Next key"),
        wxTRANSLATE("Add or delete a key at the current time"),
    };
    const int row = RowAt(p.y);
    if (row < 0) return wxString();
    for (int column = 0; column < TLRowButton_Count; ++column) {
        const std::vector<wxRect>& rects = mButtons[column];
        if (static_cast<size_t>(row) < rects.size() && rects[static_cast<size_t>(row)].Contains(p))
            return wxGetTranslation(kTips[column]);
    }
    return wxString();
}

void TimelineParam_cls::OnMouse(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (OnWheel(event)) Refresh(false);
        return;
    }
    if (event.Moving()) {
        // The row buttons are drawn, not windows: the tip follows the pointer.
        const wxString tip = ButtonTipAt(event.GetPosition());
        if (tip != GetToolTipText()) {
            if (tip.empty())
                UnsetToolTip();
            else
                SetToolTip(tip);
        }
    }
    if (event.Leaving() && mBarHover) {
        mBarHover = false;
        Refresh(false);
    }
    if (event.LeftDown())
        OnLeftDown(event);
    else if (event.LeftUp())
        OnLeftUp(event);
    else if (event.RightDown())
        OnRightDown(event);
    else if (event.LeftDClick())
        OnLeftDClick(event);
    else if (event.Moving() || event.Dragging())
        OnMotion(event);
    else
        event.Skip();
}

void TimelineParam_cls::OnNotify(const wxString& message, const wxString& arg) {
    if (message == "RenameObject") {
        wxString rest = arg;
        const wxString oldName = TakeFirstToken(rest, "::");
        const wxString newName = rest;
        const wxString oldPrefix = oldName + "::";
        for (size_t i = 0; i < mOpenRows.size(); ++i)
            if (mOpenRows[i].StartsWith(oldPrefix)) mOpenRows[i].Replace(oldPrefix, newName + "::");
        const int exact = mOpenRows.Index(oldName);
        if (exact != wxNOT_FOUND) {
            mOpenRows.RemoveAt(static_cast<size_t>(exact));
            mOpenRows.Add(newName);
        }
    } else if (message == "DeleteObject" || message == "DeleteModifier") {
        const int exact = mOpenRows.Index(arg);
        if (exact != wxNOT_FOUND) mOpenRows.RemoveAt(static_cast<size_t>(exact));
    }
}
