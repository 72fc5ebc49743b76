// What the channel list does in answer to the mouse, the keyboard and its
// menus: row buttons, key selection, key drags, the sash, the value box, key
// dialogs and object renaming.
#include <algorithm>
#include <cmath>

#include <wx/menu.h>
#include <wx/translation.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clskeypath.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clsparamdialog.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/clstextctrlwithdrag.h"
#include "widgetctrl/clstypednumber.h"
#include "widgetctrl/clsuifonts.h"

namespace {

const wxString kFilterHeader = "Scene Filter";
const wxString kKeyRequest = "TIMELINE::GRAPH::PROPERTY_MATERIAL";

// Drops the last "::" field, so "Box::Position::x" gives "Box::Position". A path of a single field
// has no parent and gives an empty string.
wxString WithoutLastField(const wxString& path) {
    const size_t cut = path.rfind("::");
    return cut == wxString::npos ? wxString() : path.substr(0, cut);
}

// The lowest and highest time of the selected keys in the groups.
template <class Groups> void SpanOfGroups(const Groups& groups, double& lo, double& hi) {
    // Only widens lo and hi and never resets them, so one pair can be carried through several
    // calls. Without a selected key both stay as the caller set them.
    for (const auto& group : groups)
        for (const Param& channel : group->mDims)
            for (const Key& k : channel.GetKeys())
                if (k.mSelected) {
                    lo = std::min(lo, k.mTime);
                    hi = std::max(hi, k.mTime);
                }
}

void SpanOfAttribute(const Attribute_cls& attribute, double& lo, double& hi) {
    SpanOfGroups(attribute.mGroups, lo, hi);
}

// Visits the children of the parent and then their children, but not the parent's own groups. It
// walks the scene and not the rows, so selected keys in closed rows count too.
void SpanOfTree(const ParentObj_cls& parent, double& lo, double& hi) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const SceneObj_cls& object = *parent.GetChild(i);
        // The template takes a range of groups, while an object hands them out one by one; the
        // one-element vector bridges that and copies just the pointer.
        for (int g = 0; g < object.GetGroupCount(); ++g)
            SpanOfGroups(std::vector<ParamGroup*>{object.GetGroup(g)}, lo, hi);
        for (int a = 0; a < object.GetAttributeCount(); ++a)
            SpanOfAttribute(*object.GetAttributeAt(a), lo, hi);
        for (int d = 0; d < object.GetDataProcCount(); ++d)
            SpanOfAttribute(*object.GetDataProcAt(d), lo, hi);
        SpanOfTree(object, lo, hi);
    }
}

} // namespace

// ---------------------------------------------------------------- row-path operations

void ToggleShyByPath(const wxString& rowPath) {
    // The path decides what is flipped, and the first match ends the search. A path without "::"
    // can only be an object name. Otherwise a parameter group is tried before filters and
    // attributes. A path that matches nothing changes nothing.
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    const auto flip = [](ConfItem& item) { item.SetValueUndoable(item.GetInt() != 0 ? "0" : "1"); };
    if (!rowPath.Contains("::")) {
        if (SceneObj_cls* object = scene.mRoot.FindByName(rowPath)) flip(object->mShy);
        return;
    }
    if (ParamGroup* group = FindParamGroupByPath(rowPath)) {
        SetParamGroupFlagByPath(rowPath, "Shy=", group->mShy.GetInt() != 0 ? 0 : 1);
        return;
    }
    wxString rest = rowPath;
    // Each TakeFirstToken call cuts a field off rest: "Scene Filter::Glare" first yields the
    // header and then "Glare", the name to look up. An unknown filter name ends here and is not
    // tried as an attribute.
    if (TakeFirstToken(rest, "::") == kFilterHeader) {
        if (Attribute_cls* filter = REQUIRE_GLOBAL(gFilterCtrl).FindByName(TakeFirstToken(rest, "::")))
            flip(filter->mShy);
        return;
    }
    if (Attribute_cls* attribute = scene.mRoot.FindAttributeByPath(rowPath)) flip(attribute->mShy);
}

