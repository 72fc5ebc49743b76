/*
 * Builds the timeline panel: a menu bar, three rows that each hold a time strip, the channel list
 * and the play controls. The view settings live in ConfItem members that the buttons, menus and
 * strips share through this panel. OnRefresh is the central path that brings the widgets in line
 * with those settings and with the global time controller. The key commands work on the filters'
 * or scene objects' selected keys, and pasting parses clipboard text inside an undo block. Build
 * must finish before a refresh may run, and mPlay being set is the sign of that.
 */
#include "timeline/clstimeline.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include "sceneobj/clskeypath.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clslinesource.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "widgetctrl/clsuifonts.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimechangenotice.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clsplayctrl.h"
#include "timeline/clstimelineaa.h"
#include "timeline/clstimelineparam.h"
#include "timeline/clstimelinetics.h"
#include "timeline/clstimelinewa.h"
#include "widgetctrl/clsatostextctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clstypednumber.h"
#include "widgetctrl/clsvcenter.h"

// clang-format off
wxBEGIN_EVENT_TABLE(Timeline_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kTimelineTicMode, Timeline_cls::OnTicModeButton)
    EVT_BUTTON(CommandId::kTimelineKilroy, Timeline_cls::OnKilroyButton)
    EVT_BUTTON(CommandId::kTimelineTimeDepend, Timeline_cls::OnTimeDependButton)
    EVT_BUTTON(CommandId::kTimelineSelectOnly, Timeline_cls::OnSelectOnlyButton)
    EVT_BUTTON(CommandId::kViewMenu, Timeline_cls::OnViewMenu)
    EVT_BUTTON(CommandId::kSelectMenu, Timeline_cls::OnSelectMenu)
    EVT_BUTTON(CommandId::kTimelineMenu, Timeline_cls::OnTimelineMenu)
    EVT_BUTTON(CommandId::kChannelMenu, Timeline_cls::OnChannelMenu)
    EVT_BUTTON(CommandId::kKeyMenu, Timeline_cls::OnKeyMenu)
    EVT_MENU(CommandId::kObjectDeselect, Timeline_cls::OnDeselectAll)
    EVT_MENU_RANGE(CommandId::kExtrapolateOff, CommandId::kExtrapolateOn, Timeline_cls::OnExtrapolate)
    EVT_MENU_RANGE(CommandId::kZoomPlus, CommandId::kZoomMinus, Timeline_cls::OnZoom)
    EVT_MENU(CommandId::kShowTimeDependent, Timeline_cls::OnToggleTimeDepend)
    EVT_MENU(CommandId::kToggleShy, Timeline_cls::OnToggleKilroy)
    EVT_MENU(CommandId::kWorkAreaIn, Timeline_cls::OnSetWorkAreaIn)
    EVT_MENU(CommandId::kWorkAreaOut, Timeline_cls::OnSetWorkAreaOut)
    EVT_MENU(CommandId::kMenuDelete, Timeline_cls::OnDeleteKeys)
    EVT_MENU(CommandId::kCopyKey, Timeline_cls::OnCopyKeys)
    EVT_MENU(CommandId::kPasteKey, Timeline_cls::OnPasteKeys)
    EVT_MENU(CommandId::kPasteCVS, Timeline_cls::OnPasteCVS)
    EVT_TEXT_ENTER(CommandId::kTimelineFrameField, Timeline_cls::OnFrameEntered)
    EVT_TEXT_ENTER(CommandId::kTimelineSubFrameField, Timeline_cls::OnFrameEntered)
    EVT_SIZE(Timeline_cls::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Indexed by the value of mTicMode, so the order must match the modes 0 to 2.
const wxString kTicModeNames[3] = {"Sequence Index", "Scene Frame", "Normalized Time"};

BitmapPanel_cls* MakeToggle(wxWindow* parent, int id, int side, const wxString& normal,
                            const wxString& pressed) {
    auto* b = new BitmapPanel_cls(parent, id, wxDefaultPosition, wxSize(side, side));
    b->AddImageNames(normal, &pressed);
    b->mSendsCommands = 1;
    return b;
}

// A menu item labelled from the "Frame" shortcut table, or with the fallback.
void AppendLabelled(wxMenu& menu, int id, const wxString& fallback) {
    // The shortcut table is asked on each call, so a menu shows the labels in force when it opens.
    wxString label = REQUIRE_GLOBAL(gShortcutFrame).GetMenuLabelForMenuId(id);
    menu.Append(id, label.empty() ? fallback : label);
}
} // namespace

