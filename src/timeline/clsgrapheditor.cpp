/*
 * Builds the graph editor's window and keeps its plot, rulers, navigator, side panel and buttons
 * in step with the one parameter group named by mLinkedParamGroup. Menu picks and notices change
 * that path, and RefreshEditor brings the fields and strips up to date with it; code that needs
 * the group itself looks it up again through GetLinkedGroup and allows for null. The visible value
 * range is set through mValueRuler, whether by fitting, zooming or reading settings. Build runs in
 * the constructor because the handlers use the child windows it creates.
 */
#include "timeline/clsgrapheditor.h"

#include <algorithm>
#include <cmath>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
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
#include "panel/clssplittablewindow.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimechangenotice.h"
#include "param/clstimectrl.h"
#include "sceneobj/clskeypath.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphnavicurrent.h"
#include "timeline/clsgraphnumericalpanel.h"
#include "timeline/clsgraphpanel.h"
#include "timeline/clstimelineaa.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"

// clang-format off
wxBEGIN_EVENT_TABLE(GraphEditor_cls, EditorBase_cls)
    EVT_BUTTON(CommandId::kShowHideToggle, GraphEditor_cls::OnToggleNumPanel)
    EVT_BUTTON(CommandId::kViewMenu, EditorBase_cls::OnViewMenu)
    EVT_BUTTON(CommandId::kChannelMenu, GraphEditor_cls::OnChannelMenu)
    EVT_BUTTON(CommandId::kKeyMenu, EditorBase_cls::OnKeyMenu)
    EVT_MENU(CommandId::kNumericalPanel, GraphEditor_cls::OnToggleNumPanel)
    EVT_BUTTON(CommandId::kObjectDropDown, GraphEditor_cls::OnPickGroupMenu)
    EVT_BUTTON(CommandId::kTimelineTicMode, GraphEditor_cls::OnCycleTicMode)
    EVT_BUTTON(CommandId::kRescaleValues, GraphEditor_cls::OnRescale)
    EVT_BUTTON(CommandId::kApplyDefaultKey, GraphEditor_cls::OnApplyDefaultKey)
    EVT_MENU_RANGE(CommandId::kExtrapolateOff, CommandId::kExtrapolateAllOn, GraphEditor_cls::OnExtrapolate)
    EVT_MENU_RANGE(CommandId::kZoomPlus, CommandId::kZoomMinus, GraphEditor_cls::OnZoomTime)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, GraphEditor_cls::OnPickGroup)
    EVT_MENU(CommandId::kMenuDelete, EditorBase_cls::OnDeleteSelectedKeys)
    EVT_MENU(CommandId::kCopyKey, GraphEditor_cls::OnCopyKeys)
    EVT_MENU(CommandId::kPasteKey, GraphEditor_cls::OnPasteKeys)
    EVT_BUTTON(CommandId::kZoomValueIn, GraphEditor_cls::OnZoomValue)
    EVT_BUTTON(CommandId::kZoomValueOut, GraphEditor_cls::OnZoomValue)
    EVT_BUTTON(CommandId::kZoomValueAuto, GraphEditor_cls::OnZoomAuto)
    EVT_COMBOBOX(CommandId::kDefaultKeyCombo, GraphEditor_cls::OnSelectDefaultKey)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// The parent window owns the new button. The 24-pixel icon sits in a 40 by 28 button, the same
// height as the text buttons in that row.
wxWindow* MakeArtButton(wxWindow* parent, int id, const wxString& art) {
    const wxBitmap bitmap = wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(24, 24));
    return new wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxSize(40, 28));
}

// Parses "ViewY=": two finite numbers in the C locale.
bool ParseViewRange(const wxString& text, double& lo, double& hi) {
    // Blanks before each number are dropped and a third word is ignored, so " -0.5  0.5 x" gives
    // -0.5 and 0.5. When the result is false, lo may already be overwritten, so the caller must
    // use neither value.
    wxString rest = text;
    rest.Trim(false);
    const wxString a = rest.BeforeFirst(' ');
    wxString b = rest.AfterFirst(' ');
    b.Trim(false);
    b = b.BeforeFirst(' ');
    return a.ToCDouble(&lo) && b.ToCDouble(&hi) && std::isfinite(lo) && std::isfinite(hi);
}
} // namespace

GraphEditor_cls::GraphEditor_cls(wxWindow* parent) : EditorBase_cls("GraphEditor_cls", parent) {
    Build();
}

// The cast selects the wxWindow constructor; without it this constructor would delegate to itself.
GraphEditor_cls::GraphEditor_cls(SplittableWindow_cls* leaf)
    : GraphEditor_cls(static_cast<wxWindow*>(leaf)) {}

