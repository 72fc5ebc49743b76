/*
 * Turns the scene's object tree into a flat table of rows, and mouse positions back into rows. A
 * paint first rebuilds the tables if the tree or the collapsed names changed, then copies the kept
 * picture or draws the rows in sight. Drawing also fills the rectangles that presses are tested
 * against, so a click is judged by the last painted picture. A press notes the keys and may start
 * an object or bar drag, motion repaints it, and the release carries out the move.
 */
#include "property/clsoutlinermain.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/translation.h>

#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "panel/clsiconset.h"
#include "param/clscolorprovider.h"
#include "platform/clsplatform.h"
#include "property/clsoutliner.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsuifonts.h"

// clang-format off
wxBEGIN_EVENT_TABLE(OutlinerMain_cls, wxPanel)
    EVT_PAINT(OutlinerMain_cls::OnPaint)
    EVT_MENU(CommandId::kMenuRename, OutlinerMain_cls::OnRenameMenu)
    EVT_LEFT_UP(OutlinerMain_cls::OnLeftUp)
    EVT_LEFT_DOWN(OutlinerMain_cls::OnLeftDown)
    EVT_RIGHT_DOWN(OutlinerMain_cls::OnRightDown)
    EVT_MOUSEWHEEL(OutlinerMain_cls::OnMouseWheel)
    EVT_MOTION(OutlinerMain_cls::OnMotion)
    EVT_LEFT_DCLICK(OutlinerMain_cls::OnLeftDClick)
    EVT_LEAVE_WINDOW(OutlinerMain_cls::OnLeaveWindow)
    EVT_MOUSE_CAPTURE_LOST(OutlinerMain_cls::OnCaptureLost)
    EVT_KEY_DOWN(OutlinerMain_cls::OnKeyDown)
    EVT_IDLE(OutlinerMain_cls::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

OutlinerMain_cls::OutlinerMain_cls(Outliner_cls* outliner)
    : wxPanel(outliner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      ScrollPanel_cls(this), mOutliner(outliner) {
    // wxAutoBufferedPaintDC in OnPaint needs this style; the toolkit then leaves the background to
    // the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Platform::SetDrawnBackground(*this, REQUIRE_GLOBAL(gColorProvider).GetColour("EditPanel"));
    // The order must match enum Icon, whose values index mIcons in IconOf.
    const char* const names[Icon_Count] = {"GROUP_OPEN", "GROUP_CLOSE", "EYE_P", "EYE_N", "ARROW"};
    for (int icon = 0; icon < Icon_Count; ++icon)
        for (int size = 0; size < 7; ++size)
            mIcons[icon][size] = &GetPCIcon(names[icon], size);
}

OutlinerMain_cls::~OutlinerMain_cls() = default;

int OutlinerMain_cls::FontIndex() const {
    // A layout may say anything; icons and fonts exist for 0 to 6 only.
    return static_cast<int>(std::min<long long>(std::max<long long>(mOutliner->mFontSize.GetInt(), 0), 6));
}

int OutlinerMain_cls::RowHeight() const {
    const int h = UiRowHeight(FontIndex());
    // The height must stay above zero, since RowUnder and PaintTree divide by it.
    return h > 0 ? h : 16;
}

// mOffset is the client y of row 0. With rows of 20 and an offset of -50, y 15 gives 65 / 20, so
// row 3. The result can lie past the last row, so callers compare it with mRowCount; the cap keeps
// the cast within int.
int OutlinerMain_cls::RowUnder(int y) const {
    const double r = std::floor((static_cast<double>(y) - mOffset) / RowHeight());
    return r > 0.0 ? static_cast<int>(std::min(r, 1e9)) : 0;
}

void OutlinerMain_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    mClientW = client.x;
    mClientH = client.y;
    DrawTree(dc);
    // Drawn after the tree and straight to the window, so the bar is no part of the kept picture.
    DrawScrollBar(dc, false);
}

void OutlinerMain_cls::DrawTree(wxDC& dc) {
    const wxSize client = GetClientSize();
    // Has to come before the key is built: a new layout raises mLayoutCount, which stands in the
    // key for the order and depth of the rows.
    const bool relaid = UpdateLayout();
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // Everything the rows show: names, eyes and colours are settings, counted
    // by the settings count. A paint of the same copies the kept picture.
    KeptPicture_cls::Key key;
    key.Add(FontIndex()).Add(RowHeight()).Add(mOffset).Add(mLayoutCount).Add(ConfItem::AnyChangeCount());
    key.Add(scene.GetActiveObject()).Add(GetBackgroundColour());
    const std::vector<SceneObj_cls*>& selection = scene.GetSelection();
    key.Add(static_cast<uint64_t>(selection.size()));
    for (const SceneObj_cls* object : selection)
        key.Add(object);
    // An open rename box or a drag shows more than the rows.
    const bool steady = !mObjectDrag && !(renaming && editor);
    if (!steady) {
        // While a rename box is open, DrawRow empties that row's name rectangle. Copying an older
        // picture afterwards would skip DrawRow and leave the name unclickable, so the next steady
        // paint must draw in full.
        mKept.Forget();
        PaintTree(dc, relaid);
    } else if (!mKept.Reuse(dc, client, key)) {
        PaintTree(mKept.Begin(client), relaid);
        mKept.End(dc, key, true);
    }
}

// Leaves the hit rectangles behind as well as the picture. When DrawTree copies the kept picture
// instead, the old rectangles still fit, because the key covers offset, row height and layout.
void OutlinerMain_cls::PaintTree(wxDC& dc, bool relaid) {
    const int W = GetClientSize().x;
    const int H = GetClientSize().y;
    const int F = FontIndex();
    const int rowH = RowHeight();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(UiFont(F));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, W, H);
    // Looked up once a paint: a colour lookup costs more than a row's fill.
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    const RowPaint paint{W,
                         F,
                         rowH,
                         dc.GetFont(),
                         GetBackgroundColour(),
                         colours.GetColour("Active"),
                         colours.GetColour("BasePanel"),
                         colours.GetColour("Selected"),
                         colours.GetColour("Text")};

    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // A new layout has already emptied the tables. Otherwise the rows painted last are cleared
    // here, or one scrolled out of sight would still take clicks at its old place.
    if (!relaid) {
        // Only the rows of the last paint hold rectangles.
        for (int r = mShownFirst; r < mShownEnd && r < mRowCount; ++r) {
            const size_t i = static_cast<size_t>(r);
            mNameRects[i] = mVisibleRects[i] = mLightRects[i] = mGroupRects[i] = wxRect();
        }
    }
    // Only the rows in sight are drawn and measured, however many there are.
    const int offset = static_cast<int>(mOffset);
    // Starts a row early and steps on to the first row that shows. With rows of 20 and an offset
    // of -50 it starts at 1; row 1 ends at -10 and is passed over, row 2 ends at 10 and is drawn
    // first.
    int first = std::max(0, -offset / rowH - 1);
    while (first < mRowCount && first * rowH + offset + rowH <= 0)
        ++first;
    int end = first;
    const SceneObj_cls* active = scene.GetActiveObject();
    while (end < mRowCount && end * rowH + offset < H)
        DrawRow(dc, paint, end++, active);
    mShownFirst = first;
    mShownEnd = end;

    // Marks what the release would do: with Ctrl alone, an arrow at the row OnLeftUp hands to
    // SetActiveToChild; otherwise a line at the place meant for MoveActiveTo.
    if (mObjectDrag && active) {
        const int r = RowUnder(mCurrent.y);
        const int y = r * rowH + static_cast<int>(mOffset);
        if (mCtrl && !mShift) {
            if (r < mRowCount && mRowPaths[static_cast<size_t>(r)] != active->GetName())
                dc.DrawBitmap(IconOf(Icon_Arrow), mNameEnds[static_cast<size_t>(r)], y + rowH / 8, true);
        } else if (std::hypot(mCurrent.x - mPress.x, mCurrent.y - mPress.y) > 6) {
            dc.SetBrush(wxBrush(wxColour(64, 0, 0)));
            // A row less deep than the one above follows the end of a group. Right of x 160 the
            // short, indented line stands for a place after that group's last row; further left
            // the long line stands for this row itself.
            if (r >= 1 && r < mRowCount &&
                mDepths[static_cast<size_t>(r)] < mDepths[static_cast<size_t>(r - 1)] && mCurrent.x > 160)
                dc.DrawRectangle(120, y, W - 180, 2);
            else if (static_cast<size_t>(r) < mRowPaths.size() &&
                     mRowPaths[static_cast<size_t>(r)] != active->GetName())
                dc.DrawRectangle(0, y, W - 60, 2);
        }
    }
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1));
    dc.DrawLine(W - 60, 0, W - 60, H);
    mContentH = rowH * mRowCount;
}