Timeline_cls::Timeline_cls(wxWindow* parent, long style)
    : wxPanelEX(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {
    Build();
}

Timeline_cls::Timeline_cls(SplittableWindow_cls* leaf) : wxPanelEX(leaf) {
    Build();
}

Timeline_cls::~Timeline_cls() {
    // wxWidgets wants a bitmap released from its device context before the bitmap is destroyed, so
    // this can't be left to the order of the members.
    mMeasureDC.SelectObject(wxNullBitmap);
}

wxString Timeline_cls::TicModeName(long long mode) {
    // A mode outside 0 to 2 gives an empty string instead of reading past the table.
    return (mode >= 0 && mode <= 2) ? kTicModeNames[mode] : wxString();
}

void Timeline_cls::InitSettings() {
    ClearItems();
    SetListName("TimeLine");
    // The visible range starts out as the whole scene, from 0 to its current frame count.
    const wxString frames = wxString::Format("%d", REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax());
    AddItem(&mAAMin, "AAMin=", "0", "");
    AddItem(&mAAMax, "AAMax=", frames, "");
    AddItem(&mTicMode, "TicMode=", "0", "");
    AddItem(&mSashX, "SashX=", "180", "");
    AddItem(&mFontSize, "FontSize=", "1", "");
    AddItem(&mKilroy, "Kilroy=", "0", "");
    AddItem(&mTimeDepend, "TimeDepend=", "0", "");
    AddItem(&mSelectOnly, "SelectOnly=", "0", "");
    // 136 stands for spacers of width 0. It differs from the default sash of 180, so with that
    // default the first refresh sets the spacers and lays the rows out.
    mAppliedSash = 136;
}

void Timeline_cls::Build() {
    SetPanelKind(PanelKind_TIMELINE, -1);
    // The settings must exist first, because the sash position is used below to size the spacers.
    InitSettings();
    mDragKind = TLDragKind_None;
    // A memory device context can measure text only while a bitmap is selected into it.
    mMeasureDC.SelectObject(mMeasureBitmap);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // The panel bar with the kind selector and the five menu buttons.
    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_TIMELINE);
    SetBar(bar);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    const struct {
        int id;
        const char* key;
    } menus[] = {{CommandId::kViewMenu, "View"},
                 {CommandId::kSelectMenu, "Select"},
                 {CommandId::kTimelineMenu, "Timeline"},
                 {CommandId::kChannelMenu, "Channel"},
                 {CommandId::kKeyMenu, "Key"}};
    for (const auto& m : menus) {
        auto* button = new TextButton_cls(bar, m.id, GetPanelMenuTitle(m.key));
        // The button is a child of the bar, while the handlers for its id are in this panel's
        // event table.
        button->mCommandTarget = this;
        // The distance from the start of the array is the entry's index, so mMenuButtons has the
        // same order as the table above.
        mMenuButtons[&m - menus] = button;
        barRow->Add(new VCenter_cls(button), 0, wxEXPAND);
    }
    barRow->AddStretchSpacer();
    PanelBar_cls::AddZoomButtons(bar, barRow);
    PanelBar_cls::AddSplitButtons(bar, barRow);
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    bar->SetSizer(barRow);
    column->Add(bar, 0, wxEXPAND);

    // The fixed parts left of the strips add up to 136 pixels in each row: 82 + 3 * 18, 16 + 16 +
    // 104, and 80 + 56. A sash at 180 therefore adds 44 pixels, and one left of 136 adds none.
    // Changing the width of a control in one row without the others would put the strips out of
    // line with each other.
    const int sashSpace = static_cast<int>(std::max<long long>(0, mSashX.GetInt() - 136));
    // Range row.
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->AddSpacer(82);
    mSelectOnlyButton =
        MakeToggle(this, CommandId::kTimelineSelectOnly, 18, "wxART_ARROW_N", "wxART_ARROW_P");
    mTimeDependButton = MakeToggle(this, CommandId::kTimelineTimeDepend, 18, "wxART_TIME_N", "wxART_TIME_P");
    mKilroyButton = MakeToggle(this, CommandId::kTimelineKilroy, 18, "wxART_KILROY_S_N", "wxART_KILROY_S_P");
    mSelectOnlyButton->SetToolTip(_("Show only the selected objects"));
    mTimeDependButton->SetToolTip(_("Show only time dependent items"));
    mKilroyButton->SetToolTip(_("Hide shy items"));
    rangeRow->Add(mSelectOnlyButton, 0, 0);
    rangeRow->Add(mTimeDependButton, 0, 0);
    rangeRow->Add(mKilroyButton, 0, 0);
    mStripRows[0] = new wxBoxSizer(wxHORIZONTAL);
    // The spacer item is kept so that OnRefresh can change its width when the sash moves, without
    // building the row again.
    mSashSpacers[0] = mStripRows[0]->AddSpacer(sashSpace);
    mRangeStrip = new TimelineAA_cls(this, this, this);
    mStripRows[0]->Add(mRangeStrip, 1, wxEXPAND);
    rangeRow->Add(mStripRows[0], 1, wxEXPAND);
    rangeRow->AddSpacer(12);
    column->Add(rangeRow, 0, wxEXPAND);

    // Tick row.
    auto* tickRow = new wxBoxSizer(wxHORIZONTAL);
    tickRow->AddSpacer(16);
    mTicModeButton =
        MakeToggle(this, CommandId::kTimelineTicMode, 16, "wxART_SELECTOR_N", "wxART_SELECTOR_P");
    mTicModeButton->SetToolTip(_("Change what the tick marks count"));
    tickRow->Add(mTicModeButton, 0, 0);
    mTicModeLabel = new wxStaticText(this, wxID_ANY, kTicModeNames[0], wxDefaultPosition, wxSize(104, 16),
                                     wxST_NO_AUTORESIZE, "staticText");
    tickRow->Add(mTicModeLabel, 0, 0);
    mStripRows[1] = new wxBoxSizer(wxHORIZONTAL);
    mSashSpacers[1] = mStripRows[1]->AddSpacer(sashSpace);
    mRuler = new TimelineTics_cls(this, this, this);
    mStripRows[1]->Add(mRuler, 1, wxEXPAND);
    tickRow->Add(mStripRows[1], 1, wxEXPAND);
    column->Add(tickRow, 0, wxEXPAND);

    // Work-area row.
    auto* waRow = new wxBoxSizer(wxHORIZONTAL);
    mFrameField =
        new AtoSTextCtrl_cls(this, CommandId::kTimelineFrameField, "0", wxDefaultPosition, wxSize(80, -1));
    mSubFrameField =
        new AtoSTextCtrl_cls(this, CommandId::kTimelineSubFrameField, "0", wxDefaultPosition, wxSize(56, -1));
    waRow->Add(mFrameField, 0, 0);
    waRow->Add(mSubFrameField, 0, 0);
    mStripRows[2] = new wxBoxSizer(wxHORIZONTAL);
    mSashSpacers[2] = mStripRows[2]->AddSpacer(sashSpace);
    mWorkArea = new TimelineWA_cls(this, this, this);
    mStripRows[2]->Add(mWorkArea, 1, wxEXPAND);
    waRow->Add(mStripRows[2], 1, wxEXPAND);
    waRow->AddSpacer(12);
    column->Add(waRow, 0, wxEXPAND);

    mChannels = new TimelineParam_cls(this);
    column->Add(mChannels, 1, wxEXPAND);
    // Created after all other parts that OnRefresh touches, because OnSize takes a set mPlay as
    // leave to refresh.
    mPlay = new PlayCtrl_cls(this);
    // The play controls are many and of fixed size: on a narrow panel they run
    // past its right edge instead of pushing the time strips past it, so the
    // whole visible range stays in view and in reach. The column holds their
    // place; Layout puts them there at no less than their own width.
    mPlaySlot = column->Add(0, mPlay->GetBestSize().y, 0, wxEXPAND);
    SetSizer(column);
    Layout();
}

