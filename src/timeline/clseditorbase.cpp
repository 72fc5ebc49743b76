/*
 * Supplies the common body of the curve editors: the link to one parameter group, the numeric
 * rows, the strips and plot, key commands and key paste. The link is kept as a path and looked up
 * on each use, and the navigator position decides which values are shown, written or keyed.
 * UpdateFields copies the group into the text items, while ApplyCurrentValues and
 * ApplyActiveKeyFields carry edited text back to it. Child pointers stay null until BuildEditorTop
 * and AddPlotRow create the windows, so the refresh methods test them first. The event table
 * chains to wxPanelEX, so a table belonging to Timeline_cls is not searched.
 */
#include "timeline/clseditorbase.h"

#include <algorithm>
#include <cmath>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clslinesource.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clskeypath.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphnavicurrent.h"
#include "timeline/clsgraphnumericalpanel.h"
#include "timeline/clsgraphpanel.h"
#include "timeline/clstimelineaa.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"

// clang-format off
wxBEGIN_EVENT_TABLE(EditorBase_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, EditorBase_cls::OnPin)
    EVT_BUTTON(CommandId::kLinkToggle, EditorBase_cls::OnLink)
    EVT_COMMAND_RANGE(CommandId::kLockChannel0, CommandId::kLockChannel0 + EditorBase_cls::kChannelSlots - 1,
                      wxEVT_BUTTON, EditorBase_cls::OnLockChannel)
    EVT_COMMAND_RANGE(CommandId::kJumpKeyPrevious, CommandId::kJumpKeyNext, wxEVT_BUTTON,
                      EditorBase_cls::OnJumpKey)
    EVT_BUTTON(CommandId::kInsertKeyAtNavigator, EditorBase_cls::OnInsertKey)
    EVT_BUTTON(CommandId::kDeleteKeyAtNavigator, EditorBase_cls::OnDeleteKey)
    EVT_SIZE(EditorBase_cls::OnEditorSize)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Every number shown in a row is formatted here, and the apply methods format the current number
// the same way to recognise a row nobody edited. Display and comparison must therefore keep using
// the same format.
wxString ItemReal(double v) {
    return wxString(NumText::FormatG(v));
}
} // namespace

EditorBase_cls::EditorBase_cls(const wxString& className, wxWindow* parent)
    : Timeline_cls(parent, wxTAB_TRAVERSAL), mEditorClassName(className) {
    // The timeline built its own strips, list and play controls; an editor
    // keeps only the timeline's range items and builds its own children.
    SetSizer(nullptr);
    // This deletes the windows the base constructor made, so the pointers to them are cleared
    // straight after. RefreshStrips and PopupBelow rely on null to mean that there is no such
    // window.
    DestroyChildren();
    SetBar(nullptr);
    mRangeStrip = nullptr;
    mRuler = nullptr;
    mWorkArea = nullptr;
    mChannels = nullptr;
    mPlay = nullptr;
    std::fill(std::begin(mMenuButtons), std::end(mMenuButtons), nullptr);
    mTicModeButton = mKilroyButton = mTimeDependButton = mSelectOnlyButton = nullptr;
    mTicModeLabel = nullptr;
    mFrameField = mSubFrameField = nullptr;
    std::fill(std::begin(mStripRows), std::end(mStripRows), nullptr);
    std::fill(std::begin(mSashSpacers), std::end(mSashSpacers), nullptr);
    RegisterSettings();
    mClock.Start();
}

EditorBase_cls::~EditorBase_cls() = default;

