/*
 * Builds and drives a panel that edits the colour curve of one scene object. The link to that
 * curve is kept as a text path, not a pointer; each action looks the curve up again and does
 * nothing when the lookup fails. Notifications, the picker and zooming lead to a refresh that is
 * limited in rate, with a timer running the last one of a burst. Colours chosen in the dialog or
 * pasted go through the current-value fields, and only then are applied to the curve. Flips,
 * channel swaps and pasted curves replace the curve's content in one call.
 */
#include "timeline/clscolorcurveeditor.h"

#include <algorithm>
#include <cmath>

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscolorcurve.h"
#include "timeline/clsgraphcolorcurve.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphnavicurrent.h"
#include "timeline/clsgraphnumericalpanel.h"
#include "timeline/clsgraphpanel.h"
#include "timeline/clstimelineaa.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clsiconselector.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsuifonts.h"
#include "widgetctrl/clsvcenter.h"
#include "widgetctrl/clswxcolourdialogex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ColorCurveEditor_cls, EditorBase_cls)
    EVT_BUTTON(CommandId::kShowHideToggle, ColorCurveEditor_cls::OnToggleNumPanel)
    EVT_BUTTON(CommandId::kViewMenu, EditorBase_cls::OnViewMenu)
    EVT_BUTTON(CommandId::kEditMenu, ColorCurveEditor_cls::OnEditMenu)
    EVT_BUTTON(CommandId::kKeyMenu, EditorBase_cls::OnKeyMenu)
    EVT_MENU(CommandId::kNumericalPanel, ColorCurveEditor_cls::OnToggleNumPanel)
    EVT_MENU(CommandId::kCopyColourCurve, ColorCurveEditor_cls::OnCopyColorCurve)
    EVT_MENU(CommandId::kPasteColourCurve, ColorCurveEditor_cls::OnPasteColorCurve)
    EVT_MENU(CommandId::kCopyColour, ColorCurveEditor_cls::OnCopyColor)
    EVT_MENU(CommandId::kPasteColour, ColorCurveEditor_cls::OnPasteColor)
    EVT_BUTTON(CommandId::kObjectDropDown, ColorCurveEditor_cls::OnPickCurveMenu)
    EVT_BUTTON(CommandId::kTimelineTicMode, ColorCurveEditor_cls::OnToggleTicMode)
    EVT_BUTTON(CommandId::kRescaleValues, ColorCurveEditor_cls::OnRescale)
    EVT_BUTTON(CommandId::kApplyDefaultKey, ColorCurveEditor_cls::OnApplyDefaultKey)
    EVT_MENU_RANGE(CommandId::kZoomPlus, CommandId::kZoomMinus, ColorCurveEditor_cls::OnZoom)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, ColorCurveEditor_cls::OnPickCurve)
    EVT_MENU(CommandId::kMenuDelete, EditorBase_cls::OnDeleteSelectedKeys)
    EVT_MENU(CommandId::kCopyKey, ColorCurveEditor_cls::OnCopyKeys)
    EVT_MENU(CommandId::kPasteKey, ColorCurveEditor_cls::OnPasteKeys)
    EVT_BUTTON(CommandId::kColourSwatch, ColorCurveEditor_cls::OnSwatch)
    EVT_BUTTON(CommandId::kFlipColour, ColorCurveEditor_cls::OnFlipColor)
    EVT_BUTTON(CommandId::kSwapRGB, ColorCurveEditor_cls::OnSwapRGB)
    EVT_COMBOBOX(CommandId::kDefaultKeyCombo, ColorCurveEditor_cls::OnSelectDefaultKey)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Text for a settings item or the clipboard; fields and copied colours share this one number
// format.
wxString ItemReal(double v) {
    return wxString(NumText::FormatG(v));
}

// Only mode 3 has a label of its own; any other value, including the 2 set at start, reads as
// clamped.
wxString TicModeLabel(long long mode) {
    return mode == 3 ? "[Min, Max]" : "Clamped [0-1]";
}

// The label comes from the shortcut table when it has one for this id, so the fallback shows only
// for commands without an entry there.
void AppendFrameItem(wxMenu& menu, int id, const wxString& fallback) {
    wxString label = REQUIRE_GLOBAL(gShortcutFrame).GetMenuLabelForMenuId(id);
    if (label.empty()) label = fallback;
    menu.Append(id, label);
}
} // namespace