bool Timeline_cls::Layout() {
    // The base class places the slot, so its rectangle is right only after this call.
    const bool done = wxPanelEX::Layout();
    // Squeezed below their own width, the play controls' fields would get
    // less than no room.
    if (mPlay && mPlaySlot) {
        // Both are still null when a layout runs during Build. Later, a slot 300 wide with
        // controls that need 520 gives the controls 520, cut off by the panel's right edge.
        const wxRect slot = mPlaySlot->GetRect();
        mPlay->SetSize(slot.x, slot.y, std::max(slot.width, mPlay->GetBestSize().x), slot.height);
    }
    return done;
}

int Timeline_cls::GetFontIndex() const {
    // The setting may hold any number, so it is brought into 0 to 6 at each read.
    const long long f = mFontSize.GetInt();
    return static_cast<int>(std::min<long long>(std::max<long long>(f, 0), 6));
}

int Timeline_cls::GetRowHeight() const {
    const int h = UiRowHeight(GetFontIndex());
    // Before the font list is measured a row still has a height.
    return h > 0 ? h : 16;
}

void Timeline_cls::ChangeFontSize(int step) {
    // The sum is clamped, so a step up from 6 stays at 6 and a step down from 0 stays at 0.
    const long long v = std::min<long long>(std::max<long long>(mFontSize.GetInt() + step, 0), 6);
    mFontSize.SetInt(v);
    OnRefresh("ALL");
}