void EditorBase_cls::RegisterSettings() {
    // Items registered by the base constructor are dropped before the editor's own are added. The
    // third argument is the starting value: -1 for "ActiveParamIndex=" means that no channel is
    // active, and "None" means that no group is linked.
    ClearItems();
    AddItem(&mLinkedParamGroup, "LinkedParamGroup=", "None", "");
    AddItem(&mPinned, "Pinned=", "0", "");
    AddItem(&mNaviCurrent, "NaviCurrent=", "0", "");
    AddItem(&mNumPanelShown, "NumPanelShown=", "0", "");
    AddItem(&mClosedItem, "ClosedItem=", "", "");
    AddItem(&mViewY, "ViewY=", "0 1", "");
    for (int i = 0; i < kChannelSlots; ++i)
        AddItem(&mCurrent[i], wxString::Format("Current%d=", i), "0", "");
    AddItem(&mActiveParamIndex, "ActiveParamIndex=", "-1", "");
    AddItem(&mActiveKeyXnorm, "ActiveKeyXnorm=", "0", "");
    AddItem(&mActiveKeyValue, "ActiveKeyValue=", "0", "");
    AddItem(&mActiveKeyType, "ActiveKeyType=", "0", "");
    AddItem(&mActiveKeyEaseFactor, "ActiveKeyEaseFactor=", "1", "");
}

// Looks the group up by path on each call instead of keeping a pointer, so callers must handle
// null each time. Both an empty path and the word "None" count as unlinked.
ParamGroup* EditorBase_cls::GetLinkedGroup() const {
    const wxString& path = mLinkedParamGroup.GetValue();
    if (path.empty() || path == "None") return nullptr;
    return FindParamGroupByPath(path);
}

Param* EditorBase_cls::GetActiveParam() const {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return nullptr;
    // The index may come from a layout text: anything that names none of the
    // group's channels means no active channel.
    const long long index = mActiveParamIndex.GetInt();
    if (index < 0 || index >= group->DimCount()) return nullptr;
    return &group->mDims[static_cast<size_t>(index)];
}

// During a navigator drag the position comes from mDragTime, so fields and plotted values follow
// the mouse while the stored "NaviCurrent=" still holds its earlier value.
double EditorBase_cls::GetNaviPosition() const {
    if (mDragKind == TLDragKind_NavigatorSlider) return mDragTime;
    return mNaviCurrent.GetDouble();
}

wxString EditorBase_cls::ChannelPath(int index) const {
    ParamGroup* group = GetLinkedGroup();
    if (!group || index < 0 || index >= group->DimCount()) return wxString();
    return mLinkedParamGroup.GetValue() + "::" + group->mDims[static_cast<size_t>(index)].GetName();
}

// Moves the navigator to the nearest key of any channel in the given direction. Going back, the
// search starts at 0 and keeps the largest time; going forward, it starts at 1 and keeps the
// smallest. Without a linked group it therefore lands on 0 or 1.
void EditorBase_cls::JumpToKey(int direction) {
    const double p = mNaviCurrent.GetDouble();
    ParamGroup* group = GetLinkedGroup();
    double result = direction < 0 ? 0.0 : 1.0;
    if (group) {
        for (const Param& channel : group->mDims) {
            const int k = channel.GetAdjacentKeyIndex(direction, p);
            double t = 0.0;
            if (k < 0)
                t = 0.0;
            else if (k >= channel.KeyCount())
                t = 1.0;
            else
                t = channel.GetKey(k).mTime;
            // With previous keys at 0.2 and 0.4 in two channels, going back gives 0.4. Going
            // forward, a channel with no later key contributes 1.0, so another channel's key at
            // 0.7 wins.
            result = direction < 0 ? std::max(result, t) : std::min(result, t);
        }
    }
    mNaviCurrent.SetValue(ItemReal(result));
    RefreshStrips();
    if (group) UpdateFields();
}