// Reads three numbers after "COLOR=", split by spaces, tabs or line ends. "COLOR=0.5 2 -1" gives
// 0.5, 1, 0, while "COLOR=0.5 0.2" is refused for having two numbers. On refusal `rgb` is left
// untouched, and `why`, which may be null, gets the reason.
bool ParsePastedColour(const wxString& text, double rgb[3], wxString* why) {
    auto refuse = [why](const wxString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!text.StartsWith("COLOR=")) return refuse("the text does not begin with \"COLOR=\"");
    wxString rest = text.Mid(6);
    // Collected apart from `rgb`, so that a bad third number cannot leave the caller with half a
    // colour.
    double values[3] = {0.0, 0.0, 0.0};
    int count = 0;
    // Stops at the third number, so whatever follows, such as an alpha value or more lines, is
    // ignored.
    while (count < 3) {
        rest.Trim(false);
        if (rest.empty()) break;
        size_t end = 0;
        while (end < rest.length() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\n' &&
               rest[end] != '\r')
            ++end;
        const wxString word = rest.Left(end);
        rest = rest.Mid(end);
        double v = 0.0;
        // ToCDouble takes a point as the decimal sign whatever the user's locale, and fails unless
        // the whole word is a number, so "0.5,0.2" is refused.
        if (!word.ToCDouble(&v)) return refuse("\"" + word + "\" is not a number");
        // A NaN or an infinity cannot stand for a colour; a finite value
        // beyond the range is taken at its end.
        if (!std::isfinite(v)) return refuse("the component " + word + " is not finite");
        values[count++] = std::min(std::max(v, 0.0), 1.0);
    }
    if (count < 3) return refuse("it holds fewer than three numbers");
    for (int i = 0; i < 3; ++i)
        rgb[i] = values[i];
    return true;
}

// The timer is given this window as its owner, so its events arrive here, where Build binds them
// by the timer's id.
ColorCurveEditor_cls::ColorCurveEditor_cls(wxWindow* parent)
    : EditorBase_cls("ColorCurveEditor_cls", parent), mDeferred(this) {
    Build();
}

// The cast picks the constructor above; without it this one would delegate to itself.
ColorCurveEditor_cls::ColorCurveEditor_cls(SplittableWindow_cls* leaf)
    : ColorCurveEditor_cls(static_cast<wxWindow*>(leaf)) {}

// A refresh still pending must not fire into an editor that is being destroyed.
ColorCurveEditor_cls::~ColorCurveEditor_cls() {
    mDeferred.Stop();
}

// Gives the settings items their keys and defaults. The visible range AAMin to AAMax counts in
// 1024ths of the curve's length, not in frames, so 0 to 1024 shows all of it; OnZoom relies on the
// same scale.
void ColorCurveEditor_cls::RegisterColourSettings() {
    SetListName("ColorCuerveEditor");
    AddItem(&mColorCurveMode, "ColorCurveMode=", "1", "");
    AddItem(&mTemplateAlpha, "TemplateAlpha=", "0", "");
    AddItem(&mAAMin, "AAMin=", "0", "");
    AddItem(&mAAMax, "AAMax=", "1024", "");
    AddItem(&mXRangeMin, "XRangeMin=", "0", "");
    AddItem(&mXRangeMax, "XRangeMax=", "1", "");
    // Must agree with the label Build gives the tick mode text, which is made for mode 2.
    mTicMode.SetValue("2");
}