void Timeline_cls::OnRefreshWord(const wxString& word) {
    OnRefresh(word);
}

void Timeline_cls::OnNotify(const wxString& message, const wxString& arg) {
    // The channel list is the one part that gets these messages; before it is built they are
    // dropped.
    if (mChannels) mChannels->OnNotify(message, arg);
}

void Timeline_cls::OnRefresh(const wxString& request) {
    // Requests are plain words sent to many kinds of receivers; the others are ignored here.
    if (request != "TIMELINE" && request != "ALL") return;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const TimeChangeNotice& notice = REQUIRE_GLOBAL(gTimeChangeNotice);
    // A visible end that sat on the old scene end follows the new one: with 100 frames before and
    // 250 now, 100 becomes 250. An end of 60 stays at 60, unless the scene shrinks below it, say
    // to 40, and then it becomes 40.
    if (notice.mFrameCountChanged) {
        const long long now = time.GetFrameMax();
        if (mAAMax.GetInt() == notice.mPreviousFrameCount)
            mAAMax.SetInt(now);
        else if (now < mAAMax.GetInt())
            mAAMax.SetInt(now);
    }
    // Laying out is needed just when the sash has moved, so the last applied position is
    // remembered and compared.
    if (mSashX.GetInt() != mAppliedSash) {
        const int space = static_cast<int>(std::max<long long>(0, mSashX.GetInt() - 136));
        for (wxSizerItem* spacer : mSashSpacers)
            if (spacer) spacer->AssignSpacer(space, 0);
        Layout();
        mAppliedSash = static_cast<int>(mSashX.GetInt());
    }
    mChannels->Refresh(false);
    mRangeStrip->Refresh(false);
    mRuler->Refresh(false);
    mWorkArea->Refresh(false);
    mPlay->RefreshFields();
    int frame = 0, sub = 0;
    // The current time is split into a whole frame and a sub-frame, one for each field.
    time.SplitTime(time.GetCurrentTime(false), frame, sub);
    // ChangeValue sends no text event, unlike SetValue, so filling the fields can't be taken for
    // typing.
    mFrameField->ChangeValue(wxString::Format("%d", frame));
    mSubFrameField->ChangeValue(wxString::Format("%d", sub));
    // The settings can change without a click on the buttons, so the pressed state is always taken
    // from them again.
    mKilroyButton->mStateIndex = mKilroy.GetInt() != 0 ? 1 : 0;
    mTimeDependButton->mStateIndex = mTimeDepend.GetInt() != 0 ? 1 : 0;
    mSelectOnlyButton->mStateIndex = mSelectOnly.GetInt() != 0 ? 1 : 0;
    mKilroyButton->Refresh(false);
    mTimeDependButton->Refresh(false);
    mSelectOnlyButton->Refresh(false);
}