// Refills the numeric rows from the group at the navigator position. mShownGroup remembers which
// group was shown last, so the number panel is rebuilt only on a change of group, while its values
// are refreshed on each call.
void EditorBase_cls::UpdateFields() {
    ParamGroup* group = GetLinkedGroup();
    if (group) {
        const double p = GetNaviPosition();
        const int n = std::min(group->DimCount(), kChannelSlots);
        for (int i = 0; i < n; ++i)
            mCurrent[i].SetValue(ItemReal(group->mDims[static_cast<size_t>(i)].ValueAt(p)));
        // A new group resets the active channel before GetActiveParam is asked below; otherwise
        // the old index could pick an unrelated channel of the new group.
        if (group != mShownGroup) {
            if (mNumPanel) mNumPanel->SetGroup(group);
            mActiveParamIndex.SetValue("-1");
        }
        if (Param* active = GetActiveParam()) {
            const int k = active->FindCurrentKey();
            if (k >= 0) {
                const Key& key = active->GetKey(k);
                mActiveKeyXnorm.SetValue(ItemReal(key.mTime));
                mActiveKeyValue.SetValue(ItemReal(key.mValue));
                mActiveKeyType.SetValue(wxString::Format("%d", static_cast<int>(key.mType)));
                mActiveKeyEaseFactor.SetValue(ItemReal(key.mEase));
            }
        }
    } else {
        for (ConfItem& item : mCurrent)
            item.SetValue("0");
        mActiveKeyXnorm.SetValue("0");
        mActiveKeyValue.SetValue("0");
        mActiveKeyEaseFactor.SetValue("0");
        if (mShownGroup.WasSet() && mNumPanel) mNumPanel->SetGroup(nullptr);
    }
    mShownGroup = group;
    if (mNumPanel) mNumPanel->RefreshValues();
}

void EditorBase_cls::RefreshStrips() {
    for (wxWindow* strip : {static_cast<wxWindow*>(mRangeStrip), static_cast<wxWindow*>(mTimeRuler),
                            static_cast<wxWindow*>(mValueRuler), static_cast<wxWindow*>(mNavigator)})
        if (strip) strip->Refresh(false);
    if (!mPlot) return;
    // The plot's horizontal range is derived from the range items. The colour curve editor stores
    // them in steps of 1/1024, so 256 and 768 give 0.25 and 0.75; other editors store frame
    // numbers, which the time controller converts.
    double t0 = 0.0, t1 = 1.0;
    if (IsColorCurveEditor()) {
        t0 = static_cast<double>(mAAMin.GetInt()) / 1024.0;
        t1 = static_cast<double>(mAAMax.GetInt()) / 1024.0;
    } else {
        const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        t0 = time.FrameToTime(static_cast<int>(mAAMin.GetInt()), 0, 0);
        t1 = time.FrameToTime(static_cast<int>(mAAMax.GetInt()), 0, 0);
    }
    mPlot->SetTimeRange(t0, t1);
    // The value ruler holds the vertical range and the plot copies it, so a zoom applied to the
    // ruler reaches the curves only through this refresh. The same limits also bound the plotted
    // values.
    if (mValueRuler) {
        double lo = 0.0, hi = 1.0;
        mValueRuler->GetValueRange(lo, hi);
        mPlot->SetValueRange(lo, hi);
        mPlot->SetValueClamp(lo, hi);
    }
    mPlot->Refresh(false);
}

// Matches each channel slot to the group's channel of the same index. Slots beyond the channel
// count, or all of them without a group, show "--" and are disabled. Labels are set only when
// their text differs, which avoids needless repainting.
void EditorBase_cls::UpdateChannelButtons() {
    ParamGroup* group = GetLinkedGroup();
    for (int i = 0; i < kChannelSlots; ++i) {
        wxStaticText* label = mChannelLabels[i];
        BitmapPanel_cls* lock = mLockButtons[i];
        if (!label || !lock) continue;
        const Param* channel =
            group && i < group->DimCount() ? &group->mDims[static_cast<size_t>(i)] : nullptr;
        if (channel) {
            if (label->GetLabel() != channel->GetName()) label->SetLabel(channel->GetName());
            label->Enable(true);
            lock->Enable(true);
            lock->mStateIndex = channel->mLocked.GetInt() != 0 ? 1 : 0;
        } else {
            if (label->GetLabel() != "--") label->SetLabel("--");
            label->Enable(false);
            lock->Enable(false);
            lock->mStateIndex = 0;
        }
        lock->Refresh(false);
    }
}