void JumpToAdjacentKey(int direction, const wxString& rowPath) {
    const Param* channel = FindParamByPath(rowPath);
    if (!channel) return;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const int i = channel->GetAdjacentKeyIndex(direction, -1.0);
    // The index may lie one step outside the keys: below 0 means time 0.0, and at or past the key
    // count means 1.0. With two keys, index 2 therefore jumps to the scene's end, while index 1
    // takes the second key's time.
    const double target = i < 0 ? 0.0 : (i >= channel->KeyCount() ? 1.0 : channel->GetKey(i).mTime);
    // Setting the time is skipped when it would not change, for instance on a second jump at the
    // scene's end.
    if (target != time.GetCurrentTime(false)) time.SetTime(target);
}

// ---------------------------------------------------------------- rows

KeyOwner TimelineParam_cls::OwnerOfRow(int row) const {
    // A row outside the table counts as a scene object's, so callers can pass -1 without checking
    // it. A caller that needs a real row must test the path or the range itself.
    const bool filter = row >= 0 && static_cast<size_t>(row) < mRowIsFilter.size() &&
                        mRowIsFilter[static_cast<size_t>(row)] != 0;
    return filter ? KeyOwner::SceneFilter : KeyOwner::SceneObject;
}

wxString TimelineParam_cls::OwnerPathOfRow(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= mRowPaths.size()) return wxString();
    wxString path = mRowPaths[static_cast<size_t>(row)];
    // The row path "Scene Filter::Glare::Strength::x" becomes "Glare::Strength::x", the form the
    // filter lookup takes. Paths of scene objects already start at their owner and stay whole.
    if (OwnerOfRow(row) == KeyOwner::SceneFilter) TakeFirstToken(path, "::"); // the header's field
    return path;
}

Param* TimelineParam_cls::ChannelOfRow(int row) const {
    // The row number usually comes from the last paint, so it is checked against both the painted
    // count and the current layout.
    if (row < 0 || row >= mRowCount || static_cast<size_t>(row) >= mRows.size()) return nullptr;
    const wxString path = OwnerPathOfRow(row);
    if (path.empty()) return nullptr;
    // Only channel rows have a value; group rows name a group, not a channel.
    if (mRows[static_cast<size_t>(row)].kind != RowKind_Channel) return nullptr;
    // The channel is looked up by path rather than taken from the row's stored pointer, which is
    // valid only as long as the layout is. A deleted channel then comes back as null instead of a
    // dangling pointer.
    if (OwnerOfRow(row) == KeyOwner::SceneFilter) return REQUIRE_GLOBAL(gFilterCtrl).FindParam(path);
    return REQUIRE_GLOBAL(gSceneObjCtrl).FindParamByPath(path);
}

double TimelineParam_cls::DragTimeDelta() const {
    // A negative stored sash position counts as 0. Both x values are converted with the same sash,
    // so a release at the x of the press gives a change of exactly 0.
    const int sashX = static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt()));
    return XToTime(mCurrent.x, sashX) - XToTime(mPress.x, sashX);
}

double TimelineParam_cls::ClampedDragDelta() const {
    double dt = DragTimeDelta();
    // A time that is infinite or not a number cannot be clamped in a useful way and would spoil
    // every key it is added to, so such a drag moves nothing.
    if (!std::isfinite(dt)) return 0.0;
    // The span starts inverted, above and below the scene's 0 to 1, so the first selected key
    // inside the scene sets both ends. If lo is still above hi after the walk, no key was found
    // and there is nothing to clamp against.
    double lo = 2.0, hi = -1.0;
    SpanOfTree(REQUIRE_GLOBAL(gSceneObjCtrl).mRoot, lo, hi);
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    for (int i = 0; i < filters.GetCount(); ++i)
        SpanOfAttribute(*filters.GetFilter(i), lo, hi);
    // With selected keys from 0.2 to 0.9, a drag of 0.3 is cut to 0.1 and one of -0.5 to -0.2. If
    // the last key already stands at 1.2, the room on the right is 0 and not -0.2: a drag to the
    // right does nothing, and none pulls the keys back by itself.
    if (lo > hi) return dt;
    // Keys already outside stay where they are on that side.
    dt = std::min(dt, std::max(0.0, 1.0 - hi));
    dt = std::max(dt, std::min(0.0, -lo));
    return dt;
}