void Timeline_cls::OnTicModeButton(wxCommandEvent&) {
    long long mode = mTicMode.GetInt() + 1;
    // Steps through 0, 1, 2 and back to 0; a negative stored value also ends at 0, which keeps the
    // table index below in range.
    if (mode > 2 || mode < 0) mode = 0;
    mTicModeLabel->SetLabel(kTicModeNames[mode]);
    mTicMode.SetInt(mode);
    // The ruler and the work-area strip are repainted at once; the other strip and the channel
    // list are left alone.
    mRuler->Refresh(false);
    mWorkArea->Refresh(false);
}

void Timeline_cls::ToggleSetting(ConfItem& item, BitmapPanel_cls* button, bool invert, int state) {
    // A menu command carries no state, so it inverts the stored value. A button click brings its
    // new state in the event, and that state is taken over. Both are reduced to 0 or 1.
    const int value = invert ? (item.GetInt() != 0 ? 0 : 1) : (state != 0 ? 1 : 0);
    item.SetInt(value);
    // Set here as well, so that a change from the menu also shows on the button.
    button->mStateIndex = value;
    button->Refresh(false);
    mChannels->Refresh(false);
}

void Timeline_cls::OnKilroyButton(wxCommandEvent& event) {
    ToggleSetting(mKilroy, mKilroyButton, false, event.GetInt());
}
void Timeline_cls::OnTimeDependButton(wxCommandEvent& event) {
    ToggleSetting(mTimeDepend, mTimeDependButton, false, event.GetInt());
}
void Timeline_cls::OnSelectOnlyButton(wxCommandEvent& event) {
    ToggleSetting(mSelectOnly, mSelectOnlyButton, false, event.GetInt());
}
void Timeline_cls::OnToggleTimeDepend(wxCommandEvent&) {
    ToggleSetting(mTimeDepend, mTimeDependButton, true, 0);
}
void Timeline_cls::OnToggleKilroy(wxCommandEvent&) {
    ToggleSetting(mKilroy, mKilroyButton, true, 0);
}

// Takes ownership of the menu: it is deleted before returning, so callers must build a new one
// each time and not touch it afterwards.
void Timeline_cls::ShowMenu(int buttonId, wxMenu* menu) {
    TextButton_cls* button = nullptr;
    for (TextButton_cls* b : mMenuButtons)
        if (b && b->GetId() == buttonId) button = b;
    // The menu opens at the button that asked for it, placed relative to the bar if there is one.
    // With no matching button, wxWidgets opens it at the mouse pointer.
    if (button)
        button->ShowPopupMenu(GetBar() ? static_cast<wxWindow*>(GetBar()) : this, menu);
    else
        PopupMenu(menu);
    delete menu;
}

void Timeline_cls::OnViewMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendLabelled(*menu, CommandId::kZoomPlus, "Zoom Plus");
    AppendLabelled(*menu, CommandId::kZoomMinus, "Zoom Minus");
    menu->AppendCheckItem(CommandId::kPanelManageButtons, "Panel Mange Buttons");
    menu->Check(CommandId::kPanelManageButtons, GetBar() && GetBar()->expanded);
    ShowMenu(CommandId::kViewMenu, menu);
}

void Timeline_cls::OnSelectMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendLabelled(*menu, CommandId::kObjectDeselect, "Object Deselect");
    ShowMenu(CommandId::kSelectMenu, menu);
}