GraphEditor_cls::~GraphEditor_cls() = default;

// gTimeCtrl must exist before an editor is built, as the default of "AAMax=" is its current frame
// maximum. Starting at that value also lets RefreshEditor move the range end along when the frame
// maximum changes.
void GraphEditor_cls::RegisterGraphSettings() {
    SetListName("GraphEditor");
    AddItem(&mZoomAuto, "ZoomAuto=", "0", "");
    AddItem(&mAAMin, "AAMin=", "0", "");
    AddItem(&mAAMax, "AAMax=", wxString::Format("%d", REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax()), "");
}

void GraphEditor_cls::Build() {
    RegisterGraphSettings();
    SetPanelKind(PanelKind_GRAPH, -1);
    mTicMode.SetValue("0");

    auto* column = new wxBoxSizer(wxVERTICAL);
    const BarMenu menus[3] = {
        {CommandId::kViewMenu, "View"}, {CommandId::kChannelMenu, "Channel"}, {CommandId::kKeyMenu, "Key"}};
    wxBoxSizer* editor = BuildEditorTop(PanelKind_GRAPH, menus, column);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* rulerRow = new wxBoxSizer(wxHORIZONTAL);
    rulerRow->Add(MakeEditorButton(this, CommandId::kTimelineTicMode, wxSize(16, 16), "wxART_SELECTOR_N",
                                   "wxART_SELECTOR_P"),
                  0, 0);
    // The 16-pixel button and this 102-pixel label add up to the 118 pixels of the Snapping box
    // below, so the time ruler and the navigator start at the same x. wxST_NO_AUTORESIZE holds the
    // width when OnCycleTicMode changes the text.
    mTicModeText = new wxStaticText(this, wxID_ANY, Timeline_cls::TicModeName(0), wxDefaultPosition,
                                    wxSize(102, 16), wxST_NO_AUTORESIZE);
    rulerRow->Add(mTicModeText, 0, 0);
    mTimeRuler = new GraphEditorTics_cls(this, false);
    rulerRow->Add(mTimeRuler, 1, wxEXPAND);
    editor->Add(rulerRow, 0, wxEXPAND);

    auto* naviRow = new wxBoxSizer(wxHORIZONTAL);
    mSnapping =
        new wxCheckBox(this, CommandId::kGraphSnapping, _("Snapping"), wxDefaultPosition, wxSize(118, -1));
    naviRow->Add(mSnapping, 0, wxALIGN_CENTER_VERTICAL);
    mNavigator = new GraphNaviCurrent_cls(this);
    naviRow->Add(mNavigator, 1, wxEXPAND);
    editor->Add(naviRow, 0, wxEXPAND);

    AddPlotRow(editor, -0.5, 0.5, false);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    mZoomButtons[0] = MakeArtButton(this, CommandId::kZoomValueIn, "wxART_ZOOM_PLUS");
    mZoomButtons[1] = MakeArtButton(this, CommandId::kZoomValueOut, "wxART_ZOOM_MINUS");
    mZoomButtons[2] = MakeArtButton(this, CommandId::kZoomValueAuto, "wxART_ZOOM_AUTO");
    for (wxWindow* b : mZoomButtons)
        buttons->Add(b, 0, 0);
    mRescaleButton =
        new wxButton(this, CommandId::kRescaleValues, _("Rescale"), wxDefaultPosition, wxSize(-1, 28));
    buttons->Add(mRescaleButton, 0, 0);
    // This stretch spacer and the one at the end of the row share the spare width, which centres
    // the key buttons in the space right of Rescale.
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, CommandId::kJumpKeyPrevious, "<", wxDefaultPosition, wxSize(40, 28)), 0,
                 0);
    buttons->AddSpacer(6);
    buttons->Add(
        new wxButton(this, CommandId::kInsertKeyAtNavigator, _("Insert"), wxDefaultPosition, wxSize(-1, 28)),
        0, 0);
    buttons->Add(
        new wxButton(this, CommandId::kDeleteKeyAtNavigator, _("Delete"), wxDefaultPosition, wxSize(-1, 28)),
        0, 0);
    buttons->AddSpacer(6);
    buttons->Add(new wxButton(this, CommandId::kJumpKeyNext, ">", wxDefaultPosition, wxSize(40, 28)), 0, 0);
    buttons->AddSpacer(12);
    buttons->Add(DefaultKey_cls::Create(this), 0, wxEXPAND);
    buttons->Add(mCombo, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddSpacer(10);
    buttons->AddStretchSpacer();
    editor->Add(buttons, 0, wxEXPAND);

    main->Add(editor, 1, wxEXPAND);
    mNumPanel = new GraphNumericalPanel_cls(this, wxSize(265, -1));
    // The setting points at the panel's own list, so this line has to follow the panel's creation,
    // and the panel must exist whenever mClosedItem uses the list.
    mClosedItem.mStringList = &mNumPanel->closedSections;
    // The panel starts hidden; ApplyNumPanelShown opens it when the setting asks for it.
    mNumPanel->Hide();
    main->Add(mNumPanel, 0, wxEXPAND);
    column->Add(main, 1, wxEXPAND);
    SetSizer(column);
    Layout();
    DefaultKey_cls::Refresh();
}