// Writes edited channel rows back as values at the navigator position. With openBlock set, all
// changed channels share one undo block; a caller passing false gets no grouping from here.
void EditorBase_cls::ApplyCurrentValues(bool openBlock) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    // The side panel's range rows are written first.
    ApplyRangeValues();
    const double p = GetNaviPosition();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    bool opened = false;
    const int n = std::min(group->DimCount(), kChannelSlots);
    for (int i = 0; i < n; ++i) {
        Param& channel = group->mDims[static_cast<size_t>(i)];
        const double typed = mCurrent[i].GetDouble();
        // Comparing numbers alone is not enough. A value of 1234.5678 shows as 1234.57, which
        // differs by about 0.002, so without the text comparison an untouched row would overwrite
        // the exact value with the rounded one.
        const double now = channel.ValueAt(p);
        // The row shows six digits: its unchanged text is no edit.
        if (std::abs(now - typed) < 1e-6 || mCurrent[i].GetValue() == ItemReal(now)) continue;
        // The block is opened at the first real change, so a call that finds no edits leaves no
        // empty block in the history.
        if (openBlock && !opened) {
            history.OpenBlock("SyncronizeParam");
            opened = true;
        }
        channel.SetValueAtTime(p, typed, mLinkedParamGroup.GetValue() + "::" + channel.GetName(), -1, 1.0);
    }
    if (opened) history.CloseBlock("SyncronizeParam");
}

// Carries the active key's rows back to the key in a fixed order: type, then time and value, then
// ease. Nothing happens without an active channel or a current key in it.
void EditorBase_cls::ApplyActiveKeyFields() {
    Param* channel = GetActiveParam();
    if (!channel) return;
    int k = channel->FindCurrentKey();
    if (k < 0) return;
    const wxString path = mLinkedParamGroup.GetValue() + "::" + channel->GetName();
    const long long type = mActiveKeyType.GetInt();
    if (channel->GetKey(k).mType != type) channel->SetKeyType(k, static_cast<int>(type), path);
    // Taken by value after the type change, because the differences below must be measured against
    // the key as it was before the move.
    const Key before = channel->GetKey(k);
    const double time = mActiveKeyXnorm.GetDouble();
    const double value = mActiveKeyValue.GetDouble();
    // The rows show six digits: a row whose text is still what was shown for
    // the key keeps the key's own number.
    const bool timeEdited =
        std::abs(before.mTime - time) >= 1e-6 && mActiveKeyXnorm.GetValue() != ItemReal(before.mTime);
    const bool valueEdited =
        std::abs(before.mValue - value) >= 1e-6 && mActiveKeyValue.GetValue() != ItemReal(before.mValue);
    if (timeEdited || valueEdited) {
        // MoveKey takes distances, not targets: a key at 0.25 with 0.4 typed moves by 0.15. A row
        // that was not edited passes exactly 0, so rounding in its text cannot shift the key.
        channel->MoveKey(k, timeEdited ? time - before.mTime : 0.0, valueEdited ? value - before.mValue : 0.0,
                         path);
        // The move may have put the key elsewhere in the time order: the ease
        // belongs to the key that was moved, which keeps its current flag.
        k = channel->FindCurrentKey();
        if (k < 0) return;
    }
    const double ease = mActiveKeyEaseFactor.GetDouble();
    const double keyEase = channel->GetKey(k).mEase;
    if (std::abs(keyEase - ease) >= 1e-6 && mActiveKeyEaseFactor.GetValue() != ItemReal(keyEase))
        channel->SetKeyEaseFactor(k, ease, path);
}

void EditorBase_cls::OnPin(wxCommandEvent& event) {
    mPinned.SetValue(event.GetInt() != 0 ? "1" : "0");
}

