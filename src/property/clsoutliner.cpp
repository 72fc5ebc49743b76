/*
 * Builds a panel with a button bar above a tree and passes refreshes, notifications and font size
 * changes on to that tree. Both constructors go through the same building step. The bar's two text
 * buttons send their commands to this panel, whose event table leads them to handlers that put
 * together a popup menu on each click, so labels and ticks are current each time.
 */
#include "property/clsoutliner.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/sizer.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "property/clsoutlinermain.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"

// clang-format off
wxBEGIN_EVENT_TABLE(Outliner_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kViewMenu, Outliner_cls::OnViewButton)
    EVT_BUTTON(CommandId::kSelectMenu, Outliner_cls::OnSelectButton)
    EVT_MENU(CommandId::kObjectDeselect, Outliner_cls::OnDeselect)
    EVT_SIZE(Outliner_cls::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Takes the label from the shortcut frame's menu; the fallback serves when there is no frame or it
// has no text for the id.
wxString MenuLabel(int id, const wxString& fallback) {
    const wxString label = gShortcutFrame ? gShortcutFrame->GetMenuLabelForMenuId(id) : wxString();
    return label.empty() ? fallback : label;
}
} // namespace

Outliner_cls::Outliner_cls(wxWindow* parent) : wxPanelEX(parent) {
    Build();
}

Outliner_cls::Outliner_cls(SplittableWindow_cls* leaf) : wxPanelEX(leaf) {
    Build();
}

Outliner_cls::~Outliner_cls() = default;

void Outliner_cls::Build() {
    SetPanelKind(PanelKind_OUTLINER, -1);
    AddItem(&mFontSize, "FontSize=", "1", "");

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_OUTLINER);
    // The menu handlers fetch the bar again through GetBar, for the tick and as the popup's
    // window.
    SetBar(bar);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    mViewButton = new TextButton_cls(bar, CommandId::kViewMenu, GetPanelMenuTitle("View"));
    mViewButton->mCommandTarget = this;
    barRow->Add(new VCenter_cls(mViewButton), 0, wxEXPAND);
    mSelectButton = new TextButton_cls(bar, CommandId::kSelectMenu, GetPanelMenuTitle("Select"));
    mSelectButton->mCommandTarget = this;
    barRow->Add(new VCenter_cls(mSelectButton), 0, wxEXPAND);
    // Takes up the spare width, so the zoom, split and hide buttons added after it sit at the
    // right end.
    barRow->AddStretchSpacer();
    PanelBar_cls::AddZoomButtons(bar, barRow);
    PanelBar_cls::AddSplitButtons(bar, barRow);
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    bar->SetSizer(barRow);
    // A narrow column cuts the bar's buttons, not the tree's eye buttons.
    bar->SetMinSize(wxSize(0, bar->GetBestSize().y));
    column->Add(bar, 0, wxEXPAND);
    mTree = new OutlinerMain_cls(this);
    // Proportion 1 gives the tree all height left over by the bar, which was added with 0.
    column->Add(mTree, 1, wxEXPAND);
    SetSizer(column);
    Layout();
}

void Outliner_cls::ChangeFontSize(int step) {
    // Keeps the size within 0 to 6: at 6 a step of 1 gives 7 and is cut back to 6. The counter and
    // the refresh below follow even when the value stayed the same.
    mFontSize.SetInt(std::min<long long>(std::max<long long>(mFontSize.GetInt() + step, 0), 6));
    ++mFontSize.mChangeCounter;
    OnRefresh("ALL");
}

void Outliner_cls::OnRefresh(const wxString& tag) {
    if ((tag == "OUTLINER" || tag == "ALL") && mTree) mTree->Refresh(false);
}

void Outliner_cls::OnNotify(const wxString& message, const wxString& arg) {
    if (mTree) mTree->OnNotify(message, arg);
}

void Outliner_cls::OnViewButton(wxCommandEvent&) {
    wxMenu menu;
    menu.AppendCheckItem(CommandId::kPanelManageButtons,
                         MenuLabel(CommandId::kPanelManageButtons, "Panel Mange Buttons"));
    // The item must be appended before it can be ticked; without a bar it stays unticked.
    menu.Check(CommandId::kPanelManageButtons, GetBar() && GetBar()->expanded);
    mViewButton->ShowPopupMenu(GetBar() ? static_cast<wxWindow*>(GetBar()) : this, &menu);
}

void Outliner_cls::OnSelectButton(wxCommandEvent&) {
    wxMenu menu;
    menu.Append(CommandId::kObjectDeselect, MenuLabel(CommandId::kObjectDeselect, "Object Deselect"));
    mSelectButton->ShowPopupMenu(GetBar() ? static_cast<wxWindow*>(GetBar()) : this, &menu);
}

// Reached through the event table from the item that OnSelectButton puts in its menu.
void Outliner_cls::OnDeselect(wxCommandEvent&) {
    REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject(wxString(), false, true, false);
}

void Outliner_cls::OnSize(wxSizeEvent& event) {
    OnRefresh("ALL");
    // Without Skip the event would end here and the library's own size handling, which lays out
    // the sizer, would not run.
    event.Skip();
}