// DrawRow follows the bare pointers in mRowObjects, so a paint must call this before it draws any
// row.
bool OutlinerMain_cls::UpdateLayout() {
    const ParentObj_cls& root = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    if (mLaidOut && mLaidOutRevision == ParentObj_cls::TreeRevision() && mLaidOutRoot == &root &&
        mLaidOutCollapsed == mCollapsedRows)
        return false;
    mLaidOut = true;
    // Only ever raised, so a picture kept from an earlier layout cannot match the new key.
    ++mLayoutCount;
    mLaidOutRevision = ParentObj_cls::TreeRevision();
    mLaidOutRoot = &root;
    mLaidOutCollapsed = mCollapsedRows;
    mRowObjects.clear();
    mRowPaths.Clear();
    mDepths.clear();
    LayOutRows(root, 0);
    // A name without an object, for the space just below the last row: a drag released there has
    // "End" as its target. Five objects give six names, while the other tables hold five entries.
    mRowPaths.Add("End");
    mRowCount = static_cast<int>(mRowObjects.size());
    const size_t n = mRowObjects.size();
    for (auto* table : {&mNameRects, &mVisibleRects, &mLightRects, &mGroupRects})
        table->assign(n, wxRect());
    mNameEnds.resize(n);
    for (size_t i = 0; i < n; ++i)
        mNameEnds[i] = 30 + 24 * mDepths[i] + 61;
    // The old range belongs to the former rows, and nothing of the new ones is painted yet.
    mShownFirst = mShownEnd = 0;
    return true;
}