// ---------------------------------------------------------------- mouse

void TimelineParam_cls::OnLeftDown(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    // A press while the value box is open only ends the edit. The Enter is posted to this window
    // with the box's id, so OnValueEnter takes it for the box's own and commits; the press itself
    // selects nothing.
    if (mValueOpen && mValueBox) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, mValueBox->GetId());
        wxPostEvent(GetEventHandler(), enter);
        return;
    }
    if (renaming && editor) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, editor->GetId());
        wxPostEvent(editor->GetEventHandler(), enter);
        return;
    }
    mPress = mCurrent;
    mDragRef = mCurrent;
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    const int row = RowAt(mPress.y);
    // The value rectangle is tested before HandlePress, which would otherwise treat the press as
    // one beside the name and could clear the key selection. No gesture starts and the mouse is
    // not captured.
    if (row >= 0 && static_cast<size_t>(row) < mValueRects.size() &&
        mValueRects[static_cast<size_t>(row)].Contains(mPress)) {
        BeginValueEdit(row);
        return;
    }
    mRubberBand = false;
    // Shift adds to the selection and Ctrl asks for a range of rows; HandlePress knows them only
    // as add and range. Its false result is what starts a rubber band.
    if (!HandlePress(mShift, mCtrl)) mRubberBand = true;
    // Capture keeps motion and release coming when the pointer leaves the window. Presses on
    // buttons or names start no gesture and need none; OnLeftUp checks for that before releasing.
    if ((mRubberBand || mKeyDrag || mSashDrag || mBarDrag) && !HasCapture()) CaptureMouse();
    SetFocus();
}