// Creates the child windows and lays them out from top to bottom. The rows below the top bar start
// with a left column 118 pixels wide, so that ruler, strip and navigator share one horizontal
// origin; change one of these widths and the others must follow.
void ColorCurveEditor_cls::Build() {
    // Held until the Thaw at the end, so the half-built layout is not painted; a return added in
    // between would leave the window frozen.
    Freeze();
    SetPanelKind(PanelKind_COLOR_CURVE, -1);
    RegisterColourSettings();
    Bind(wxEVT_TIMER, &ColorCurveEditor_cls::OnDeferredRefresh, this, mDeferred.GetId());

    auto* column = new wxBoxSizer(wxVERTICAL);
    const BarMenu menus[3] = {
        {CommandId::kViewMenu, "View"}, {CommandId::kEditMenu, "Edit"}, {CommandId::kKeyMenu, "Key"}};
    wxBoxSizer* editor = BuildEditorTop(PanelKind_COLOR_CURVE, menus, column);
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    mRangeStrip->mNormalised = true;

    auto* rulerRow = new wxBoxSizer(wxHORIZONTAL);
    rulerRow->Add(MakeEditorButton(this, CommandId::kTimelineTicMode, wxSize(16, 16), "wxART_SELECTOR_N",
                                   "wxART_SELECTOR_P"),
                  0, 0);
    // 102 pixels beside the 16 of the button make the 118 of the left column. Without the fixed
    // size, the ruler would move whenever the label changes.
    mTicModeText = new wxStaticText(this, wxID_ANY, TicModeLabel(2), wxDefaultPosition, wxSize(102, 16),
                                    wxST_NO_AUTORESIZE);
    rulerRow->Add(mTicModeText, 0, 0);
    mTimeRuler = new GraphEditorTics_cls(this, false);
    mTimeRuler->mNormalised = true;
    mTimeRuler->mMouseOff = true;
    rulerRow->Add(mTimeRuler, 1, wxEXPAND);
    editor->Add(rulerRow, 0, wxEXPAND);

    auto* stripRow = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString modeIcons;
    // The order of icons and captions matters: the index selected is what OnModeSelected stores as
    // the mode, 0 for RGB and 1 for RGBA.
    modeIcons.Add("wxART_ALPHA_OFF");
    modeIcons.Add("wxART_ALPHA_ON");
    mModeSelector = new IconSelector_cls(this, wxID_ANY, 1, modeIcons, wxDefaultPosition, wxSize(118, 24));
    mModeSelector->mIconWidth = 22;
    mModeSelector->mIconHeight = 22;
    mModeSelector->mCaptions.Add("RGB");
    mModeSelector->mCaptions.Add("RGBA");
    mModeSelector->SetBackgroundColour(wxColour(188, 218, 254));
    mModeSelector->SetMinSize(wxSize(118, 24));
    stripRow->Add(mModeSelector, 0, 0);
    mStrip = new GraphColorCurve_cls(this);
    stripRow->Add(mStrip, 1, wxEXPAND);
    editor->Add(stripRow, 0, wxEXPAND);

    auto* naviRow = new wxBoxSizer(wxHORIZONTAL);
    // Stands in for the left column, which has no control in this row.
    naviRow->AddSpacer(118);
    mNavigator = new GraphNaviCurrent_cls(this);
    naviRow->Add(mNavigator, 1, wxEXPAND);
    editor->Add(naviRow, 0, wxEXPAND);

    AddPlotRow(editor, -0.02, 1.05, true);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(
        new wxButton(this, CommandId::kRescaleValues, _("Rescale"), wxDefaultPosition, wxSize(-1, 28)), 0, 0);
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
    buttons->AddSpacer(12);
    // A blank, not an empty, label: the id is also a stock id, whose stock
    // label an empty one would show.
    mSwatch = new wxButton(this, CommandId::kColourSwatch, " ", wxDefaultPosition, wxSize(40, 28));
    buttons->Add(mSwatch, 0, 0);
    buttons->AddStretchSpacer();
    buttons->Add(
        new wxButton(this, CommandId::kFlipColour, _("Flip Color"), wxDefaultPosition, wxSize(-1, 28)), 0, 0);
    buttons->Add(new wxButton(this, CommandId::kSwapRGB, _("Swap RGB"), wxDefaultPosition, wxSize(-1, 28)), 0,
                 0);

    main->Add(editor, 1, wxEXPAND);
    // The panel is handed the addresses of this editor's own items: FullRefresh writes the range
    // items before asking the panel to show them, and ApplyRangeValues reads them back.
    const ColourCurveRows colourRows{&mXRangeMin, &mXRangeMax, &mTemplateAlpha};
    mNumPanel = new GraphNumericalPanel_cls(this, wxSize(265, -1), &colourRows);
    // The settings item points at the panel's own list of closed sections, so the panel has to
    // exist before this item is used.
    mClosedItem.mStringList = &mNumPanel->closedSections;
    // Starts hidden whatever the setting says; ApplyNumPanelShown brings it into view once the
    // settings have been read.
    mNumPanel->Hide();
    main->Add(mNumPanel, 0, wxEXPAND);
    column->Add(main, 1, wxEXPAND);
    // Added to the outer column rather than to the editor's, so the button row also runs under the
    // numerical panel.
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);
    Layout();
    DefaultKey_cls::Refresh();
    mSwatch->Bind(wxEVT_RIGHT_DOWN, &ColorCurveEditor_cls::OnSwatchRightDown, this);
    // Bound here and not in the event table because the selector's id is chosen at run time.
    Bind(wxEVT_COMBOBOX, &ColorCurveEditor_cls::OnModeSelected, this, mModeSelector->GetId());
    Thaw();
}