void GraphEditor_cls::OnRefreshWord(const wxString& word) {
    if (word != "GRAPH" && word != "ALL") return;
    RefreshEditor();
}

// The range end, navigator position and value range are settled first, so that the field and strip
// updates after them work with current values. FitValueRange gets false because RefreshStrips
// follows anyway.
void GraphEditor_cls::RefreshEditor() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const TimeChangeNotice& notice = REQUIRE_GLOBAL(gTimeChangeNotice);
    if (notice.mFrameCountChanged) {
        const long long now = time.GetFrameMax();
        // A range end that sat on the old frame maximum follows it, while a shorter one is only
        // cut back. When 100 becomes 150, an end of 100 moves to 150 and one of 60 stays; when 100
        // becomes 50, the 60 drops to 50.
        if (mAAMax.GetInt() == notice.mPreviousFrameCount)
            mAAMax.SetInt(now);
        else if (now < mAAMax.GetInt())
            mAAMax.SetInt(now);
    }
    if (notice.mTimeChanged) mNaviCurrent.SetValue(wxString(NumText::FormatG(time.GetCurrentTime(false))));
    if (mZoomAuto.GetInt() != 0) FitValueRange(false);
    UpdateFields();
    RefreshStrips();
    UpdateChannelButtons();
    DefaultKey_cls::Refresh();
    ParamGroup* group = GetLinkedGroup();
    mLinkButton->Enable(group != nullptr);
    mLinkButton->mStateIndex = group && group->IsLinked() ? 1 : 0;
    mLinkButton->wxWindow::Refresh(false);
}

// A pinned editor keeps its group unless forced is set: OnPickGroup passes true for a pick made in
// this editor, OnNotify passes false for a selection made elsewhere.
void GraphEditor_cls::SelectParamGroup(const wxString& path, bool forced) {
    if (mPinned.GetInt() != 0 && !forced) return;
    mLinkedParamGroup.SetValue(path);
    mGroupLabel->SetLabel(path);
    RefreshEditor();
}

void GraphEditor_cls::OnNotify(const wxString& message, const wxString& arg) {
    // Link path of a scene group: "SceneObjCtrl", "Obj", object, then the
    // attribute and group fields.
    wxString rest = mLinkedParamGroup.GetValue();
    // The calls strip the leading fields off rest one by one, so what remains is the attribute and
    // group part that a rename puts back unchanged. A path of "None" has no matching owner and is
    // left alone by delete and rename.
    const wxString owner = TakeFirstToken(rest, "::");
    const wxString kind = TakeFirstToken(rest, "::");
    const wxString object = TakeFirstToken(rest, "::");
    if (message == "DeleteObject") {
        // Delete and rename act even when the editor is pinned, since the stored path would
        // otherwise name an object that no longer goes by that name.
        if (owner == "SceneObjCtrl" && object == arg) {
            mLinkedParamGroup.SetValue("None");
            mGroupLabel->SetLabel("None");
        }
    } else if (message == "RenameObject") {
        // The argument holds the old and new names joined by "::". With "Cube::Box", the path
        // "SceneObjCtrl::Obj::Cube::A::B" becomes "SceneObjCtrl::Obj::Box::A::B"; an empty new
        // name changes nothing.
        wxString names = arg;
        const wxString oldName = TakeFirstToken(names, "::");
        const wxString newName = names;
        if (owner == "SceneObjCtrl" && object == oldName && !newName.empty()) {
            // Only the object's own field changes: the old name may also be
            // part of an attribute or group name further on.
            wxString path = owner + "::" + kind + "::" + newName;
            if (!rest.empty()) path += "::" + rest;
            mLinkedParamGroup.SetValue(path);
            mGroupLabel->SetLabel(path);
        }
    } else if (message == "SelectParamGroup") {
        SelectParamGroup(arg, false);
    }
}