bool TimelineParam_cls::HandlePress(bool add, bool range) {
    mKeyDrag = false;
    mBarDrag = false;
    const int W = GetClientSize().x;
    const int sashX = static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt()));
    const wxPoint p = mPress;
    // The zones are tested from the outside in: scroll bar, sash, then rows. A row part that
    // reaches under the bar or the sash therefore cannot be hit there.
    if (p.x > W - 16) {
        mBarDrag = true;
        Refresh(false);
        return true;
    }
    // Both bounds are strict, so a sash at 300 is caught from 297 to 303. OnMotion shows the
    // resize cursor over the same seven pixels; change the two together.
    if (sashX - 4 < p.x && p.x < sashX + 4) {
        mSashDrag = true;
        Refresh(false);
        return true;
    }
    // Below the last row there is nothing to act on.
    const int row = RowAt(p.y);
    // Reports the press as handled, so the empty space below the list starts no rubber band and
    // leaves the key selection alone.
    if (row < 0 || static_cast<size_t>(row) >= mNameRects.size()) return true;
    const size_t r = static_cast<size_t>(row);
    const wxString path = mRowPaths[r];
    const auto hit = [&](int column) {
        return r < mButtons[column].size() && mButtons[column][r].Contains(p);
    };
    // Shared ending of the branches that change parameters or time: it asks for the key views'
    // update, repaints, and reports the press as handled.
    const auto changed = [this]() {
        AppHooks::PostRequest(kKeyRequest);
        Refresh(false);
        return true;
    };
    if (hit(TLRowButton_Group)) {
        ToggleOpen(path);
        Refresh(false);
        return true;
    }
    if (hit(TLRowButton_Link)) {
        if (const ParamGroup* group = FindParamGroupByPath(path))
            SetParamGroupFlagByPath(path, "Linked=", group->IsLinked() ? 0 : 1);
        return changed();
    }
    if (hit(TLRowButton_Shy)) {
        ToggleShyByPath(path);
        return changed();
    }
    if (hit(TLRowButton_Expression)) {
        if (const ParamGroup* group = FindParamGroupByPath(path))
            SetParamGroupFlagByPath(path, "UseExpr=", group->mUseExpr.GetInt() != 0 ? 0 : 1);
        return changed();
    }
    if (hit(TLRowButton_TextButton)) {
        mTextButtonPath = path;
        const wxString command = RowPathToCommandPath(path);
        if (!command.empty()) AppHooks::Broadcast("SelectExpression", command);
        Refresh(false);
        return true;
    }
    if (hit(TLRowButton_Time)) {
        if (const Param* channel = ChannelOfRow(row))
            SetParamFlagByPath(path, "TimeDepend=", channel->IsTimeDependent() ? 0 : 1, false);
        return changed();
    }
    if (hit(TLRowButton_PrevKey) || hit(TLRowButton_NextKey)) {
        JumpToAdjacentKey(hit(TLRowButton_PrevKey) ? -1 : +1, path);
        return changed();
    }
    if (hit(TLRowButton_KeyToggle)) {
        ToggleKeyAtCurrentTime(path);
        return changed();
    }

    // Reached when no button was hit, so this covers everything in the row outside the name. Only
    // a press on a key can start a key drag.
    if (!mNameRects[r].Contains(p)) {
        // Key selection in the key area.
        bool kept = false;
        bool wasSelected = false;
        const std::vector<wxRect>& rects = mKeyRects[r];
        for (size_t k = 0; k < rects.size(); ++k) {
            if (!rects[k].Contains(p)) continue;
            Param* channel = ChannelOfRow(row);
            const int index = mKeyIndices[r][k];
            if (!channel || index < 0 || index >= channel->KeyCount()) return true;
            const bool selected = channel->GetKey(index).mSelected;
            wasSelected = selected;
            // An unselected key gets selected, and with add a selected one gets deselected. A
            // plain press on a selected key changes nothing here, so a selection of several keys
            // survives the press and can be dragged as a whole.
            if (!selected || add) SelectKeyByPath(path, index, !selected, add, -1.0);
            SetKeyTypeFromClickByPath(path, index, mCtrl, mShift, mAlt);
            // The key is looked at again after both calls. If it is gone or no longer selected, as
            // after a Shift press on a selected key, the press ends here without arming a drag.
            if (index >= channel->KeyCount() || !channel->GetKey(index).mSelected) {
                AppHooks::PostRequest(kKeyRequest);
                Refresh(false);
                return true;
            }
            kept = true;
        }
        if (kept) {
            // A plain press on a new key starts a new selection, but the key's own group is left
            // out of the clearing: for "Box::Position::x" that is "Box::Position". A key that was
            // selected before keeps the others selected for the drag.
            if (!add && !wasSelected) DeselectKeysExceptPath(WithoutLastField(path));
            AppHooks::PostRequest(kKeyRequest);
            mKeyDrag = true;
            Refresh(false);
            return true;
        }
        // Without add the old selection is dropped before the band opens. OnLeftUp only adds keys,
        // so with Shift the band extends what was selected.
        if (!add) {
            DeselectKeysExceptPath(wxString());
            AppHooks::PostRequest(kKeyRequest);
            Refresh(false);
        }
        return false;
    }

    // The name: object rows select their objects, channels their keys.
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // Rows of filters, attributes, groups and channels are passed over, so a range may run across
    // open rows and still touches objects only.
    const auto selectObjectRow = [&](int i) {
        const wxString& name = mRowPaths[static_cast<size_t>(i)];
        if (OwnerOfRow(i) == KeyOwner::SceneObject && !name.Contains("::"))
            scene.SelectObject(name, add, true, false);
    };
    // The range runs either way: anchor 7 and a press on row 4 visit rows 4 to 7. The anchor is a
    // row number from an earlier press, and rows may have been closed since, hence the check
    // against the row count.
    if (range && mAnchor >= 0 && mAnchor < mRowCount)
        for (int i = std::min(mAnchor, row); i <= std::max(mAnchor, row); ++i)
            selectObjectRow(i);
    selectObjectRow(row);
    mAnchor = row;
    if (Param* channel = ChannelOfRow(row)) {
        channel->SelectAllKeys(false);
        AppHooks::PostRequest(kKeyRequest);
    } else {
        const wxString command = RowPathToCommandPath(path);
        // Object rows have no "::" and send nothing here; only rows below an object or below the
        // filter header announce themselves.
        if (!command.empty() && path.Contains("::")) AppHooks::Broadcast("SelectParamGroup", command);
    }
    Refresh(false);
    return true;
}