// Follows the path "SceneObjCtrl::Obj::object::curve". A path with fewer or more parts, such as
// "None", gives null, as does an object or curve that no longer exists. Callers must check for
// null and should not keep the pointer, since the object may be deleted between events.
ColorCurve_cls* ColorCurveEditor_cls::GetLinkedCurve() const {
    wxString rest = mLinkedParamGroup.GetValue();
    if (TakeFirstToken(rest, "::") != "SceneObjCtrl" || TakeFirstToken(rest, "::") != "Obj") return nullptr;
    const wxString object = TakeFirstToken(rest, "::");
    const wxString curveName = TakeFirstToken(rest, "::");
    if (!rest.empty() || curveName.empty()) return nullptr;
    SceneObj_cls* owner = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(object);
    if (!owner) return nullptr;
    Attribute_cls* attribute = owner->FindAttributeByName(curveName, 0);
    // The family check is what makes the cast below valid: an object can have attributes of other
    // kinds under the name asked for.
    if (!attribute || attribute->GetFamily() != AttributeFamily::ColorCurve) return nullptr;
    return static_cast<ColorCurve_cls*>(attribute);
}

// Cuts the curve's name off the path. Each call drops one colon, so
// "SceneObjCtrl::Obj::Cube::Tint" becomes "SceneObjCtrl::Obj::Cube:" and then
// "SceneObjCtrl::Obj::Cube". A path without colons gives an empty text.
wxString ColorCurveEditor_cls::OwnerPath() const {
    return mLinkedParamGroup.GetValue().BeforeLast(':').BeforeLast(':');
}

// Both limits are written even when the result is false, so they are usable only after a true
// result. Their order is not checked: `lo` may exceed `hi`.
bool ColorCurveEditor_cls::GetDataRange(double& lo, double& hi) const {
    lo = mXRangeMin.GetDouble();
    hi = mXRangeMax.GetDouble();
    return std::isfinite(lo) && std::isfinite(hi);
}

// Writes the typed range limits to the curve at the scene's current time, but only those that
// differ from what the range holds there. With 0 and 1 shown and 0 and 2 typed, only the second
// channel is set.
void ColorCurveEditor_cls::ApplyRangeValues() {
    ColorCurve_cls* curve = GetLinkedCurve();
    ParamGroup* range = curve ? curve->GetRangeGroup() : nullptr;
    if (!range) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const std::vector<double> now = range->Evaluate(t, false);
    const ConfItem* typed[2] = {&mXRangeMin, &mXRangeMax};
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    bool opened = false;
    const int n = std::min(range->DimCount(), 2);
    for (int i = 0; i < n; ++i) {
        const double value = typed[i]->GetDouble();
        const double shown = i < static_cast<int>(now.size()) ? now[static_cast<size_t>(i)] : 0.0;
        // The fields hold formatted text, which may round the value, so an exact comparison could
        // set a limit the user never touched. Text that gives no finite number is passed over.
        if (!std::isfinite(value) || std::abs(value - shown) < 1e-6) continue;
        // The undo block opens on the first real change to a linked range, so an edit that changes
        // nothing leaves no empty block, and both limits fall into the same one.
        if (range->IsLinked() && !opened) {
            history.OpenBlock("SyncronizeRange");
            opened = true;
        }
        Param& channel = range->mDims[static_cast<size_t>(i)];
        channel.SetValueAtTime(t, value, mLinkedParamGroup.GetValue() + "::Range::" + channel.GetName(),
                               KeyType_Linear, 1.0);
    }
    if (opened) history.CloseBlock("SyncronizeRange");
}