void EditorBase_cls::OnLink(wxCommandEvent& event) {
    if (!GetLinkedGroup()) return;
    SetParamGroupFlagByPath(mLinkedParamGroup.GetValue(), "Linked=", event.GetInt() != 0 ? 1 : 0);
}

// The lock buttons have consecutive ids, so the slot is the distance from the first one. A slot
// without a channel gives an empty path and is ignored.
void EditorBase_cls::OnLockChannel(wxCommandEvent& event) {
    const int slot = event.GetId() - CommandId::kLockChannel0;
    const wxString path = ChannelPath(slot);
    if (path.empty()) return;
    SetParamFlagByPath(path, "Locked=", event.GetInt() != 0 ? 1 : 0, false);
    UpdateChannelButtons();
    RefreshStrips();
}

void EditorBase_cls::OnJumpKey(wxCommandEvent& event) {
    JumpToKey(event.GetId() == CommandId::kJumpKeyPrevious ? -1 : 1);
}

void EditorBase_cls::OnInsertKey(wxCommandEvent&) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    static const struct {
        int type;
        double ease;
    } kMap[5] = {{KeyType_Linear, 1.0},
                 {KeyType_Hermite, 1.0},
                 {KeyType_Hermite, 0.0},
                 {KeyType_Step, 1.0},
                 {-1, 1.0}};
    const long long mode = REQUIRE_GLOBAL(gTimeCtrl).mDefaultKey.GetInt();
    // A mode outside 0..4 falls back to row 0, Linear. Mode 4 passes type -1 on to
    // InsertKeyAsGroup, so no fixed type is chosen here.
    const auto& m = kMap[(mode >= 0 && mode <= 4) ? mode : 0];
    group->InsertKeyAsGroup(mNaviCurrent.GetDouble(), mLinkedParamGroup.GetValue(), m.type, m.ease);
}

void EditorBase_cls::OnDeleteKey(wxCommandEvent&) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    group->DeleteKeyAsGroup(mNaviCurrent.GetDouble(), mLinkedParamGroup.GetValue());
}

void EditorBase_cls::OnDeleteSelectedKeys(wxCommandEvent&) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    group->DeleteSelectedKeys(mLinkedParamGroup.GetValue());
}

// Layout runs first so that the strips and plot are redrawn at their new sizes. Skip lets the size
// event continue to other handlers.
void EditorBase_cls::OnEditorSize(wxSizeEvent& event) {
    Layout();
    RefreshStrips();
    event.Skip();
}

// Shows the menu under the bar button with this id, or as an ordinary popup if no such button
// exists. It takes ownership and deletes the menu afterwards, so callers must pass one made with
// new and not touch it again.
void EditorBase_cls::PopupBelow(int buttonId, wxMenu* menu) {
    TextButton_cls* button = nullptr;
    for (TextButton_cls* b : mMenuButtons)
        if (b && b->GetId() == buttonId) button = b;
    if (button)
        button->ShowPopupMenu(GetBar() ? static_cast<wxWindow*>(GetBar()) : this, menu);
    else
        PopupMenu(menu);
    delete menu;
}

namespace {
// A menu item labelled from the "Frame" shortcut table (with its key), or
// with the fallback.
void AppendFrameItem(wxMenu& menu, int id, const wxString& fallback, bool check = false) {
    wxString label = REQUIRE_GLOBAL(gShortcutFrame).GetMenuLabelForMenuId(id);
    if (label.empty()) label = fallback;
    if (check)
        menu.AppendCheckItem(id, label);
    else
        menu.Append(id, label);
}
} // namespace

void EditorBase_cls::OnViewMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendFrameItem(*menu, CommandId::kZoomPlus, "Zoom Plus");
    AppendFrameItem(*menu, CommandId::kZoomMinus, "Zoom Minus");
    menu->AppendSeparator();
    AppendFrameItem(*menu, CommandId::kNumericalPanel, "Numerical Panel", true);
    menu->Check(CommandId::kNumericalPanel, mNumPanelShown.GetInt() != 0);
    menu->AppendSeparator();
    AppendFrameItem(*menu, CommandId::kPanelManageButtons, "Panel Mange Buttons", true);
    menu->Check(CommandId::kPanelManageButtons, GetBar() && GetBar()->expanded);
    PopupBelow(CommandId::kViewMenu, menu);
}