// Stores the range as two numbers with one space between them, the form ParseViewRange takes apart
// again in OnSettingsRead.
void GraphEditor_cls::OnBeforeWriteSettings() {
    double lo = 0.0, hi = 1.0;
    mPlot->GetValueRange(lo, hi);
    mViewY.SetValue(wxString(NumText::FormatG(lo)) + " " + wxString(NumText::FormatG(hi)));
}

// Brings the windows in line with the values just read. CallAfter queues the refresh on this
// window, so it is dropped if the editor is destroyed before the queue runs.
void GraphEditor_cls::OnSettingsRead() {
    mGroupLabel->SetLabel(mLinkedParamGroup.GetValue());
    mNumPanel->SyncHeaderToggles();
    mNumPanel->ApplySectionStates(true);
    double lo = 0.0, hi = 1.0;
    if (ParseViewRange(mViewY.GetValue(), lo, hi))
        mValueRuler->SetValueRange(lo, hi);
    else
        wxLogWarning("The graph editor's value range \"%s\" is not two numbers; the range is kept.",
                     mViewY.GetValue());
    ApplyNumPanelShown();
    // The fields and channel rows follow once the whole layout is read.
    CallAfter([this] { RefreshEditor(); });
}

void GraphEditor_cls::ApplyNumPanelShown() {
    const bool want = mNumPanelShown.GetInt() != 0;
    // Comparing with the real visibility spares a layout when nothing changes. Layout has to come
    // before RefreshStrips, because showing or hiding the panel changes the width left for the
    // strips.
    if (want == mNumPanel->IsShown()) return;
    mShowPanelButton->Show(!want);
    mNumPanel->Show(want);
    Layout();
    RefreshStrips();
}

void GraphEditor_cls::OnToggleNumPanel(wxCommandEvent&) {
    // Toggles from what is on screen, not from the stored value, so the setting and the panel
    // agree afterwards.
    mNumPanelShown.SetValue(mNumPanel->IsShown() ? "0" : "1");
    ApplyNumPanelShown();
}

void GraphEditor_cls::OnChannelMenu(wxCommandEvent&) {
    // AppendSubMenu hands each submenu to the parent menu and PopupBelow deletes the parent, so
    // nothing is freed here.
    auto* menu = new wxMenu;
    auto* all = new wxMenu;
    all->Append(CommandId::kExtrapolateAllOff, "Off");
    all->Append(CommandId::kExtrapolateAllOn, "On");
    menu->AppendSubMenu(all, _("Extrapolate All"));
    auto* selected = new wxMenu;
    selected->Append(CommandId::kExtrapolateOff, "Off");
    selected->Append(CommandId::kExtrapolateOn, "On");
    menu->AppendSubMenu(selected, _("Extrapolate Selected"));
    PopupBelow(CommandId::kChannelMenu, menu);
}

void GraphEditor_cls::OnPickGroupMenu(wxCommandEvent&) {
    mPicker.BuildObjectList(this);
}

void GraphEditor_cls::OnPickGroup(wxCommandEvent& event) {
    // An empty path leaves the link as it is. The prefix supplies the owner and kind fields that
    // OnNotify expects in front of the object name.
    const wxString path = mPicker.GetPickedPath(event.GetId());
    if (!path.empty()) SelectParamGroup("SceneObjCtrl::Obj::" + path, true);
}

void GraphEditor_cls::OnCycleTicMode(wxCommandEvent&) {
    long long mode = mTicMode.GetInt() + 1;
    // The mode runs 0, 1, 2 and back to 0; a stored value outside that range also returns to 0.
    if (mode > 2 || mode < 0) mode = 0;
    mTicMode.SetInt(mode);
    mTicModeText->SetLabel(Timeline_cls::TicModeName(mode));
    mTimeRuler->Refresh(false);
    mValueRuler->Refresh(false);
}

// Widens the data range by 5 percent about its centre: data from 0 to 10 has centre 5 and shows
// -0.25 to 10.25, while a flat curve at 2 shows 1.5 to 2.5. ComputeValueExtent must run before the
// minimum and maximum are read. Without a group the current range stays. Pass false when the
// caller updates the strips itself.
void GraphEditor_cls::FitValueRange(bool refresh) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    mPlot->ComputeValueExtent(*group);
    const double lo = mPlot->GetDataMin(), hi = mPlot->GetDataMax();
    const double c = static_cast<float>((lo + hi) / 2);
    // Interpolating between equal keys can differ from them in the last bit:
    // a flat curve must still get the unit range, not one of rounding noise.
    if (static_cast<float>(hi) != static_cast<float>(lo))
        mValueRuler->SetValueRange((lo - c) * 1.05 + c, c + (hi - c) * 1.05);
    else
        mValueRuler->SetValueRange(c - 0.5, c + 0.5);
    if (refresh) RefreshStrips();
}