void TimelineParam_cls::OnMotion(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    const int W = GetClientSize().x;
    if (event.Dragging() && event.LeftIsDown()) {
        if (mSashDrag) {
            // At least 180 pixels on either side; a narrow panel keeps the right one.
            const int x = std::min(std::max(mCurrent.x, 180), W - 180);
            mTimeline->mSashX.SetInt(x);
            mTimeline->OnRefresh("ALL");
            return;
        }
        ScrollPanel_cls::OnMouse(event, false, mBarDrag);
        Refresh(false);
    }
    const bool hover = mCurrent.x > W - 20;
    // Motion events come in quick succession, so the list is repainted only when the pointer
    // enters or leaves the bar's zone and not on each move.
    if (hover != mBarHover) {
        mBarHover = hover;
        Refresh(false);
    }
    const int sashX = static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt()));
    const bool nearSash = std::abs(mCurrent.x - sashX) < 4;
    SetCursor(nearSash ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    event.Skip();
}

void TimelineParam_cls::OnLeftUp(wxMouseEvent& event) {
    mCurrent = event.GetPosition();
    // ReleaseMouse must not be called without capture, and a release can follow a press that
    // started no gesture.
    if (HasCapture()) ReleaseMouse();
    if (mRubberBand) {
        const int sashX = static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt()));
        const wxSize client = GetClientSize();
        wxRect band(mPress, mCurrent);
        // The two corners may come in any order, as the rectangle constructor sorts them. Cutting
        // the band to the key area keeps it from selecting keys hidden behind the names or under
        // the scroll bar.
        band.Intersect(wxRect(wxPoint(sashX + 2, 0), wxPoint(client.x - 14, client.y - 1)));
        for (size_t row = 0; row < mKeyRects.size(); ++row)
            for (size_t k = 0; k < mKeyRects[row].size(); ++k)
                if (wxRect(mKeyRects[row][k]).Deflate(1).Intersects(band))
                    SelectKeyByPath(mRowPaths[row], mKeyIndices[row][k], true, true, -1.0);
        AppHooks::PostRequest(kKeyRequest);
        mRubberBand = false;
    }
    if (mKeyDrag) {
        // A plain click on a key ends here as well, with a change of 0 when x is the same. The
        // change is computed once, before any key moves, because the clamp reads the key times
        // that the moves below alter.
        const double dt = ClampedDragDelta();
        mKeyDrag = false;
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.OpenBlock("MoveSelectedTLKey_Main");
        REQUIRE_GLOBAL(gSceneObjCtrl).MoveSelectedKeys(dt, 0.0);
        // The filter block opens inside the main one and closes first, so the moves of object keys
        // and filter keys both lie within the outer undo block. Keep that nesting when adding a
        // step.
        history.OpenBlock("MoveSelectedTLKey_Filter");
        FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
        for (int i = 0; i < filters.GetCount(); ++i)
            filters.GetFilter(i)->MoveSelectedKeys("FilterCtrl", dt, 0.0);
        history.CloseBlock("MoveSelectedTLKey_Filter");
        history.CloseBlock("MoveSelectedTLKey_Main");
        AppHooks::PostRequest(kKeyRequest);
    }
    mBarDrag = false;
    mSashDrag = false;
    mTextButtonPath.clear();
    Refresh(false);
    event.Skip();
}

void TimelineParam_cls::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The gesture ends without its release: nothing is applied.
    mKeyDrag = false;
    mRubberBand = false;
    mSashDrag = false;
    mBarDrag = false;
    Refresh(false);
}

