/*
 * Shows how the linked object's data is read, in sections supplied by an ObjectPage made for that
 * object. BuildForObject drops the old sections and makes new ones, while RefreshPage just refills
 * them as long as object, page and section layout still fit. When the layout no longer fits,
 * RebuildIfLayoutChanged announces the object as selected, which leads back to BuildForObject
 * through the notifications.
 */
#include "property/clspropertyformat.h"

#include <vector>

#include <wx/sizer.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyFormat_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyFormat_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyFormat_cls::OnPickObject)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyFormat_cls::OnObjectPicked)
wxEND_EVENT_TABLE()
// clang-format on

PropertyFormat_cls::PropertyFormat_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_FORMAT, -1);
    SetName(PanelKindKey(PanelKind_PROPERTY_FORMAT));
    SetClassName("PropertyFormat_cls");
    StartLinkedPage(mSettings, "PropertyFormat", this);
    SetSizer(mPageSizer);
    // SetLink needs the header label made by StartLinkedPage, and BuildForObject reads the link
    // set here.
    SetLink(ActiveObjectLink());
    BuildForObject();
}

PropertyFormat_cls::~PropertyFormat_cls() {
    // Left to the wxPanelEX destructor, the section panel would go after mPage and the
    // PropertyBase_cls members, mClosedSections among them, are already destroyed.
    ClearSectionPanel(this);
}

ObjectPage* PropertyFormat_cls::CurrentPage() const {
    return PageOfLinkedObject(mPage);
}

void PropertyFormat_cls::ClearPage() {
    ClearSectionPanel(this);
    mPage.reset();
}

void PropertyFormat_cls::BuildForObject() {
    Freeze();
    ClearPage();
    SceneObj_cls* object = GetLinkedObject();
    if (object) {
        SetMinSize(wxDefaultSize);
        mSectionPanel = MakeSectionPanel(this, 1);
        mPage = ObjectPage::Create(*object);
        std::vector<ObjectPageSection> sections;
        mPage->CreateFormatSections(mSectionPanel, sections);
        for (const ObjectPageSection& s : sections)
            if (s.panel) mSectionPanel->AddSection(s.panel, mClosedSections, s.name, false, true);
        mSectionPanel->ApplySectionStates(false);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        mSectionPanel->BuildLayout(sizer);
        mSectionPanel->SetSizer(sizer);
        mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
        // The same two calls serve RefreshPage: fill the rows first, then show what was filled.
        mPage->FillFormatRows(*mSectionPanel);
        mSectionPanel->RefreshValues();
    }
    Thaw();
    Layout();
    if (wxWindow* parent = GetParent()) {
        parent->Layout();
        // FitInside adapts the parent's scrollable area to the new height of the page.
        parent->FitInside();
    }
}

void PropertyFormat_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    ObjectPage* page = CurrentPage();
    if (!page || SectionsHoldDeletedData()) {
        BuildForObject();
        return;
    }
    // Inserts, deletes, a new data type, undo and redo reach the page here.
    if (!page->FormatSectionsMatch()) {
        RebuildIfLayoutChanged();
        return;
    }
    if (!mSectionPanel) return;
    page->FillFormatRows(*mSectionPanel);
    mSectionPanel->RefreshValues();
}

void PropertyFormat_cls::RebuildIfLayoutChanged() {
    // The edited object is announced as selected: this page, and every page
    // not pinned to another object, is built again for it, so the pages show
    // the object whose description just changed.
    AppHooks::Broadcast("SelectObject", mLinkedObject.GetValue());
    // Nobody hears the announcement without a main window.
    ObjectPage* page = CurrentPage();
    // Looked up after the broadcast, since a rebuild during it replaces mPage and an earlier
    // pointer would dangle.
    if (!page || !page->FormatSectionsMatch()) BuildForObject();
}

void PropertyFormat_cls::OnPickObject(wxCommandEvent&) {
    mPicker.Build(this, wxString(), "ALL", wxString());
}

void PropertyFormat_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString name = mPicker.GetPickedPath(event.GetId());
    if (name.empty()) return;
    Property_cls* host = GetHost();
    // Selecting an object rebuilds this page, so it waits until the menu event has been handled.
    if (host) CallAfter([host, name] { host->SelectObject(name); });
}