// Links the editor to another curve. While the editor is pinned only a forced call gets through:
// the picker forces, notifications do not.
void ColorCurveEditor_cls::SelectColorCurve(const wxString& path, bool forced) {
    if (mPinned.GetInt() != 0 && !forced) return;
    mLinkedParamGroup.SetValue(path);
    mGroupLabel->SetLabel(path);
    OnRefreshWord("ALL");
}

// Full refreshes run at most once per interval. If the interval were 200 and the last one 150 ago,
// the timer would be set for the remaining 50. The link button is brought up to date at once
// either way.
void ColorCurveEditor_cls::OnRefreshWord(const wxString& word) {
    if (word != "COLOR_CURVE" && word != "ALL") return;
    // The time of the last refresh means nothing before the first one has run, which is why
    // `mRefreshedOnce` is tested along with it.
    const long since = mClock.Time() - mLastFullRefresh;
    if (mRefreshedOnce && since < mRefreshInterval) {
        // Too soon for another full refresh: it runs when the interval ends,
        // so the last change of a burst is shown and its fields are current.
        if (!mDeferred.IsRunning())
            mDeferred.StartOnce(static_cast<int>(std::max(1L, mRefreshInterval - since)));
    } else {
        FullRefresh();
    }
    RefreshLinkState();
}

void ColorCurveEditor_cls::OnDeferredRefresh(wxTimerEvent&) {
    FullRefresh();
    RefreshLinkState();
}

void ColorCurveEditor_cls::FullRefresh() {
    // This refresh covers whatever a waiting timer was set for, so the timer is stopped to avoid a
    // second one.
    mDeferred.Stop();
    RefreshStrips();
    UpdateChannelButtons();
    UpdateFields();
    if (ColorCurve_cls* curve = GetLinkedCurve()) {
        // The range rows show the curve's range at the scene's current time.
        if (ParamGroup* range = curve->GetRangeGroup()) {
            const std::vector<double> v =
                range->Evaluate(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), false);
            // A range with fewer than two values leaves the fields as they were.
            if (v.size() >= 2) {
                mXRangeMin.SetValue(ItemReal(v[0]));
                mXRangeMax.SetValue(ItemReal(v[1]));
                if (mNumPanel) mNumPanel->RefreshValues();
            }
        }
    }
    mStrip->UpdateIfChanged();
    // Comes after UpdateFields because the swatch is painted from the current-value fields.
    UpdateSwatch();
    // Taken at the end, so the interval counts from when the work finished and a slow refresh
    // still leaves a pause before the next.
    mLastFullRefresh = mClock.Time();
    mRefreshedOnce = true;
    ++mFullRefreshCount;
}

void ColorCurveEditor_cls::RefreshLinkState() {
    ParamGroup* group = GetLinkedGroup();
    mLinkButton->Enable(group != nullptr);
    mLinkButton->mStateIndex = group && group->IsLinked() ? 1 : 0;
    DefaultKey_cls::Refresh();
    // The qualified name calls the plain window repaint, whatever Refresh the button's own class
    // may declare.
    mLinkButton->wxWindow::Refresh(false);
}

// Channels are clamped to 0 to 1 and cut to whole bytes, so 0.5 gives 127; a value that is not
// finite counts as 0. The button is repainted only when its colour really changes.
void ColorCurveEditor_cls::UpdateSwatch() {
    auto byte = [](const ConfItem& item) {
        const double v = item.GetDouble();
        return static_cast<unsigned char>(std::isfinite(v) ? std::min(std::max(v, 0.0), 1.0) * 255.0 : 0.0);
    };
    const wxColour colour(byte(mCurrent[0]), byte(mCurrent[1]), byte(mCurrent[2]));
    if (mSwatch->GetBackgroundColour() != colour) {
        mSwatch->SetBackgroundColour(colour);
        mSwatch->Refresh();
    }
}

