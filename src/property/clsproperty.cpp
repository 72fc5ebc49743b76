#include "property/clsproperty.h"

#include <vector>

#include <wx/menu.h>
#include <wx/sizer.h>

#include "widgetctrl/clsshortcuttable.h"
#include "core/clscommandids.h"
#include "core/clstokenizer.h"
#include "core/clsenumnametable.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "panel/clswheelpassing.h"
#include "platform/clsplatform.h"
#include "property/clspropertyformat.h"
#include "property/clspropertyinfo.h"
#include "property/clspropertymaterial.h"
#include "property/clspropertymodifier.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyscene.h"
#include "property/clspropertyrender.h"
#include "widgetctrl/clsiconselector.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"

// clang-format off
wxBEGIN_EVENT_TABLE(Property_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kViewMenu, Property_cls::OnViewButton)
    EVT_LEFT_DOWN(Property_cls::OnLeftDownFocus)
wxEND_EVENT_TABLE()
// clang-format on

Property_cls::Property_cls(wxWindow* parent)
    : wxPanelEX(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL) {
    Build();
}

Property_cls::Property_cls(SplittableWindow_cls* leaf) : Property_cls(static_cast<wxWindow*>(leaf)) {}

Property_cls::~Property_cls() = default;

void Property_cls::Build() {
    SetPanelKind(PanelKind_PROPERTY, -1);
    // The pages scroll up and down inside the panel and are laid out at its
    // width, or sideways when a row cannot be narrowed to it; the bars take
    // their own room, so no row ends under one.
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_ALWAYS);
    SetScrollRate(10, 10);
    Platform::UseBarsBesideClientArea(*this);
    SetWidthFollowsClient(true);
    PassUnusedWheelOn(*this);
    Freeze();
    Platform::SetDrawnBackground(*this, wxColour(128, 96, 96));
    mSettings.SetListName("PropertyPanel");
    mSettings.AddItem(&mSelectorItem, "Selector=", "0", "");

    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_PROPERTY);
    SetBar(bar);
    bar->Freeze();
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    mViewButton = new TextButton_cls(bar, CommandId::kViewMenu, GetPanelMenuTitle("View"));
    barRow->Add(new VCenter_cls(mViewButton), 0, wxEXPAND);
    barRow->AddStretchSpacer();
    PanelBar_cls::AddSplitButtons(bar, barRow);
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    bar->SetSizer(barRow);

    const wxString artIds[kPageCount] = {"wxART_RENDER",    "wxART_FILTER",   "wxART_OBJECT_SQUARE",
                                         "wxART_TEXTURE",   "wxART_MODIFIER", "wxART_EXECUTE",
                                         "wxART_TEXT_ICON", "wxART_INFO"};
    const wxString captions[kPageCount] = {_("render"),   _("scene filter"), _("object"), _("material"),
                                           _("modifier"), _("data process"), _("format"), _("information")};
    wxArrayString ids;
    for (const wxString& id : artIds)
        ids.Add(id);
    mSelector = new IconSelector_cls(this, wxID_ANY, 0, ids, wxDefaultPosition, wxSize(-1, 40));
    mSelector->mIconWidth = 36;
    mSelector->mIconHeight = 36;
    Platform::SetDrawnBackground(*mSelector, wxColour(188, 218, 254));
    for (const wxString& c : captions)
        mSelector->mCaptions.Add(c);

    // Pages are made when first shown or asked for: a layout of many
    // property panels then holds only the controls someone looked at.
    mColumn = new wxBoxSizer(wxVERTICAL);
    mColumn->Add(bar, 0, wxEXPAND);
    mColumn->Add(mSelector, 0, wxEXPAND);
    SetSizer(mColumn);

    Bind(wxEVT_COMBOBOX, &Property_cls::OnSelectorPicked, this, mSelector->GetId());
    ShowSelectedPage();
    bar->Thaw();
    Thaw();
}

PropertyBase_cls* Property_cls::EnsurePage(int slot) {
    if (slot < 0 || slot >= kPageCount) return nullptr;
    PropertyBase_cls*& page = mPages[static_cast<size_t>(slot)];
    if (page) return page;
    switch (slot) {
    case Slot_Render:
        page = mRenderPage = new PropertyRender_cls(this);
        break;
    case Slot_Scene:
        page = new PropertyScene_cls(this);
        break;
    case Slot_Object:
        page = mObjectPage = new PropertyObject_cls(this);
        break;
    case Slot_Material:
        page = new PropertyMaterial_cls(this);
        break;
    case Slot_Modifier:
        page = new PropertyModifier_cls(this, PropertyModifier_cls::Mode_Modifier);
        break;
    case Slot_DataProc:
        page = new PropertyModifier_cls(this, PropertyModifier_cls::Mode_DataProc);
        break;
    case Slot_Format:
        page = new PropertyFormat_cls(this);
        break;
    default:
        page = new PropertyInfo_cls(this);
        break;
    }
    page->PageWindow()->Hide();
    if (auto* panel = dynamic_cast<wxPanelEX*>(page->PageWindow())) panel->SetWidthFollowsClient(true);
    PassUnusedWheelOn(*page->PageWindow());
    // Keep the sizer in slot order after the bar and the selector.
    size_t at = 2;
    for (int i = 0; i < slot; ++i)
        if (mPages[static_cast<size_t>(i)]) ++at;
    mColumn->Insert(at, page->PageWindow(), 0, wxEXPAND);
    // A new page links to the active object; one picked since then wins.
    if (slot >= Slot_Object && !mSelectedLink.empty()) page->OnNotify("SelectObject", mSelectedLink, 1);
    return page;
}

