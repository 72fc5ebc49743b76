/*
 * Implements the scrollable panel that fills a leaf of a splittable window and can be exchanged
 * for one of another kind. Refresh words, notifications and settings are filtered by the panel's
 * kind and then passed to virtual hooks, which do nothing here, so a derived panel overrides those
 * it needs. Most layout commands require mParentSplitter and skip the event without one. Commands
 * that destroy the panel are put off with CallAfter and hold weak references, because the leaf or
 * the panel may be gone by then.
 */
#include "panel/clswxpanelex.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/bmpcbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "core/clsapphooks.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clscommandids.h"
#include "core/clsconflistcontainer.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsmousestate.h"
#include "widgetctrl/clspostevent.h"

// clang-format off
wxBEGIN_EVENT_TABLE(wxPanelEX, wxScrolled<wxPanel>)
    EVT_MOUSE_EVENTS(wxPanelEX::OnMouse)
    EVT_CHAR_HOOK(wxPanelEX::OnCharHook)
    EVT_MENU_RANGE(CommandId::kPanelKindFirst, CommandId::kPanelKindLast, wxPanelEX::OnChangeKind)
    EVT_COMMAND_RANGE(CommandId::kSplitTopBottom, CommandId::kSplitSideBySide, wxEVT_BUTTON, wxPanelEX::OnSplit)
    EVT_BUTTON(CommandId::kClosePanel, wxPanelEX::OnDestroyPanel)
    EVT_BUTTON(CommandId::kHidePanelBar, wxPanelEX::OnHideBar)
    EVT_BUTTON(CommandId::kShowPanelBar, wxPanelEX::OnShowBar)
    EVT_BUTTON(CommandId::kPanelZoomIn, wxPanelEX::OnZoomIn)
    EVT_BUTTON(CommandId::kPanelZoomOut, wxPanelEX::OnZoomOut)
    EVT_COMBOBOX(CommandId::kPanelKindCombo, wxPanelEX::OnKindSelected)
    EVT_MENU(CommandId::kChangeSplitDirection, wxPanelEX::OnChangeDirection)
    EVT_MENU(CommandId::kSwapPanels, wxPanelEX::OnSwapPanels)
    EVT_MENU(CommandId::kDestroyPanel, wxPanelEX::OnDestroyPanel)
    EVT_MENU(CommandId::kPanelManageButtons, wxPanelEX::OnToggleBar)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Notification routing: each row is tested on its own, in this order.
struct NotifyRoute {
    const char* message;
    int kind;
};
// A kind hears a message only if the pair is listed here, so a panel that overrides OnNotify for a
// new message also needs a row.
const NotifyRoute kNotifyRoutes[] = {
    {"SelectParamGroup", PanelKind_GRAPH},
    {"SelectExpression", PanelKind_TEXT_EDITOR},
    {"SelectConfItem", PanelKind_TEXT_EDITOR},
    {"SelectColorCurve", PanelKind_COLOR_CURVE},
    {"DeleteObject", PanelKind_TIMELINE},
    {"RenameObject", PanelKind_TIMELINE},
    {"DeleteObject", PanelKind_OUTLINER},
    {"RenameObject", PanelKind_OUTLINER},
    {"DeleteObject", PanelKind_PROPERTY},
    {"RenameObject", PanelKind_PROPERTY},
    {"DeleteObject", PanelKind_GRAPH},
    {"RenameObject", PanelKind_GRAPH},
    {"DeleteObject", PanelKind_COLOR_CURVE},
    {"RenameObject", PanelKind_COLOR_CURVE},
    {"DeleteObject", PanelKind_TEXT_EDITOR},
    {"RenameObject", PanelKind_TEXT_EDITOR},
    {"SelectObject", PanelKind_PROPERTY},
    {"NewText", PanelKind_TEXT_EDITOR},
    {"DeleteText", PanelKind_TEXT_EDITOR},
    {"ChangeText", PanelKind_TEXT_EDITOR},
    {"RenameText", PanelKind_TEXT_EDITOR},
    {"ModifierChange", PanelKind_PROPERTY},
    {"DataProcChange", PanelKind_PROPERTY},
    {"FilterChange", PanelKind_PROPERTY},
    {"DeleteFilter", PanelKind_PROPERTY},
    {"DeleteModifier", PanelKind_TIMELINE},
    {"DeleteDataProc", PanelKind_TIMELINE},
    {"DeleteColorCurve", PanelKind_TIMELINE},
    {"DeleteMaterial", PanelKind_TIMELINE},
    {"ColorCurveChange", PanelKind_COLOR_CURVE},
    {"Quit", PanelKind_PROPERTY},
};