// The linked path is split first, since deletes and renames concern this editor only if they name
// the object it is linked to. After three tokens `rest` holds just the curve's name.
void ColorCurveEditor_cls::OnNotify(const wxString& message, const wxString& arg) {
    wxString rest = mLinkedParamGroup.GetValue();
    const wxString owner = TakeFirstToken(rest, "::");
    const wxString kind = TakeFirstToken(rest, "::");
    const wxString object = TakeFirstToken(rest, "::");
    if (message == "SelectColorCurve" || message == "ColorCurveChange") {
        SelectColorCurve(arg, false);
    } else if (message == "DeleteObject") {
        if (owner == "SceneObjCtrl" && object == arg) {
            // "None" does not parse as a curve path, so every later lookup yields null and the
            // commands do nothing.
            mLinkedParamGroup.SetValue("None");
            mGroupLabel->SetLabel("None");
            Layout();
        }
    } else if (message == "RenameObject") {
        // The argument is "old::new". With "Cube::Box", the path
        // "SceneObjCtrl::Obj::Cube::CubeTint" becomes "SceneObjCtrl::Obj::Box::CubeTint". A pinned
        // editor follows too, as it still shows the same curve.
        wxString names = arg;
        const wxString oldName = TakeFirstToken(names, "::");
        const wxString newName = names;
        if (owner == "SceneObjCtrl" && object == oldName && !newName.empty()) {
            // Only the object's field changes: the curve's name may contain
            // the old object name too.
            wxString path = owner + "::" + kind + "::" + newName;
            if (!rest.empty()) path += "::" + rest;
            mLinkedParamGroup.SetValue(path);
            mGroupLabel->SetLabel(path);
            OnRefreshWord("ALL");
        }
    }
}

// Brings the windows in line with items that were just filled from stored settings. The full
// refresh is left to the event loop, and so runs after the current event is done.
void ColorCurveEditor_cls::OnSettingsRead() {
    mGroupLabel->SetLabel(mLinkedParamGroup.GetValue());
    mNumPanel->SyncHeaderToggles();
    mNumPanel->ApplySectionStates(true);
    mNumPanel->ApplyTemplateAlpha();
    ApplyNumPanelShown();
    CallAfter([this] { FullRefresh(); });
}

// Makes the panel match its setting. The button that opens it is visible only while the panel is
// hidden, and the strips are refreshed after the layout because their width has changed.
void ColorCurveEditor_cls::ApplyNumPanelShown() {
    const bool want = mNumPanelShown.GetInt() != 0;
    if (want == mNumPanel->IsShown()) return;
    mShowPanelButton->Show(!want);
    mNumPanel->Show(want);
    Layout();
    RefreshStrips();
}

void ColorCurveEditor_cls::OnToggleNumPanel(wxCommandEvent&) {
    // The new setting is taken from what is on screen, so the toggle always has a visible effect
    // even if setting and panel had drifted apart.
    mNumPanelShown.SetValue(mNumPanel->IsShown() ? "0" : "1");
    ApplyNumPanelShown();
}

void ColorCurveEditor_cls::OnEditMenu(wxCommandEvent&) {
    auto* menu = new wxMenu;
    AppendFrameItem(*menu, CommandId::kCopyColourCurve, "Copy Color Curve");
    AppendFrameItem(*menu, CommandId::kPasteColourCurve, "Paste Color Curve");
    PopupBelow(CommandId::kEditMenu, menu);
}

void ColorCurveEditor_cls::OnCopyColorCurve(wxCommandEvent&) {
    ColorCurve_cls* curve = GetLinkedCurve();
    if (!curve) return;
    wxString text;
    curve->WriteBlock(text);
    WriteClipboardText(text);
}

// Text of another kind, or no linked curve, is turned down silently; the warning is for text that
// starts like a curve but cannot be read.
bool ColorCurveEditor_cls::PasteCurveText(const wxString& text) {
    ColorCurve_cls* curve = GetLinkedCurve();
    if (!curve || !text.StartsWith("ReadColorCurve")) return false;
    if (!curve->ApplyText(text, OwnerPath())) {
        wxLogWarning("The pasted text holds no readable colour curve; the curve is kept.");
        return false;
    }
    return true;
}

void ColorCurveEditor_cls::OnPasteColorCurve(wxCommandEvent&) {
    const wxString text = ReadClipboardText();
    if (!text.empty()) PasteCurveText(text);
}