void GraphEditor_cls::OnRescale(wxCommandEvent&) {
    FitValueRange(true);
}

void GraphEditor_cls::OnZoomValue(wxCommandEvent& event) {
    double lo = 0.0, hi = 1.0;
    mValueRuler->GetValueRange(lo, hi);
    // Zooms about the centre by scaling half the height: -0.5 to 0.5 becomes -0.3 to 0.3 zooming
    // in, or -0.7 to 0.7 zooming out. One step in and one out do not cancel, as 0.6 times 1.4 is
    // 0.84. While automatic zoom is on, the next RefreshEditor replaces this range with a fitted
    // one.
    const float c = static_cast<float>((lo + hi) / 2);
    float h = static_cast<float>((hi - lo) / 2);
    h *= event.GetId() == CommandId::kZoomValueIn ? 0.6f : 1.4f;
    mValueRuler->SetValueRange(static_cast<float>(c - h), static_cast<float>(c + h));
    mValueRuler->Refresh(false);
    RefreshStrips();
}

void GraphEditor_cls::OnZoomAuto(wxCommandEvent&) {
    const bool on = mZoomAuto.GetInt() == 0;
    mZoomAuto.SetValue(on ? "1" : "0");
    // Switching on fits the range at once, and RefreshEditor then repeats the fit on later
    // refreshes. Switching off keeps the last range; wxNullColour gives the button its default
    // colour back.
    if (on) {
        FitValueRange(true);
        mZoomButtons[2]->SetBackgroundColour(wxColour(128, 128, 255));
    } else {
        mZoomButtons[2]->SetBackgroundColour(wxNullColour);
    }
    mZoomButtons[2]->Refresh();
}

void GraphEditor_cls::OnExtrapolate(wxCommandEvent& event) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    const int id = event.GetId();
    const int value = (id == CommandId::kExtrapolateOn || id == CommandId::kExtrapolateAllOn) ? 1 : 0;
    const bool selectedOnly = id == CommandId::kExtrapolateOff || id == CommandId::kExtrapolateOn;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // One undo block encloses the changes to all channels. The null check comes before OpenBlock
    // so that an early return cannot leave a block open.
    history.OpenBlock("SetExtrapolate");
    for (const Param& channel : group->mDims)
        SetParamFlagByPath(mLinkedParamGroup.GetValue() + "::" + channel.GetName(), "Extrapolate=", value,
                           selectedOnly);
    history.CloseBlock("SetExtrapolate");
}

void GraphEditor_cls::OnZoomTime(wxCommandEvent& event) {
    // Any id in the bound range other than kZoomPlus zooms out.
    Zoom(event.GetId() == CommandId::kZoomPlus);
    RefreshEditor();
}

void GraphEditor_cls::OnCopyKeys(wxCommandEvent& event) {
    ParamGroup* group = GetLinkedGroup();
    // With nothing to copy, the clipboard keeps its content and Skip lets another handler take the
    // command.
    if (!group || !group->HasSelectedKey()) {
        event.Skip();
        return;
    }
    wxString keys;
    const double earliest = group->CopySelectedKeys(keys, mLinkedParamGroup.GetValue());
    // The first line carries the header word and the time offset returned by CopySelectedKeys; the
    // key blocks follow from the second line on.
    const wxString text = "CopySelectedKeys::Offset::" + wxString(NumText::FormatG(earliest)) + "\n" + keys;
    WriteClipboardText(text);
}

// The header word must stay the same as the one OnCopyKeys writes, or copied keys would no longer
// be recognised.
bool GraphEditor_cls::PasteKeyText(const wxString& text) {
    return PasteKeyBlocks(text, "CopySelectedKeys");
}

void GraphEditor_cls::OnPasteKeys(wxCommandEvent&) {
    const wxString text = ReadClipboardText();
    // The result is dropped because text without the header line is simply not pasted.
    if (!text.empty()) PasteKeyText(text);
}

// The event table binds the button to this member, which leaves the work to ApplyToSelectedKeys;
// the combo box reaches OnSelect the same way.
void GraphEditor_cls::OnApplyDefaultKey(wxCommandEvent& event) {
    ApplyToSelectedKeys(event);
}

void GraphEditor_cls::OnSelectDefaultKey(wxCommandEvent& event) {
    OnSelect(event);
}