// Kinds whose own settings list is stored in layout text.
bool KindHasSettingsBlock(int kind) {
    // A kind missing from this list writes only its header line and reads nothing back, even if
    // its panel returns a settings list.
    return kind == PanelKind_TIMELINE || kind == PanelKind_OUTLINER || kind == PanelKind_TEXT_EDITOR ||
           kind == PanelKind_PROPERTY || kind == PanelKind_VIEW3D || kind == PanelKind_GRAPH ||
           kind == PanelKind_COLOR_CURVE;
}

} // namespace

wxPanelEX::wxPanelEX(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolled<wxPanel>(parent, id, pos, size, style, "panel"),
      mMouseState(std::make_unique<MouseState>()) {
    // Scrolling is set up only when the style asks for a scroll bar; the background colour below
    // applies in either case.
    if (style & (wxHSCROLL | wxVSCROLL)) {
        SetVirtualSize(size);
        ShowScrollbars(wxSHOW_SB_ALWAYS, wxSHOW_SB_ALWAYS);
        EnableScrolling(true, true);
        // Ten pixels per scroll unit and fifty units each way give a scroll area of 10 * 50 = 500
        // pixels square.
        SetScrollbars(10, 10, 50, 50);
    }
    REQUIRE_GLOBAL(gColorProvider).SetPanelBackground(this, "BasePanel");
}

// Defined where MouseState is a complete type, which a unique_ptr needs in order to delete it.
wxPanelEX::~wxPanelEX() = default;

// With mWidthFollowsClient set, the width is the larger of the client width and the sizer's
// minimum; the height stays as computed. For a minimum of 420, a client width of 300 gives 420 and
// one of 600 gives 600, so the content is never squeezed below its minimum.
wxSize wxPanelEX::GetBestVirtualSize() const {
    wxSize size = wxScrolled<wxPanel>::GetBestVirtualSize();
    if (mWidthFollowsClient)
        size.x = std::max(GetClientSize().x, GetSizer() ? GetSizer()->GetMinSize().x : 0);
    return size;
}

// The owner's kind is taken over only for a child panel; for other kinds the argument is ignored
// and the old value stays. The window name follows the kind.
void wxPanelEX::SetPanelKind(int newKind, int newOwnerKind) {
    mKind = newKind;
    SetName(PanelKindKey(newKind));
    if (newKind == PanelKind_CHILDPANEL) mOwnerKind = newOwnerKind;
}

// A child panel answers with its owner's kind, so a child of a text editor gets the text editor's
// menu entry in BuildPanelMenu.
int wxPanelEX::EffectiveKind() const {
    return mKind == PanelKind_CHILDPANEL ? mOwnerKind : mKind;
}

void wxPanelEX::AddKindIcon(wxSizer* sizer) {
    // The range test has to stand before the lookup, since an unset kind is -1 and would index
    // outside the table.
    if (mKind < 0 || mKind >= PanelKindCount || PanelKindArtIds[mKind].empty() || !sizer) return;
    // The icon sits on the bar if there is one, otherwise on the panel itself.
    wxWindow* parent = mBar ? static_cast<wxWindow*>(mBar) : this;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* icon = new BitmapPanel_cls(parent, wxID_ANY, wxDefaultPosition, wxSize(16, 16));
    icon->AddImageNames(PanelKindArtIds[mKind], &PanelKindArtIds[mKind]);
    // Equal stretch above and below keeps the icon centred in height.
    column->AddStretchSpacer();
    column->Add(icon, 0, wxEXPAND);
    column->AddStretchSpacer();
    sizer->Add(column, 0, wxEXPAND);
}

// The list offers the dockable kinds in kind order, so a position in it equals the kind number.
// The bitmaps and the selection below rely on that.
void wxPanelEX::AddKindSelector(wxSizer* sizer) {
    if (!sizer) return;
    AddKindIcon(sizer);
    wxWindow* parent = mBar ? static_cast<wxWindow*>(mBar) : this;
    wxArrayString choices;
    for (int i = 0; i < PanelKindDockableCount; ++i)
        choices.Add(PanelKindNames[i]);
    const wxString initial = (mKind >= 0 && mKind < PanelKindCount) ? PanelKindNames[mKind] : wxString();
    auto* combo = new wxBitmapComboBox(parent, CommandId::kPanelKindCombo, initial, wxDefaultPosition,
                                       wxDefaultSize, choices, 0, wxDefaultValidator, "bitmapComboBox");
    for (int i = 0; i < PanelKindDockableCount; ++i)
        combo->SetItemBitmap(i, wxArtProvider::GetBitmap(PanelKindArtIds[i], "wxART_OTHER_C"));
    // The list's own position follows the kind, so the arrow keys step from it.
    if (mKind >= 0 && mKind < PanelKindDockableCount) combo->SetSelection(mKind);
    sizer->Add(combo, 0, wxEXPAND);
}

// Panels whose kind is unset or beyond the dockable ones get no refresh words.
void wxPanelEX::DispatchRefresh(const wxString& word) {
    if (mKind < 0 || mKind >= PanelKindDockableCount) return;
    OnRefreshWord(word);
}

void wxPanelEX::DispatchNotify(const wxString& message, const wxString& arg) {
    // The loop does not stop at a match, so a pair entered twice in the table would notify the
    // panel twice.
    for (const NotifyRoute& r : kNotifyRoutes)
        if (r.kind == mKind && message == r.message) OnNotify(message, arg);
}

// The header line is written for every panel, with a word of its own for an unset kind; the
// settings block follows only if the kind has one and the panel supplies a list.
void wxPanelEX::WriteSettings(wxString& out) {
    if (mKind == -1) {
        out << "wxPanelEX::Undefiend\n";
        return;
    }
    out << "wxPanelEX::" << PanelKindKey(mKind) << "\n";
    if (!KindHasSettingsBlock(mKind)) return;
    ConfListContainer_cls* list = SettingsList();
    if (!list) return;
    if (mKind == PanelKind_VIEW3D) {
        if (ConfItem* active = list->FindItem("Active=")) {
            // The active mark is worked out at the moment of writing by comparing window ids, so
            // the stored value does not depend on earlier updates.
            const bool isActive = GetId() == AppHooks::GetActiveViewId();
            active->SetValue(isActive ? "1" : "0");
        }
    }
    // Lets the derived panel bring its list up to date before the list is turned into text.
    OnBeforeWriteSettings();
    list->WriteBlock(out);
}

// The kind must already be set, because it decides whether a block is expected. OnSettingsRead
// runs only after the list has accepted the line.
void wxPanelEX::ReadSettings(LineSource& lines, const wxString& first, const wxString& rest) {
    if (!KindHasSettingsBlock(mKind)) return;
    ConfListContainer_cls* list = SettingsList();
    if (!list || !list->ReadBlockLine(lines, first, rest)) return;
    OnSettingsRead();
}

bool wxPanelEX::StepViewNavigation() {
    return mKind == PanelKind_VIEW3D && OnStepNavigation();
}

void wxPanelEX::ConfirmBeforeReplace() {
    if (mKind == PanelKind_TEXT_EDITOR) OnConfirmApply();
}

// A plain panel receives nothing and stores no settings.
void wxPanelEX::OnRefreshWord(const wxString&) {}
void wxPanelEX::OnNotify(const wxString&, const wxString&) {}
// Null means there are no settings; WriteSettings and ReadSettings both test for it.
ConfListContainer_cls* wxPanelEX::SettingsList() {
    return nullptr;
}
void wxPanelEX::OnBeforeWriteSettings() {}
void wxPanelEX::OnSettingsRead() {}
void wxPanelEX::OnChangeFontSize(int) {}
bool wxPanelEX::OnStepNavigation() {
    return false;
}
void wxPanelEX::OnConfirmApply() {}

// The caller owns the returned menu and has to delete it, as OnMouse does.
wxMenu* wxPanelEX::BuildPanelMenu() const {
    auto* menu = new wxMenu();
    if (EffectiveKind() == PanelKind_TEXT_EDITOR) menu->Append(CommandId::kShowUndo, _("Show Undo"));
    menu->AppendSeparator();
    auto* manage = new wxMenu();
    // Menu ids run parallel to the kinds: the id kPanelKindFirst + 2 stands for kind 2.
    for (int id = CommandId::kPanelKindFirst; id <= CommandId::kPanelKindLast; ++id) {
        const wxString label = REQUIRE_GLOBAL(gShortcutFrame).GetMenuLabelForMenuId(id);
        // The toolkit refuses empty labels for ordinary ids; a blank keeps the slot.
        manage->Append(id, label.empty() ? wxString(" ") : label);
        // Comes after Append, because the menu finds the entry to disable by its id.
        manage->Enable(id, IsPanelKindAvailable(id - CommandId::kPanelKindFirst));
    }
    manage->AppendSeparator();
    manage->Append(CommandId::kChangeSplitDirection, _("Change Separate Direction"));
    manage->Append(CommandId::kSwapPanels, _("Swap Separate windows"));
    manage->Append(CommandId::kDestroyPanel, _("Destroy Panel"));
    menu->AppendSubMenu(manage, _("ManagePanel"), _("B"));
    return menu;
}

void wxPanelEX::OnMouse(wxMouseEvent& event) {
    MouseState::Capture(*mMouseState, event, false);
    mMouseState->prevX = mMouseState->x;
    mMouseState->prevY = mMouseState->y;
    if (!MouseState::MatchMenuBinding(*mMouseState)) return;
    // A held mouse capture would keep the popup menu from getting the mouse.
    if (HasCapture()) ReleaseMouse();
    wxMenu* menu = BuildPanelMenu();
    PopupMenu(menu, event.GetPosition());
    // PopupMenu returns once the menu has closed, and a popup menu is not deleted by the toolkit.
    delete menu;
}

// A key is passed on when shortcuts are switched off for this panel or when no shortcut took it,
// so that the focused control still receives it.
void wxPanelEX::OnCharHook(wxKeyEvent& event) {
    if (mShortcutsOff || !REQUIRE_GLOBAL(gShortcutFrame).ProcessKeyEvent(event, this)) event.Skip();
}

// Does nothing for a split leaf or when the leaf already shows the wanted kind. The old panel may
// ask for confirmation first, while it still exists, and the new one is created before the old one
// is removed, so a failed creation leaves the leaf as it was.
void ChangeLeafPanelKind(SplittableWindow_cls* leaf, int newKind) {
    if (!leaf || leaf->IsSplit()) return;
    wxPanelEX* current = leaf->GetPanel();
    if (current && current->GetKind() == newKind) return;
    if (current) current->ConfirmBeforeReplace();
    wxPanelEX* panel = CreatePanelOfKind(leaf, newKind);
    if (!panel) return;
    if (current) {
        // ReplaceWindow does not delete the old window, so it is destroyed here, and only if the
        // exchange succeeded.
        if (leaf->ReplaceWindow(current, panel)) current->Destroy();
    } else {
        leaf->Initialize(panel);
    }
    panel->SetFocus();
}

// Without a parent splitter the event is skipped, which lets a window further up handle it.
void wxPanelEX::OnChangeKind(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    const int newKind = event.GetId() - CommandId::kPanelKindFirst;
    // The old panel is destroyed by the change, so it runs after this handler
    // has returned.
    wxWeakRef<SplittableWindow_cls> leaf(mParentSplitter);
    // The weak reference turns null if the leaf is destroyed before the call runs.
    wxTheApp->CallAfter([leaf, newKind]() {
        if (leaf) ChangeLeafPanelKind(leaf.get(), newKind);
    });
}

// Finds the kind by its displayed name. Choosing the present kind does nothing.
void wxPanelEX::OnKindSelected(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    const wxString text = event.GetString();
    for (int i = 0; i < PanelKindCount; ++i) {
        if (PanelKindNames[i] != text) continue;
        if (i == mKind) return;
        if (!IsPanelKindAvailable(i)) {
            // The selector keeps showing what the panel is.
            if (auto* combo = dynamic_cast<wxBitmapComboBox*>(event.GetEventObject()))
                if (mKind >= 0 && mKind < PanelKindDockableCount) combo->SetSelection(mKind);
            wxLogWarning("The %s panel is not available yet; the panel stays as it is", text);
            return;
        }
        // Posted as the menu's own command, so the selector and the menu both end in OnChangeKind.
        PostMenuCommand(this, CommandId::kPanelKindFirst + i);
        return;
    }
}

// Both split buttons arrive here, and the id decides the direction.
void wxPanelEX::OnSplit(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    mParentSplitter->Split(event.GetId() == CommandId::kSplitSideBySide);
}

// Serves the bar's close button as well as the menu entry.
void wxPanelEX::OnDestroyPanel(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    // The panel and its leaf go away: run after this handler has returned.
    wxWeakRef<SplittableWindow_cls> leaf(mParentSplitter);
    wxWeakRef<wxPanelEX> self(this);
    wxTheApp->CallAfter([leaf, self]() {
        // The leaf and the panel are checked separately, since a kind change in between can
        // destroy the panel while its leaf lives on.
        if (leaf && self) leaf->DestroyPanel(self.get());
    });
}

void wxPanelEX::OnChangeDirection(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    mParentSplitter->ChangeDirection();
}

void wxPanelEX::OnSwapPanels(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    mParentSplitter->SwapPanels();
}

void wxPanelEX::OnHideBar(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    if (mBar) mBar->Collapse();
}

void wxPanelEX::OnShowBar(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    if (mBar) mBar->Expand();
}

// Works without a parent splitter, unlike the separate hide and show commands; having a bar is
// enough.
void wxPanelEX::OnToggleBar(wxCommandEvent&) {
    if (!mBar) return;
    if (mBar->expanded)
        mBar->Collapse();
    else
        mBar->Expand();
}

// Zooming means a change of font size and reaches only timeline and outliner panels.
void wxPanelEX::ZoomBy(int step) {
    if (mKind != PanelKind_TIMELINE && mKind != PanelKind_OUTLINER) return;
    OnChangeFontSize(step);
}

void wxPanelEX::OnZoomIn(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    ZoomBy(+1);
}

void wxPanelEX::OnZoomOut(wxCommandEvent& event) {
    if (!mParentSplitter) {
        event.Skip();
        return;
    }
    ZoomBy(-1);
}

// Skips the event in every case, so taking the focus does not use up the click.
void wxPanelEX::OnLeftDownFocus(wxMouseEvent& event) {
    if (event.LeftDown()) SetFocus();
    event.Skip();
}