void OutlinerMain_cls::LayOutRows(const ParentObj_cls& parent, int depth) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const SceneObj_cls& object = *parent.GetChild(i);
        mRowObjects.push_back(&object);
        mRowPaths.Add(object.GetName());
        mDepths.push_back(depth);
        // A collapsed object keeps its own row but its whole subtree gets none. If A holds B and
        // C, the rows are A, B, C at depths 0, 1, 1 when open, and A alone when collapsed.
        if (object.GetChildCount() > 0 && mCollapsedRows.Index(object.GetName()) == wxNOT_FOUND)
            LayOutRows(object, depth + 1);
    }
}

// Needs the tables of the current layout. At depth 2 the name starts at x 101 and, with rows of
// 20, the toggle at 89, while the eyes are placed from the right edge.
void OutlinerMain_cls::DrawRow(wxDC& dc, const RowPaint& paint, int row, const SceneObj_cls* active) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    const int W = paint.width;
    const int F = paint.fontIndex;
    const int rowH = paint.rowH;
    const size_t r = static_cast<size_t>(row);
    const SceneObj_cls& object = *mRowObjects[r];
    const wxString& name = object.GetName();
    const int depth = mDepths[r];
    const int x = 24 * depth + 53;
    const int y = row * rowH + static_cast<int>(mOffset);
    const int textW = mLabels.Measure(name, paint.font).x;
    wxColour ground = paint.ground;
    if (&object == active) {
        ground = paint.active;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(paint.basePanel));
        dc.DrawRectangle(0, y, W, rowH);
        dc.SetBrush(wxBrush(ground));
        dc.DrawRectangle(x - 4, y, textW + 8, rowH);
    }
    if (renaming && editor && name == mRenameTarget) {
        mNameRects[r] = wxRect();
    } else {
        mLabels.Draw(dc, name, x, y, paint.font, scene.IsSelected(&object) ? paint.selected : paint.text,
                     ground);
        // Short names still get 30 pixels to click on.
        mNameRects[r] = wxRect(x, y, std::max(30, textW), rowH);
    }
    const wxBitmap& eye = IconOf(object.mVisible.GetInt() != 0 ? Icon_EyeOn : Icon_EyeOff);
    dc.DrawBitmap(eye, W - 56, y + 2, true);
    mVisibleRects[r] = wxRect(W - 56, y + 2, eye.GetWidth(), eye.GetHeight());
    if (object.IsLight()) {
        // A light without this item shows the off icon. Other objects keep an empty rectangle
        // here, so a press cannot reach ToggleLightValid for them.
        const ConfItem* valid = object.FindItem("Valid=");
        const wxBitmap& on = IconOf(valid && valid->GetInt() != 0 ? Icon_EyeOn : Icon_EyeOff);
        dc.DrawBitmap(on, W - 40 + F, y + 2, true);
        mLightRects[r] = wxRect(W - 40 + F, y + 2, on.GetWidth(), on.GetHeight());
    }
    if (object.GetChildCount() > 0) {
        const bool collapsed = mCollapsedRows.Index(name) != wxNOT_FOUND;
        const wxBitmap& toggle = IconOf(collapsed ? Icon_GroupClose : Icon_GroupOpen);
        const int gx = static_cast<int>(x - 2 - 0.5 * rowH);
        const int gy = static_cast<int>(0.2 * rowH + y);
        dc.DrawBitmap(toggle, gx, gy, true);
        mGroupRects[r] = wxRect(gx, gy, toggle.GetWidth(), toggle.GetHeight());
    }
    mNameEnds[r] = textW + 24 * depth + 61;
}