void Timeline_cls::OnTimelineMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendLabelled(*menu, CommandId::kWorkAreaIn, "Set workarea in point");
    AppendLabelled(*menu, CommandId::kWorkAreaOut, "Set workarea out point");
    // The four offset commands have no entry in this class's own event table, so they are left to
    // the base class and the windows above.
    AppendLabelled(*menu, CommandId::kFrameOffsetPlus1, "Frame offset +1");
    AppendLabelled(*menu, CommandId::kFrameOffsetMinus1, "Frame offset -1");
    AppendLabelled(*menu, CommandId::kFrameOffsetPlus10, "Frame offset +10");
    AppendLabelled(*menu, CommandId::kFrameOffsetMinus10, "Frame offset -10");
    ShowMenu(CommandId::kTimelineMenu, menu);
}

void Timeline_cls::OnChannelMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    auto* sub = new wxMenu;
    AppendLabelled(*sub, CommandId::kExtrapolateOff, "Off");
    AppendLabelled(*sub, CommandId::kExtrapolateOn, "On");
    // The parent menu now owns the submenu, so deleting the parent in ShowMenu frees both.
    menu->AppendSubMenu(sub, _("Extrapolate"));
    ShowMenu(CommandId::kChannelMenu, menu);
}

void Timeline_cls::OnKeyMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendLabelled(*menu, CommandId::kCopyKey, "Copy Key");
    AppendLabelled(*menu, CommandId::kPasteKey, "Paste Key");
    AppendLabelled(*menu, CommandId::kMenuDelete, "Delete");
    menu->AppendSeparator();
    AppendLabelled(*menu, CommandId::kPasteCVS, "Paste CVS");
    ShowMenu(CommandId::kKeyMenu, menu);
}

void Timeline_cls::OnDeselectAll(wxCommandEvent&) {
    REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject(wxString(), false, true, false);
    OnRefresh("ALL");
}

void Timeline_cls::OnExtrapolate(wxCommandEvent& event) {
    // The event table sends the whole id range here, so an id other than kExtrapolateOn means off.
    const int value = event.GetId() == CommandId::kExtrapolateOn ? 1 : 0;
    wxArrayString paths;
    std::vector<SceneObj_cls*> objects;
    // Flattening the tree reaches nested objects too. The selection isn't looked at: the flag goes
    // to the paths of all listed objects and then of the scene filters.
    REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.Flatten(objects);
    for (SceneObj_cls* object : objects)
        object->CollectParamPaths(paths);
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    for (int i = 0; i < filters.GetCount(); ++i)
        filters.GetFilter(i)->CollectDimPaths("Scene Filter", paths);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // All paths are collected before the block opens, so the block holds just the flag changes and
    // one undo takes them all back.
    history.OpenBlock("SetExtrapolate");
    for (const wxString& path : paths)
        SetParamFlagByPath(path, "Extrapolate=", value, true);
    history.CloseBlock("SetExtrapolate");
}

void Timeline_cls::OnZoom(wxCommandEvent& event) {
    // Two ids share this handler through a range entry, so anything but kZoomPlus zooms out.
    Zoom(event.GetId() == CommandId::kZoomPlus);
    OnRefresh("ALL");
}

void Timeline_cls::OnSetWorkAreaIn(wxCommandEvent&) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    time.SetWAMin(time.GetFrameCurrent());
}

void Timeline_cls::OnSetWorkAreaOut(wxCommandEvent&) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    time.SetWAMax(time.GetFrameCurrent());
}

// Filter keys come first: if one is selected, the scene objects' keys are neither copied nor
// deleted, even when some are selected too. Returns false when nothing was selected, which tells
// the callers to pass the command on.
bool Timeline_cls::CopyOrDeleteKeys(bool copy) {
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    if (filters.HasSelectedKeys()) {
        if (copy)
            filters.CopySelectedKeys();
        else
            filters.DeleteSelectedKeys();
        return true;
    }
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    bool sceneKeys = false;
    // The search ends at the first object that has a selected key, since one is enough to choose
    // this branch.
    for (int i = 0; i < scene.mRoot.GetChildCount() && !sceneKeys; ++i)
        sceneKeys = scene.mRoot.GetChild(i)->HasSelectedKeys();
    if (!sceneKeys) return false;
    if (copy)
        scene.CopySelectedKeys();
    else
        scene.DeleteSelectedKeys();
    return true;
}