// Writes the form ParsePastedColour reads, for example "COLOR=1 0.5 0" and a line end. The colour
// comes from the current-value fields.
void ColorCurveEditor_cls::OnCopyColor(wxCommandEvent&) {
    WriteClipboardText("COLOR=" + ItemReal(mCurrent[0].GetDouble()) + " " +
                       ItemReal(mCurrent[1].GetDouble()) + " " + ItemReal(mCurrent[2].GetDouble()) + "\n");
}

// The fields change only after both the text and the link have passed, so a failed paste leaves
// them alone. Clipboard text that is no colour at all is ignored without a warning.
bool ColorCurveEditor_cls::PasteColourText(const wxString& text) {
    double rgb[3];
    wxString why;
    if (!ParsePastedColour(text, rgb, &why)) {
        if (text.StartsWith("COLOR=")) wxLogWarning("The pasted colour is not taken: %s.", why);
        return false;
    }
    if (!GetLinkedGroup()) return false;
    for (int i = 0; i < 3; ++i)
        mCurrent[i].SetValue(ItemReal(rgb[i]));
    ApplyCurrentValues(true);
    return true;
}

void ColorCurveEditor_cls::OnPasteColor(wxCommandEvent&) {
    PasteColourText(ReadClipboardText());
}

void ColorCurveEditor_cls::OnPickCurveMenu(wxCommandEvent&) {
    mPicker.BuildDataObjectList(this);
}

void ColorCurveEditor_cls::OnPickCurve(wxCommandEvent& event) {
    const wxString path = mPicker.GetPickedPath(event.GetId());
    // The picked path holds only object and curve, so the leading parts GetLinkedCurve expects are
    // added. Choosing by hand overrides the pin.
    if (!path.empty()) SelectColorCurve("SceneObjCtrl::Obj::" + path, true);
}

void ColorCurveEditor_cls::OnToggleTicMode(wxCommandEvent&) {
    // Any mode other than 3 switches to 3, and 3 goes back to 2.
    const long long mode = mTicMode.GetInt() == 3 ? 2 : 3;
    mTicMode.SetInt(mode);
    mTicModeText->SetLabel(TicModeLabel(mode));
    mTimeRuler->Refresh(false);
    mValueRuler->Refresh(false);
}

void ColorCurveEditor_cls::OnRescale(wxCommandEvent&) {
    mValueRuler->SetValueRange(-0.05, 1.05);
    RefreshStrips();
}

// Halves or doubles the distance from the navigator to each edge. With the navigator at 0.5, n is
// 512: zooming in from 0 to 1024 gives 256 to 768, and zooming out from there gives 0 to 1024
// again.
void ColorCurveEditor_cls::OnZoom(wxCommandEvent& event) {
    const double navi = GetNaviPosition();
    // Tested for finiteness before the cast, since converting a NaN to an integer is undefined.
    const long long n =
        std::isfinite(navi) ? static_cast<long long>(std::min(std::max(navi, 0.0), 1.0) * 1024) : 0;
    const long long lo = mAAMin.GetInt(), hi = mAAMax.GetInt();
    long long newLo = 0, newHi = 0;
    if (event.GetId() == CommandId::kZoomPlus) {
        newHi = n + (hi - n) / 2;
        newLo = n - (n - lo) / 2;
    } else {
        newHi = n + 2 * (hi - n);
        newLo = n - 2 * (n - lo);
    }
    // Keeps the range within 0 to 1024 and the navigator inside it, even when the navigator was
    // out of view before.
    newHi = std::max(std::min(newHi, 1024LL), n);
    newLo = std::min(std::max(newLo, 0LL), n);
    // A range narrower than two steps is dropped and the old one stays, which ends zooming in: 511
    // to 513 around 512 would otherwise shrink to nothing.
    if (newHi >= newLo + 2) {
        mAAMin.SetInt(newLo);
        mAAMax.SetInt(newHi);
    }
    OnRefreshWord("ALL");
}