PropertyBase_cls* Property_cls::GetPage(int slot) {
    return EnsurePage(slot);
}

PropertyObject_cls* Property_cls::GetObjectPage() {
    EnsurePage(Slot_Object);
    return mObjectPage;
}

PropertyRender_cls* Property_cls::GetRenderPage() {
    EnsurePage(Slot_Render);
    return mRenderPage;
}

int Property_cls::GetShownSlot() const {
    for (int i = 0; i < kPageCount; ++i)
        if (mPages[static_cast<size_t>(i)] && mPages[static_cast<size_t>(i)]->PageWindow()->IsShown())
            return i;
    return -1;
}

void Property_cls::OnSelectorPicked(wxCommandEvent&) {
    ShowSelectedPage();
}

void Property_cls::ShowSelectedPage() {
    for (PropertyBase_cls* page : mPages)
        if (page && page->PageWindow()->IsShown()) page->PageWindow()->Hide();
    if (PropertyBase_cls* page = EnsurePage(mSelector->mSelected)) page->PageWindow()->Show();
    Layout();
    FitInside();
    Refresh();
}

void Property_cls::ScrollWindow(int dx, int dy, const wxRect* rect) {
    // The toolkit moves every child of a window it scrolls, shown or not, and
    // prints a critical warning for each hidden one on every step of the
    // wheel; the pages not shown are hidden children. They are shown for the
    // move inside a freeze, so nothing of them is drawn, and hidden again.
    std::vector<wxWindow*> hidden;
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel() && !child->IsShown()) hidden.push_back(child);
    if (hidden.empty()) {
        wxPanelEX::ScrollWindow(dx, dy, rect);
        return;
    }
    Freeze();
    for (wxWindow* child : hidden)
        child->Show();
    wxPanelEX::ScrollWindow(dx, dy, rect);
    for (wxWindow* child : hidden)
        child->Hide();
    Thaw();
}

void Property_cls::OnRefreshWord(const wxString& word) {
    for (PropertyBase_cls* page : mPages)
        if (page) page->RefreshPage(word);
}

void Property_cls::OnNotifyPages(const wxString& message, const wxString& arg, int force) {
    if (message == "DeleteObject" || message == "RenameObject" || message == "SelectObject") {
        TrackSelectedLink(message, arg);
        // Object, material, modifier, data-process, format and information pages.
        for (int slot = Slot_Object; slot <= Slot_Info; ++slot)
            if (PropertyBase_cls* page = mPages[static_cast<size_t>(slot)])
                page->OnNotify(message, arg, force);
        Freeze();
        Layout();
        Refresh();
        Thaw();
    }
    if (message == "FilterChange" || message == "DeleteFilter")
        if (PropertyBase_cls* page = mPages[Slot_Scene]) page->BuildForObject();
    if (message == "ModifierChange" || message == "DataProcChange")
        for (PropertyBase_cls* page : mPages)
            if (page) page->OnEntryListChange(message, arg);
    if (message == "ModifierChange" || message == "DataProcChange" || message == "FilterChange" ||
        message == "DeleteFilter") {
        Layout();
        Refresh();
    }
}

void Property_cls::TrackSelectedLink(const wxString& message, const wxString& arg) {
    if (message == "SelectObject") {
        mSelectedLink = arg;
        return;
    }
    // The same reading of the link as the pages make of theirs.
    wxString link = mSelectedLink;
    if (TakeFirstToken(link, "::") != "SceneObjCtrl") return;
    TakeFirstToken(link, "::");
    if (message == "DeleteObject") {
        if (link == arg) mSelectedLink = "None";
        return;
    }
    const int cut = arg.Find("::");
    if (cut == wxNOT_FOUND) return;
    const wxString newName = arg.Mid(static_cast<size_t>(cut) + 2);
    if (link == arg.Left(static_cast<size_t>(cut)) && !newName.empty())
        mSelectedLink = ObjectLinkPath(newName);
}

void Property_cls::SelectObject(const wxString& name) {
    OnNotifyPages("SelectObject", "SceneObjCtrl::Obj::" + name, 1);
}

void Property_cls::OnViewButton(wxCommandEvent&) {
    wxMenu menu;
    const wxString label = gShortcutFrame
                               ? gShortcutFrame->GetMenuLabelForMenuId(CommandId::kPanelManageButtons)
                               : wxString("Panel Bar");
    menu.AppendCheckItem(CommandId::kPanelManageButtons, label);
    menu.Check(CommandId::kPanelManageButtons, GetBar() && GetBar()->expanded);
    if (mViewButton) mViewButton->ShowPopupMenu(this, &menu);
}

void Property_cls::OnBeforeWriteSettings() {
    mSelectorItem.SetInt(mSelector->mSelected);
}

void Property_cls::OnSettingsRead() {
    long long index = mSelectorItem.GetInt();
    // A layout from elsewhere may name a page that does not exist: show the
    // render page rather than none.
    if (index < 0 || index >= kPageCount) index = 0;
    mSelector->mSelected = static_cast<int>(index);
    mSelector->Refresh();
    ShowSelectedPage();
}