void TimelineParam_cls::OnRightDown(wxMouseEvent& event) {
    // A right press drops an open edit and is used up by that. Here and for the value box it only
    // sets a flag; the closing is done in OnIdle. CommitValueEdit refuses once mValueDone is set,
    // so the typed text is lost as intended.
    if (renaming && editor) {
        done = 1; // dropped, not committed
        return;
    }
    if (mValueOpen) {
        mValueDone = true;
        return;
    }
    mPress = mCurrent = event.GetPosition();
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    const int row = RowAt(mPress.y);
    if (row < 0) return;
    // Rename and Delete act on the active object and take no row, so the menu is offered only on
    // the name of that object's own row.
    const SceneObj_cls* active = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    if (active && FindRow(active->GetName()) == row &&
        mNameRects[static_cast<size_t>(row)].Contains(mPress)) {
        wxMenu menu;
        menu.Append(CommandId::kMenuRename, _("Rename"));
        menu.Append(CommandId::kMenuDelete, _("Delete"));
        PopupMenu(&menu, mPress);
        return;
    }
    // A key under the pointer takes precedence; the insert menu appears elsewhere in a channel
    // row. Other rows show no menu.
    if (OpenKeyDialogAt(row, mPress)) return;
    if (ChannelOfRow(row)) {
        wxMenu menu;
        menu.Append(CommandId::kMenuInsertKey, _("Insert Key at Current Time"));
        PopupMenu(&menu, mPress);
    }
}

void TimelineParam_cls::OnLeftDClick(wxMouseEvent& event) {
    mPress = mCurrent = event.GetPosition();
    mShift = event.ShiftDown();
    mCtrl = event.ControlDown();
    mAlt = event.AltDown();
    // Below the last row there is no row to edit.
    const int row = RowAt(mPress.y);
    if (row < 0 || static_cast<size_t>(row) >= mNameRects.size()) return;
    // With a modifier held, a double click on a key goes on to HandlePress and acts like a press
    // with that modifier.
    if (!mShift && !mCtrl && !mAlt && OpenKeyDialogAt(row, mPress)) return;
    const wxString& path = mRowPaths[static_cast<size_t>(row)];
    if (OwnerOfRow(row) == KeyOwner::SceneObject && !path.Contains("::") &&
        mNameRects[static_cast<size_t>(row)].Contains(mPress)) {
        // BeginObjectRename is given no object, so the selection has to be made first.
        REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject(path, mShift, true, false);
        BeginObjectRename(this, mTimeline);
        Refresh(false);
        return;
    }
    // wxWidgets sends a double click in place of the second press, so the press logic has to run
    // here. Otherwise every second quick click on a button would be lost.
    if (!HandlePress(mShift, mCtrl)) mRubberBand = true;
    event.Skip();
}