void OutlinerMain_cls::OnLeftDown(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    // With a rename box open, the press only ends the editing as Enter would; it neither selects
    // nor starts a drag.
    if (renaming && editor) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, editor->GetId());
        wxPostEvent(editor->GetEventHandler(), enter);
        return;
    }
    mPress = mCurrent;
    mDragRef = mCurrent;
    // The keys are noted at the press, and OnLeftUp reads them from here rather than from its own
    // event.
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    HandlePress(mShift, mCtrl);
    // Capture keeps motion and release coming when the pointer leaves the window during a drag.
    if ((mObjectDrag || mBarDrag) && !HasCapture()) CaptureMouse();
    SetFocus();
}

// Shift arrives as `add` and Ctrl as `range`. The bar strip is tested first, then the space below
// the rows, then the parts of the row; only a press on a name starts an object drag and moves the
// anchor.
void OutlinerMain_cls::HandlePress(bool add, bool range) {
    mObjectDrag = false;
    mBarDrag = false;
    const wxPoint p = mPress;
    if (p.x > GetClientSize().x - 16) {
        mBarDrag = true;
        Refresh(false);
        return;
    }
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    const int row = RowUnder(p.y);
    if (row >= mRowCount || static_cast<size_t>(row) >= mNameRects.size()) {
        // Below the last object: no active object (no selection without Shift).
        scene.SelectObject(wxString(), add, true, false);
        mAnchor = -1;
        Refresh(false);
        return;
    }
    const size_t r = static_cast<size_t>(row);
    const wxString name = mRowPaths[r];
    if (mVisibleRects[r].Contains(p)) {
        scene.ToggleVisible(name);
    } else if (mGroupRects[r].Contains(p)) {
        // No layout is made here: the next paint finds the list different from mLaidOutCollapsed
        // and rebuilds the rows.
        const int i = mCollapsedRows.Index(name);
        if (i == wxNOT_FOUND)
            mCollapsedRows.Add(name);
        else
            mCollapsedRows.RemoveAt(static_cast<size_t>(i));
    } else if (mLightRects[r].Contains(p)) {
        scene.ToggleLightValid(name);
    } else if (mNameRects[r].Contains(p)) {
        if (!range || mAnchor < 0 || mAnchor >= mRowCount) {
            scene.SelectObject(name, add, true, false);
        } else {
            // Runs from top to bottom whichever end was pressed. With the anchor at 5 and a press
            // on row 2, rows 2 to 5 are selected, and the third argument is true for row 2 alone.
            const int from = std::min(mAnchor, row), to = std::max(mAnchor, row);
            for (int i = from; i <= to; ++i)
                scene.SelectObject(mRowPaths[static_cast<size_t>(i)], add, i == row, false);
        }
        mObjectDrag = true;
        mAnchor = row;
    }
    Refresh(false);
}

void OutlinerMain_cls::OnMotion(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    if (event.Dragging()) {
        ScrollPanel_cls::OnMouse(event, !mObjectDrag && !mBarDrag, mBarDrag);
        Refresh(false);
    }
    // The hover strip is 30 wide, wider than the 16 that take a press, and a repaint is asked for
    // only when the pointer crosses its edge.
    const bool hover = mCurrent.x > GetClientSize().x - 30;
    if (hover != mBarHover) {
        mBarHover = hover;
        Refresh(false);
    }
    event.Skip();
}