void Timeline_cls::OnCopyKeys(wxCommandEvent& event) {
    // Skipping lets another handler take the command when there is no key to copy.
    if (!CopyOrDeleteKeys(true)) event.Skip();
}

void Timeline_cls::OnDeleteKeys(wxCommandEvent& event) {
    // The same id may mean deleting something else, so without selected keys the command goes on
    // to the next handler.
    if (!CopyOrDeleteKeys(false)) event.Skip();
    mChannels->Refresh(false);
}

// Reads text made of a "CopySelectedKeys" line followed by blocks from "CopyParamGroup::path" to
// "EndCopyParamGroup". Lines before the header are passed over. Returns false, with no undo block
// opened, if there is no header.
bool Timeline_cls::PasteKeyText(const wxString& text) {
    LineSource lines(text);
    wxString line;
    wxString header;
    bool found = false;
    while (!found && lines.ReadLine(line)) {
        header = line;
        // TakeFirstToken returns the part before "::" and leaves the rest in its argument, so each
        // call moves one field along.
        found = TakeFirstToken(header, "::") == "CopySelectedKeys";
    }
    if (!found) return false;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("PasteKey");
    double offset = 0.0;
    // The header "CopySelectedKeys::Offset::0.25" gives an offset of 0.25; a header without this
    // field, or with an unreadable number, gives 0.
    if (TakeFirstToken(header, "::") == "Offset") {
        const wxString number = TakeFirstToken(header, "::");
        // ToCDouble expects a decimal point whatever the user's locale, so text copied under one
        // language setting can be pasted under another.
        if (!number.ToCDouble(&offset)) offset = 0.0;
    }
    // Read once before the loop, so all groups are pasted against the same time.
    const double pasteTime = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    while (lines.ReadLine(line)) {
        wxString path = line;
        // What is left in path after this call is the group's path. Lines that don't open a block
        // are skipped.
        if (TakeFirstToken(path, "::") != "CopyParamGroup") continue;
        ParamGroup* target = REQUIRE_GLOBAL(gSceneObjCtrl).FindParamGroupByPath(path);
        // Scene objects are searched before the filters, so a path found in both goes to the scene
        // object.
        if (!target) target = REQUIRE_GLOBAL(gFilterCtrl).FindParamGroup(path);
        if (target) {
            // The group gets the shared reader and takes its lines from there; this loop goes on
            // wherever the reader then stands.
            target->PasteBlockLines(lines, pasteTime, offset, path);
            continue;
        }
        // A group that is gone: its block is read and left.
        while (lines.ReadLine(line)) {
            // The block's lines must be used up here, so that the outer loop resumes after the end
            // mark. If the text ends first, both loops end.
            wxString rest = line;
            if (TakeFirstToken(rest, "::") == "EndCopyParamGroup") break;
        }
    }
    // The one early return lies before OpenBlock, so each opened block is closed.
    history.CloseBlock("PasteKey");
    return true;
}

void Timeline_cls::OnPasteKeys(wxCommandEvent&) {
    const wxString text = ReadClipboardText();
    if (text.empty()) return;
    PasteKeyText(text);
    mChannels->Refresh(false);
}