bool TimelineParam_cls::OpenKeyDialogAt(int row, const wxPoint& p) {
    if (row < 0 || static_cast<size_t>(row) >= mKeyRects.size()) return false;
    const std::vector<wxRect>& rects = mKeyRects[static_cast<size_t>(row)];
    for (size_t k = 0; k < rects.size(); ++k) {
        if (!rects[k].Contains(p)) continue;
        Param* channel = ChannelOfRow(row);
        const int index = mKeyIndices[static_cast<size_t>(row)][k];
        // The key rectangles date from the last paint and the channel may have lost keys since.
        // Returning false lets the caller go on as if no key had been hit.
        if (!channel || index < 0 || index >= channel->KeyCount()) return false;
        // The dialog ends the gesture: its release must not move keys.
        mKeyDrag = false;
        mRubberBand = false;
        if (HasCapture()) ReleaseMouse();
        const wxPoint at = ClientToScreen(p) - wxPoint(20, 30);
        ParamDialog_cls& single = REQUIRE_GLOBAL(gParamDialog);
        ParamGroupDialog_cls& group = REQUIRE_GLOBAL(gParamGroupDialog);
        single.mPosition = at;
        group.mPosition = at;
        // An aligned key is edited in the group dialog and any other key in the single one. Both
        // positions were set above, so the choice does not affect where the dialog opens.
        if (channel->IsKeyAlignedInGroup(index))
            group.ShowKeyDialog(this, *channel, index, OwnerPathOfRow(row), OwnerOfRow(row));
        else
            single.ShowKeyDialog(this, *channel, index, OwnerPathOfRow(row), OwnerOfRow(row));
        AppHooks::PostRequest(kKeyRequest);
        Refresh(false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- keys and menus

void TimelineParam_cls::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_DELETE:
        REQUIRE_GLOBAL(gSceneObjCtrl).DeleteSelectedKeys();
        REQUIRE_GLOBAL(gFilterCtrl).DeleteSelectedKeys();
        AppHooks::PostRequest(kKeyRequest);
        Refresh(false);
        // Delete is passed on after the keys are removed; F2 and the other keys stop here.
        event.Skip();
        break;
    case WXK_F2:
        BeginObjectRename(this, mTimeline);
        break;
    default:
        break; // consumed
    }
}

void TimelineParam_cls::OnRenameMenu(wxCommandEvent&) {
    BeginObjectRename(this, mTimeline);
}

void TimelineParam_cls::OnInsertKeyMenu(wxCommandEvent&) {
    // The menu command carries no row, so it is found again from the last mouse position. RowAt
    // may give -1, which ChannelOfRow turns into null.
    const int row = RowAt(mCurrent.y);
    Param* channel = ChannelOfRow(row);
    if (!channel) return;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    // The default key's type; "auto" (-1) takes the preceding key's.
    int type = KeyType_Linear;
    double ease = 1.0;
    time.GetDefaultKey(type, ease);
    channel->InsertKeyAtTime(t, KeyCommandPath(OwnerOfRow(row), OwnerPathOfRow(row)), type, ease, false);
    AppHooks::PostRequest(kKeyRequest);
    Refresh(false);
}

// ---------------------------------------------------------------- value box

void TimelineParam_cls::BeginValueEdit(int row) {
    Param* channel = ChannelOfRow(row);
    if (!channel) return;
    CloseValueBox();
    const int F = mTimeline->GetFontIndex();
    // The fallback on an empty rectangle places the box by the font index: with F at 9 it starts
    // at x 2 * 9 + 58 = 76.
    wxRect r = mValueRects[static_cast<size_t>(row)];
    // A row out of sight has no rectangle of the last paint: where its value stands.
    if (r.IsEmpty()) r = wxRect(2 * F + 58, RowTop(row), 30, mTimeline->GetRowHeight());
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // The row number makes the identity "Box::Position::x::7". The handlers below keep a copy, so
    // a late event of an old box cannot commit into a newer one at another row.
    mValueIdentity = mRowPaths[static_cast<size_t>(row)] + wxString::Format("::%d", row);
    // The box is at least 4 * F + 46 wide, which is 82 with F at 9, so a short value leaves room
    // for typing; a value 100 wide gets 116. The window owns the box as its child.
    auto* box = new TextCtrlWithDrag_cls(this, wxID_ANY, wxString::Format("%g", channel->ValueAt(t)),
                                         wxPoint(r.x - 2, r.y - 2),
                                         wxSize(std::max(r.width + 16, 4 * F + 46), r.height));
    box->mDragStep = 1.0;
    box->SetFont(UiFont(F));
    mValueBox = box;
    mValueOpen = true;
    mValueDone = false;
    const wxString identity = mValueIdentity;
    box->Bind(wxEVT_KILL_FOCUS, [this, identity](wxFocusEvent& e) {
        CommitValueEdit(identity, false);
        e.Skip();
    });
    box->Bind(wxEVT_KEY_DOWN, [this, identity, box](wxKeyEvent& e) {
        switch (e.GetKeyCode()) {
        case WXK_ESCAPE:
            // Marks the edit as finished without committing it. The box is not destroyed inside
            // its own event handler; OnIdle does that.
            mValueDone = true;
            return;
        case WXK_TAB:
            CommitValueEdit(identity, true);
            return;
        default:
            break;
        }
        // Shortcuts from the table come before the control's own keys. Without a match the event
        // is skipped, or ordinary typing would not reach the text.
        switch (REQUIRE_GLOBAL(gShortcutText).FindCommand(e, wxString())) {
        case 69:
            box->SetInsertionPoint(0);
            return;
        case 70:
            box->SetInsertionPointEnd();
            return;
        case 71:
            box->SelectAll();
            return;
        case 72:
            box->Remove(box->GetInsertionPoint(), box->GetLastPosition());
            return;
        default:
            e.Skip();
        }
    });
    // Stays set while the box is open, so typed letters do not trigger the panel's shortcuts.
    // OnIdle clears it after closing the box.
    mTimeline->mShortcutsOff = true;
    box->SetFocus();
    box->SelectAll();
}

void TimelineParam_cls::CommitValueEdit(const wxString& identity, bool advance) {
    // One commit per box: Enter, Tab and the focus loss that closing causes.
    if (!mValueOpen || mValueDone || identity != mValueIdentity || !mValueBox) return;
    // Set before anything else happens: a focus loss caused by the steps below calls this method
    // again and must find the edit finished.
    mValueDone = true;
    const wxString text = mValueBox->GetValue();
    wxString path = identity;
    const wxString rowText = GetLastToken(path, "::");
    long rowIndex = -1;
    rowText.ToLong(&rowIndex);
    const int row = static_cast<int>(rowIndex);
    path = WithoutLastField(identity);
    // The list may have changed while the box was open. The value is written only if the row still
    // holds the same path; otherwise another channel would receive it.
    Param* channel = (row >= 0 && row < mRowCount && mRowPaths[static_cast<size_t>(row)] == path)
                         ? ChannelOfRow(row)
                         : nullptr;
    double value = 0.0;
    const TypedNumber::Reading read = TypedNumber::ReadReal(text, value);
    if (!TypedNumber::Taken(read)) {
        // A typo must not zero the key, nor a number beyond a float make it infinite.
        if (channel)
            TypedNumber::TellRefused(
                read, TypedNumber::FloatRange(), channel->GetName(), text,
                wxString::Format("%g", channel->ValueAt(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false))));
    } else if (channel) {
        channel->SetValueAtCurrentTime(value, KeyCommandPath(OwnerOfRow(row), OwnerPathOfRow(row)));
        AppHooks::PostRequest(kKeyRequest);
    }
    // Tab moves on even when the text was refused. OnIdle opens the next box; if the next row is
    // no channel or does not exist, BeginValueEdit does nothing and the chain ends.
    if (advance) mNextValueRow = row + 1;
}

void TimelineParam_cls::OnValueEnter(wxCommandEvent& event) {
    // Enter in the value box, a drag's end on it, or a press in the list.
    if (mValueBox && event.GetId() == mValueBox->GetId())
        CommitValueEdit(mValueIdentity, false);
    else
        event.Skip();
}

void TimelineParam_cls::CloseValueBox() {
    if (wxTextCtrl* box = mValueBox.get()) {
        // Cleared before Destroy, so that a focus loss during the closing finds no box in
        // CommitValueEdit and commits nothing.
        mValueBox = nullptr;
        box->Destroy();
    }
    mValueOpen = false;
    mValueDone = false;
}

void TimelineParam_cls::OnIdle(wxIdleEvent& event) {
    FinishRename(this, mTimeline);
    if (mValueOpen && mValueDone) {
        CloseValueBox();
        mTimeline->mShortcutsOff = false;
        Refresh(false);
        if (mNextValueRow >= 0) {
            // Taken and reset before the next box opens, so one Tab opens one box. Update paints
            // at once, because BeginValueEdit places the box by the value rectangles of the last
            // paint.
            const int next = mNextValueRow;
            mNextValueRow = -1;
            Update();
            BeginValueEdit(next);
        }
    }
    event.Skip();
}
