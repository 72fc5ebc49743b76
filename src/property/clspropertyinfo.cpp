/*
 * Shows a text about the linked object and, below the header, the sections its ObjectPage offers
 * for inspection. BuildForObject makes the sections but leaves the text empty; RefreshPage writes
 * the text, and builds first when the page no longer fits the object. Code that builds the page
 * therefore has to refresh it afterwards to get the text back.
 */
#include "property/clspropertyinfo.h"

#include <vector>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyInfo_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyInfo_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyInfo_cls::OnPickObject)
    EVT_BUTTON(CommandId::kParticleInfoSearch, PropertyInfo_cls::OnSectionButton)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyInfo_cls::OnObjectPicked)
wxEND_EVENT_TABLE()
// clang-format on

PropertyInfo_cls::PropertyInfo_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_INFO, -1);
    SetName(PanelKindKey(PanelKind_PROPERTY_INFO));
    SetClassName("PropertyInfo_cls");
    StartLinkedPage(mSettings, "PropertyInfo", this);
    // Must exist before the first BuildForObject, because ClearPage uses mInfo without a null
    // test.
    mInfo = new wxStaticText(this, wxID_ANY, "Info", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    mPageSizer->Add(mInfo, 1, wxEXPAND | wxALL, 2);
    SetSizer(mPageSizer);
    SetLink(ActiveObjectLink());
    BuildForObject();
    // The build has just emptied the label; this call puts the object's text in.
    RefreshPage("ALL");
}

PropertyInfo_cls::~PropertyInfo_cls() {
    // Destroys the section panel while mPage and the PropertyBase_cls members still exist, which
    // the wxPanelEX destructor would come too late for.
    ClearSectionPanel(this);
}

ObjectPage* PropertyInfo_cls::CurrentPage() const {
    return PageOfLinkedObject(mPage);
}

void PropertyInfo_cls::ClearPage() {
    if (!mInfo->GetLabel().empty()) mInfo->SetLabel(wxString());
    ClearSectionPanel(this);
    mPage.reset();
}

void PropertyInfo_cls::BuildForObject() {
    ClearPage();
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    SetMinSize(wxDefaultSize);
    mSectionPanel = MakeSectionPanel(this, 1);
    mPage = ObjectPage::Create(*object);
    std::vector<ObjectPageSection> sections;
    mPage->CreateInfoSections(mSectionPanel, sections);
    for (const ObjectPageSection& s : sections)
        if (s.panel) mSectionPanel->AddSection(s.panel, mClosedSections, s.name, false, true);
    mSectionPanel->ApplySectionStates(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    mSectionPanel->BuildLayout(sizer);
    mSectionPanel->SetSizer(sizer);
    // Between the header row and the text.
    mPageSizer->Insert(1, mSectionPanel, 0, wxEXPAND);
    mSectionPanel->RefreshValues();
    Layout();
    if (GetParent()) GetParent()->Layout();
}

void PropertyInfo_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    // Without an object the text ends up blank. "Empty" is kept for a linked object for which even
    // a new build gave no matching page.
    if (!GetLinkedObject()) {
        ClearPage();
        return;
    }
    ObjectPage* page = CurrentPage();
    if (!page || SectionsHoldDeletedData()) {
        BuildForObject();
        // The build replaced mPage, so the pointer from before it must not be used again.
        page = CurrentPage();
    }
    const wxString text = page ? page->InfoText() : wxString("Empty");
    // An unchanged text is not set again, which spares a repaint at each refresh.
    if (text != mInfo->GetLabel()) {
        Freeze();
        mInfo->SetLabel(text);
        Thaw();
    }
    if (mSectionPanel) mSectionPanel->RefreshValues();
    const int lines = static_cast<int>(text.Freq('\n'));
    // Layout is redone only when the number of line breaks changes: from "a\nb" to "c\nd" it stays
    // 1 and just the label is replaced, while "a\nb\nc" gives 2 and lays out page and parent
    // again.
    if (lines != mLineCount) {
        mLineCount = lines;
        SetMinSize(wxDefaultSize);
        Layout();
        if (wxWindow* parent = GetParent()) {
            parent->Layout();
            parent->Refresh();
        }
    }
}

void PropertyInfo_cls::OnPickObject(wxCommandEvent&) {
    mPicker.Build(this, wxString(), "ALL", wxString());
}

void PropertyInfo_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString name = mPicker.GetPickedPath(event.GetId());
    if (name.empty()) return;
    Property_cls* host = GetHost();
    if (host) CallAfter([host, name] { host->SelectObject(name); });
}

void PropertyInfo_cls::OnSectionButton(wxCommandEvent& event) {
    // The kind's page runs the command by its id. With no matching page the click does nothing.
    if (ObjectPage* page = CurrentPage()) page->RunPageCommand(event.GetId());
}