void OutlinerMain_cls::OnLeftUp(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    if (HasCapture()) ReleaseMouse();
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    if (mObjectDrag && scene.GetActiveObject()) {
        const int r = RowUnder(mCurrent.y);
        // With depths 0, 1, 1, 0, a release on row 3 right of x 160 targets row 2 with `after`
        // true; further left it targets row 3 with `after` false.
        const bool groupEnd =
            r >= 1 && r < mRowCount && mDepths[static_cast<size_t>(r)] < mDepths[static_cast<size_t>(r - 1)];
        const bool after = groupEnd && mCurrent.x > 160;
        const int target = after ? r - 1 : r;
        const double moved = std::hypot(mCurrent.x - mPress.x, mCurrent.y - mPress.y);
        // The distance keeps a click with a slight slip from moving anything. Comparing with
        // mRowPaths rather than mRowCount lets the "End" entry through.
        if (static_cast<size_t>(target) < mRowPaths.size() && moved > 7) {
            const wxString name = mRowPaths[static_cast<size_t>(target)];
            if (mCtrl && !mShift)
                scene.SetActiveToChild(name);
            else
                scene.MoveActiveTo(name, after);
        }
    }
    mObjectDrag = false;
    mBarDrag = false;
    SetCursor(wxNullCursor);
    Refresh(false);
    event.Skip();
}

// The toolkit has taken the capture away, so the drag is dropped without a move and there is
// nothing to release.
void OutlinerMain_cls::OnCaptureLost(wxMouseCaptureLostEvent&) {
    mObjectDrag = false;
    mBarDrag = false;
    Refresh(false);
}

void OutlinerMain_cls::OnRightDown(wxMouseEvent& event) {
    if (renaming && editor) {
        done = 1; // dropped, not committed
        return;
    }
    const SceneObj_cls* active = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    // An active object inside a collapsed group has no row, and then no menu opens.
    if (!active || FindRow(active->GetName()) < 0) return;
    wxMenu menu;
    menu.Append(CommandId::kMenuRename, _("Rename"));
    // This class's event table has no entry for Delete, so the command travels on to the parent
    // windows.
    menu.Append(CommandId::kMenuDelete, _("Delete"));
    PopupMenu(&menu, event.GetPosition());
}

void OutlinerMain_cls::OnRenameMenu(wxCommandEvent&) {
    BeginObjectRename(this, mOutliner);
}

void OutlinerMain_cls::OnMouseWheel(wxMouseEvent& event) {
    if (OnWheel(event)) Refresh(false);
}

void OutlinerMain_cls::OnLeftDClick(wxMouseEvent& event) {
    mPress = mCurrent = event.GetPosition();
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    // Below the last row there is no row to rename.
    const int row = RowUnder(mPress.y);
    if (row < mRowCount && static_cast<size_t>(row) < mNameRects.size() &&
        mNameRects[static_cast<size_t>(row)].Contains(mPress)) {
        // Ends any drag before the box opens, so the button release still to come moves nothing.
        // The row is selected first because BeginObjectRename is not told which object is meant.
        mObjectDrag = false;
        if (HasCapture()) ReleaseMouse();
        REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject(mRowPaths[static_cast<size_t>(row)], mShift, true, false);
        BeginObjectRename(this, mOutliner);
        Refresh(false);
        return; // the box keeps the focus
    }
    event.Skip();
}

void OutlinerMain_cls::OnLeaveWindow(wxMouseEvent& event) {
    // No more motion arrives once the pointer is outside, so the hover mark has to be cleared
    // here.
    mBarHover = false;
    Refresh(false);
    event.Skip();
}

void OutlinerMain_cls::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_F2) BeginObjectRename(this, mOutliner);
}

void OutlinerMain_cls::OnIdle(wxIdleEvent& event) {
    FinishRename(this, mOutliner);
    event.Skip();
}

void OutlinerMain_cls::OnNotify(const wxString& message, const wxString& arg) {
    if (message == "RenameObject") {
        wxString rest = arg;
        // The argument is the old and new name joined by "::". For "Cube::Box" this takes "Cube"
        // and leaves "Box", so a collapsed group stays collapsed under its new name.
        const wxString oldName = TakeFirstToken(rest, "::");
        const int i = mCollapsedRows.Index(oldName);
        if (i != wxNOT_FOUND) mCollapsedRows[static_cast<size_t>(i)] = rest;
    } else if (message == "DeleteObject") {
        // A name left in the list would make a later object of the same name start out collapsed.
        const int i = mCollapsedRows.Index(arg);
        if (i != wxNOT_FOUND) mCollapsedRows.RemoveAt(static_cast<size_t>(i));
    }
    mKept.Forget(); // the scene changed in a way the rows may not count
    Refresh(false);
}