void EditorBase_cls::OnKeyMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendFrameItem(*menu, CommandId::kCopyKey, "Copy Key");
    AppendFrameItem(*menu, CommandId::kPasteKey, "Paste Key");
    AppendFrameItem(*menu, CommandId::kMenuDelete, "Delete");
    PopupBelow(CommandId::kKeyMenu, menu);
}

// Pastes clipboard key blocks into the linked group. It returns false, before touching the
// history, only when no line starts with headerWord; a text with that header but no block for the
// linked group still returns true.
bool EditorBase_cls::PasteKeyBlocks(const wxString& text, const wxString& headerWord) {
    LineSource lines(text);
    wxString line, header;
    bool found = false;
    while (!found && lines.ReadLine(line)) {
        header = line;
        found = TakeFirstToken(header, "::") == headerWord;
    }
    if (!found) return false;
    double offset = 0.0;
    // The header may continue with "Offset::" and a number. A missing or unreadable number leaves
    // the offset at 0, so the paste still goes ahead.
    if (TakeFirstToken(header, "::") == "Offset" && !TakeFirstToken(header, "::").ToCDouble(&offset))
        offset = 0.0;
    ParamGroup* linked = GetLinkedGroup();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("PasteKey");
    while (lines.ReadLine(line)) {
        wxString path = line;
        if (TakeFirstToken(path, "::") != "CopyParamGroup") continue;
        ParamGroup* target = FindParamGroupByPath(path);
        if (linked && target == linked) {
            // The group reads its lines from the same source, so this loop carries on from
            // wherever that call stops.
            target->PasteBlockLines(lines, GetNaviPosition(), offset, path);
            continue;
        }
        // Keys of another group are not pasted here: their block is skipped.
        while (lines.ReadLine(line)) {
            wxString rest = line;
            if (TakeFirstToken(rest, "::") == "EndCopyParamGroup") break;
        }
    }
    history.CloseBlock("PasteKey");
    return true;
}

// Builds an image button with one or two pairs of images. The second pair, added only when
// onNormal is given, is for the switched-on state, which is why UpdateChannelButtons sets
// mStateIndex to 1 for a locked channel.
BitmapPanel_cls* EditorBase_cls::MakeEditorButton(wxWindow* parent, int id, wxSize size,
                                                  const wxString& normal, const wxString& pressed,
                                                  const wxString& onNormal, const wxString& onPressed) {
    auto* b = new BitmapPanel_cls(parent, id, wxDefaultPosition, size);
    b->AddImageNames(normal, &pressed);
    if (!onNormal.empty()) b->AddImageNames(onNormal, &onPressed);
    b->mSendsCommands = 1;
    return b;
}