// Writes comma-separated rows into the first group found with selected keys: the first row at the
// current time, each further row one ToNext step later. Three rows make two steps, and the time
// stays where the last row was written.
void Timeline_cls::OnPasteCVS(wxCommandEvent&) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    ParamGroup* group = nullptr;
    for (int i = 0; i < scene.mRoot.GetChildCount() && !group; ++i)
        group = scene.mRoot.GetChild(i)->FindGroupWithSelectedKeys();
    if (!group) return;
    SceneObj_cls* owner = nullptr;
    // The search above yields the group without its object, but the values are set through the
    // object, so the owner is looked up by comparing pointers.
    for (int i = 0; i < scene.mRoot.GetChildCount() && !owner; ++i) {
        SceneObj_cls* object = scene.mRoot.GetChild(i);
        for (int g = 0; g < object->GetGroupCount(); ++g)
            if (object->GetGroup(g) == group) owner = object;
    }
    if (!owner) return;
    const wxString text = ReadClipboardText();
    if (text.empty()) return;
    const int n = group->DimCount();
    // Kept across rows. With three dimensions, "1,2" writes 1, 2, 0 and a following "5,,7" writes
    // 5, 2, 7.
    std::vector<double> values(static_cast<size_t>(n), 0.0);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // This mode treats a run of delimiters as one, so Windows line ends and blank lines produce no
    // empty rows.
    wxStringTokenizer rows(text, "\r\n", wxTOKEN_STRTOK);
    bool first = true;
    while (rows.HasMoreTokens()) {
        const wxString row = rows.GetNextToken();
        if (row.empty()) continue;
        // The zero escape character turns escaping off, so a backslash in the text is kept as it
        // is.
        const wxArrayString fields = wxSplit(row, ',', '\0');
        // Fields beyond the group's dimensions are ignored, and dimensions beyond the row's fields
        // keep their earlier values.
        for (int k = 0; k < n && static_cast<size_t>(k) < fields.size(); ++k) {
            double v = 0.0;
            // A field without a number keeps the previous row's value.
            if (DragText::ParseLeading(fields[static_cast<size_t>(k)].Strip(wxString::both), v))
                values[static_cast<size_t>(k)] = v;
        }
        // The block opens with the first real row, so text without rows leaves no empty undo step.
        // The check after the loop closes it under the same condition.
        if (first)
            history.OpenBlock("PasteCVS");
        else
            REQUIRE_GLOBAL(gTimeCtrl).ToNext(1, false);
        first = false;
        owner->SetGroupValuesNow(group->GetName(), values, true, n);
    }
    if (!first) history.CloseBlock("PasteCVS");
}

// Enter in either field reads both, because frame and sub-frame together make one time.
void Timeline_cls::OnFrameEntered(wxCommandEvent&) {
    double frame = 0.0, sub = 0.0;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // The fields take any number; one far beyond the scene goes to its end.
    const TypedNumber::Range range = TypedNumber::Clamped(TypedNumber::FloatRange(), -1e9, 1e9);
    const TypedNumber::Reading frameRead = TypedNumber::ReadReal(mFrameField->GetValue(), frame, range);
    const TypedNumber::Reading subRead = TypedNumber::ReadReal(mSubFrameField->GetValue(), sub, range);
    if (!TypedNumber::Taken(frameRead) || !TypedNumber::Taken(subRead)) {
        // A typo must not send the time to frame 0: the time stays, and the
        // fields show it again.
        const bool frameTaken = TypedNumber::Taken(frameRead);
        int nowFrame = 0, nowSub = 0;
        time.SplitTime(time.GetCurrentTime(false), nowFrame, nowSub);
        // The typed text must be fetched before the fields are overwritten, since the message
        // quotes it. If both fields were refused, the frame field is the one reported.
        const wxString typed = (frameTaken ? mSubFrameField : mFrameField)->GetValue();
        mFrameField->ChangeValue(wxString::Format("%d", nowFrame));
        mSubFrameField->ChangeValue(wxString::Format("%d", nowSub));
        TypedNumber::TellRefused(frameTaken ? subRead : frameRead, range,
                                 frameTaken ? _("Sub-frame") : _("Frame"), typed,
                                 wxString::Format("%d", frameTaken ? nowSub : nowFrame));
        return;
    }
    // Fractions are cut toward zero: 12.7 becomes 12 and -3.5 becomes -3.
    time.SetTime(time.FrameToTime(static_cast<int>(std::trunc(frame)), static_cast<int>(std::trunc(sub)), 0));
}

void Timeline_cls::OnSize(wxSizeEvent& event) {
    if (mPlay) OnRefresh("ALL"); // not before every part is built
    // Skipping lets wxWidgets go on with its own handling of the size change.
    event.Skip();
}