void ColorCurveEditor_cls::OnCopyKeys(wxCommandEvent& event) {
    ParamGroup* group = GetLinkedGroup();
    if (!group || !group->HasSelectedKey()) {
        // With no key selected the event is passed on, so another handler may still act on it.
        event.Skip();
        return;
    }
    wxString keys;
    const double earliest = group->CopySelectedKeys(keys, mLinkedParamGroup.GetValue());
    // The first line carries the tag OnPasteKeys asks for and the earliest key's time; change the
    // tag in both places or pasting stops working.
    WriteClipboardText("CopyColorCurveSelectedKeys::Offset::" + ItemReal(earliest) + "\n" + keys);
}

void ColorCurveEditor_cls::OnPasteKeys(wxCommandEvent&) {
    const wxString text = ReadClipboardText();
    if (!text.empty()) PasteKeyBlocks(text, "CopyColorCurveSelectedKeys");
}

void ColorCurveEditor_cls::OnSwatch(wxCommandEvent&) {
    ParamGroup* group = GetLinkedGroup();
    if (!group) return;
    // The dialog starts from the curve's colour at the navigator, not from the fields, which may
    // hold values not yet applied.
    const std::vector<double> v = group->Evaluate(GetNaviPosition(), true);
    auto byte = [&v](size_t i) {
        const double c = i < v.size() && std::isfinite(v[i]) ? std::min(std::max(v[i], 0.0), 1.0) : 0.0;
        return static_cast<unsigned char>(c * 255.0);
    };
    wxColourDialogEX& dialog = REQUIRE_GLOBAL(gColourDialogEX);
    dialog.SetColour(wxColour(byte(0), byte(1), byte(2), 255));
    const wxPoint mouse = wxGetMousePosition();
    // Opens around the mouse and is then fitted to the screen, so it stays reachable near an edge.
    dialog.SetSize(FitRectOnScreen(wxRect(mouse.x - 250, mouse.y - 250, 545, 385)));
    if (dialog.ShowModal() != wxID_OK) return;
    const wxColour c = dialog.GetColourData().GetColour();
    // The dialog works in whole bytes, so the values come back in steps of 1/255: 128 becomes
    // about 0.502.
    mCurrent[0].SetValue(ItemReal(c.Red() / 255.0));
    mCurrent[1].SetValue(ItemReal(c.Green() / 255.0));
    mCurrent[2].SetValue(ItemReal(c.Blue() / 255.0));
    ApplyCurrentValues(true);
}

void ColorCurveEditor_cls::OnSwatchRightDown(wxMouseEvent& event) {
    // The menu may live on the stack because PopupMenu returns only after it closes. Its commands
    // travel up from the swatch to this editor's event table.
    wxMenu menu;
    menu.Append(CommandId::kCopyColour, _("Copy Color"));
    menu.Append(CommandId::kPasteColour, _("Paste Color"));
    mSwatch->PopupMenu(&menu, event.GetPosition());
}

// Changes a copy and hands it over in one call, so the linked curve never shows a half-changed
// state. `mirror` reverses the keys within each channel; otherwise the channels change places and
// their keys stay as they are.
void ColorCurveEditor_cls::TransformCurve(bool mirror) {
    ColorCurve_cls* curve = GetLinkedCurve();
    if (!curve) return;
    ColorCurve_cls temporary(curve->GetName(), RGBAChannelNames());
    temporary.CopyFrom(*curve);
    if (mirror) {
        for (Param& channel : temporary.mDims)
            channel.MirrorKeys();
    } else {
        temporary.RotateDims();
    }
    curve->ApplyCurve(temporary, OwnerPath(), true);
}

void ColorCurveEditor_cls::OnFlipColor(wxCommandEvent&) {
    TransformCurve(true);
}

void ColorCurveEditor_cls::OnSwapRGB(wxCommandEvent&) {
    TransformCurve(false);
}

void ColorCurveEditor_cls::OnModeSelected(wxCommandEvent&) {
    // Only the strip is repainted, as the mode is a matter of display and the curve itself does
    // not change.
    mColorCurveMode.SetInt(mModeSelector->mSelected);
    mStrip->Refresh(false);
}

void ColorCurveEditor_cls::OnApplyDefaultKey(wxCommandEvent& event) {
    ApplyToSelectedKeys(event);
}

void ColorCurveEditor_cls::OnSelectDefaultKey(wxCommandEvent& event) {
    OnSelect(event);
}