// Builds the row of channel labels, value ruler and plot, and gives it the column's spare height.
// The slots start disabled with "--", the same look UpdateChannelButtons gives an unused slot,
// until a group is linked.
void EditorBase_cls::AddPlotRow(wxBoxSizer* column, double valueLo, double valueHi, bool colourMode) {
    auto* plotRow = new wxBoxSizer(wxHORIZONTAL);
    plotRow->AddSpacer(1);
    auto* channelColumn = new wxBoxSizer(wxVERTICAL);
    channelColumn->AddStretchSpacer();
    for (int i = 0; i < kChannelSlots; ++i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        mChannelLabels[i] =
            new wxStaticText(this, wxID_ANY, "--", wxDefaultPosition, wxSize(24, -1), wxST_NO_AUTORESIZE);
        mChannelLabels[i]->Enable(false);
        row->Add(mChannelLabels[i], 0, wxALIGN_CENTER_VERTICAL);
        // OnLockChannel subtracts the same base id to get the slot back, so ids must stay
        // consecutive and within the range in the event table.
        mLockButtons[i] = MakeEditorButton(this, CommandId::kLockChannel0 + i, wxSize(16, 16), "wxART_LOCK_N",
                                           "wxART_LOCK_N", "wxART_LOCK_P", "wxART_LOCK_P");
        mLockButtons[i]->SetDisabledArt("wxART_LOCK_D");
        mLockButtons[i]->Enable(false);
        row->Add(mLockButtons[i], 0, 0);
        channelColumn->Add(row, 0, 0);
    }
    channelColumn->AddStretchSpacer();
    plotRow->Add(channelColumn, 0, wxEXPAND);
    mValueRuler = new GraphEditorTics_cls(this, true);
    mValueRuler->marginTop = 0;
    mValueRuler->marginBottom = 2;
    mValueRuler->SetValueRange(valueLo, valueHi);
    plotRow->Add(mValueRuler, 0, wxEXPAND);
    mPlot = new GraphPanel_cls(this, colourMode);
    plotRow->Add(mPlot, 1, wxEXPAND);
    plotRow->AddSpacer(2);
    column->Add(plotRow, 1, wxEXPAND);
}

// Builds the bar, header and range strip. The bar goes straight into the given column, but the
// returned sizer is not yet added to anything, so the caller must fill it and place it in the
// layout.
wxBoxSizer* EditorBase_cls::BuildEditorTop(int panelKind, const BarMenu (&menus)[3], wxBoxSizer* column) {
    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, panelKind);
    SetBar(bar);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    for (int i = 0; i < 3; ++i) {
        auto* button = new TextButton_cls(bar, menus[i].id, GetPanelMenuTitle(menus[i].key));
        // The buttons are children of the bar, yet their commands are meant for the editor, whose
        // handlers open the menus.
        button->mCommandTarget = this;
        mMenuButtons[i] = button;
        barRow->Add(new VCenter_cls(button), 0, wxEXPAND);
    }
    barRow->AddStretchSpacer();
    PanelBar_cls::AddSplitButtons(bar, barRow);
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    bar->SetSizer(barRow);
    column->Add(bar, 0, wxEXPAND);

    auto* editor = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    mPinButton = MakeEditorButton(this, CommandId::kPinToggle, wxSize(20, 20), "wxART_UNPIN_N",
                                  "wxART_UNPIN_P", "wxART_PIN_N", "wxART_PIN_P");
    header->Add(mPinButton, 0, 0);
    mGroupLabel = new wxStaticText(this, wxID_ANY, "dummy");
    header->Add(mGroupLabel, 0, wxALIGN_CENTER_VERTICAL);
    header->AddSpacer(4);
    auto* drop = new BitmapPanel_cls(this, CommandId::kObjectDropDown, wxDefaultPosition, wxSize(14, 14));
    drop->AddImageNames("wxART_DROPDOWN");
    drop->mSendsCommands = 1;
    header->Add(drop, 0, wxALIGN_CENTER_VERTICAL);
    header->AddStretchSpacer();
    mShowPanelButton =
        MakeEditorButton(this, CommandId::kShowHideToggle, wxSize(20, 20), "wxART_SHOW", "wxART_SHOW_P");
    header->Add(mShowPanelButton, 0, 0);
    editor->Add(header, 0, wxEXPAND);

    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    mLinkButton = MakeEditorButton(this, CommandId::kLinkToggle, wxSize(16, 16), "wxART_LINK_N",
                                   "wxART_LINK_N", "wxART_LINK_P", "wxART_LINK_P");
    mLinkButton->SetDisabledArt("wxART_LINK_D");
    rangeRow->Add(mLinkButton, 0, 0);
    rangeRow->AddSpacer(102);
    mRangeStrip = new TimelineAA_cls(this, this, this);
    rangeRow->Add(mRangeStrip, 1, wxEXPAND);
    editor->Add(rangeRow, 0, wxEXPAND);
    return editor;
}
