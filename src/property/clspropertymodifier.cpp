/*
 * Builds one collapsible section for each modifier or data processor of the linked object that has
 * a registered section kind; the mode chosen at construction decides which of the two lists is
 * shown. Each section edits its own copy of an entry: a change event applies the copy to the
 * object, and a refresh reads the object back into the copy. Sections refer to entries the object
 * owns, so their order is checked against the object before they are used, and the page is rebuilt
 * on a mismatch. Additions, deletions and on/off switches go through the object, with header
 * button actions deferred until their event has ended.
 */
#include "property/clspropertymodifier.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmodifiersection.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clspanelkind.h"
#include "param/clsattribute.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyModifier_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyModifier_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyModifier_cls::OnPickObject)
    EVT_BUTTON(CommandId::kAddEntry, PropertyModifier_cls::OnAddMenu)
    EVT_BUTTON(CommandId::kSectionClose, PropertyModifier_cls::OnDeleteEntry)
    EVT_BUTTON(CommandId::kSectionEye, PropertyModifier_cls::OnToggleValidity)
    EVT_BUTTON(CommandId::kEditConfItem, PropertyModifier_cls::OnEditConfItem)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyModifier_cls::OnObjectPicked)
wxEND_EVENT_TABLE()
// clang-format on

PropertyModifier_cls::PropertyModifier_cls(Property_cls* host, Mode mode)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host),
      mMode(mode) {
    const bool dataProc = mode == Mode_DataProc;
    SetPanelKind(dataProc ? PanelKind_PROPERTY_DATAPROC : PanelKind_PROPERTY_MODIFIER, -1);
    // RefreshPage compares incoming requests with this name, so changing it also changes which
    // requests the page answers.
    SetName(PanelKindKey(dataProc ? PanelKind_PROPERTY_DATAPROC : PanelKind_PROPERTY_MODIFIER));
    SetClassName("PropertyModifier_cls");
    StartLinkedPage(mSettings, "PropertyModifier", this);
    mAddButton = new wxButton(this, CommandId::kAddEntry, dataProc ? _("Add Processor") : _("Add Modifier"));
    mPageSizer->Add(mAddButton, 0, wxALL, 2);
    SetSizer(mPageSizer);

    // Pages may be built before the scene exists; they then show no object.
    const SceneObj_cls* active = gSceneObjCtrl ? gSceneObjCtrl->GetActiveObject() : nullptr;
    // The link is set before the build because BuildForObject finds its object through the link
    // and takes its empty branch without one.
    if (active) {
        SetLink(ObjectLinkPath(active->GetName()));
        BuildForObject();
    } else {
        SetLink("None");
        ClearPage();
        mAddButton->Disable();
        LayOutPage();
    }
}

// Runs while the page is still a whole window, before its members and the wxPanelEX base are
// destroyed.
PropertyModifier_cls::~PropertyModifier_cls() {
    ClearPage();
}

// Leaves the link, the add button and the layout alone; callers that empty the page for lack of an
// object disable the button and lay out themselves.
void PropertyModifier_cls::ClearPage() {
    ClearSectionPanel(this);
    // The panels went with the section panel; the copies follow.
    mSections.sections.clear();
}

// Keeps the object's list order but skips entries, so an index here is not an index into the
// object's list: with A unregistered and B, C registered, the list A, B, C gives B, C. Building
// and OrderDiffers both use this filter, which keeps them comparable. The pointers stay owned by
// the object.
std::vector<Attribute_cls*> PropertyModifier_cls::ShownEntries(const SceneObj_cls& object) const {
    std::vector<Attribute_cls*> out;
    const bool dataProc = mMode == Mode_DataProc;
    const int n = dataProc ? object.GetDataProcCount() : object.GetAttributeCount();
    for (int i = 0; i < n; ++i) {
        Attribute_cls* entry = dataProc ? object.GetDataProcAt(i) : object.GetAttributeAt(i);
        // Materials, parameter sets and curves before the modifiers, and kinds
        // without a section, get none.
        if (entry && ModifierSectionFactory::IsRegistered(entry->GetClassName())) out.push_back(entry);
    }
    return out;
}

void PropertyModifier_cls::BuildForObject() {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) {
        ClearPage();
        mAddButton->Disable();
        LayOutPage();
        return;
    }
    // Frozen only after the early return above, so each Freeze meets its Thaw and the half-built
    // page is not painted.
    Freeze();
    MNumPainBase_cls* previous = mSectionPanel;
    // Detach takes the old panel out of the sizer without destroying it, so Build can still carry
    // sections over from it.
    if (previous) mPageSizer->Detach(previous);
    const wxString path = ObjectLinkPath(object->GetName());
    // Sections carry over only within one object.
    const bool reuse = previous && previous->dragPrefix == path;
    // Assigned before Build runs, since the callback below creates its controls on mSectionPanel
    // and must reach the new panel, not the old one.
    mSectionPanel = MakeSectionPanel(this, 1);
    mSectionPanel->dragReorder = 1;
    mSectionPanel->eyeAndClose = 1;
    mClosedSections.clear();
    mSections.Build(
        mSectionPanel, previous, ShownEntries(*object), reuse, mClosedSections, this,
        [&](Attribute_cls& entry, std::unique_ptr<ModifierSection>& kind) -> MultiInputPanel_cls* {
            kind = ModifierSectionFactory::Create(entry.GetClassName(), entry);
            return kind ? kind->CreateControls(mSectionPanel, *object) : nullptr;
        });
    mAddButton->Enable();
    // The result is ignored here because the whole page is laid out at the end anyway.
    for (Section& s : mSections.sections)
        if (s.kind) s.kind->UpdateRowVisibility(*s.panel, *object);
    mSectionPanel->RefreshValues();
    mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
    Thaw();
    // Drops any explicit minimum size, so the layout follows the new sections rather than the
    // earlier ones.
    SetMinSize(wxDefaultSize);
    LayOutPage();
}

bool PropertyModifier_cls::OrderDiffers(const SceneObj_cls& object) const {
    return mSections.OrderDiffers(ShownEntries(object));
}

void PropertyModifier_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    SceneObj_cls* object = GetLinkedObject();
    if (!object) {
        // With the object gone, BuildForObject takes its clearing branch; an already empty page is
        // left as it is.
        if (mSectionPanel) BuildForObject();
        return;
    }
    // Moves, undo and redo reach the page here; a section whose entry is gone
    // must not be read, so the check compares identities first.
    if (!mSectionPanel || OrderDiffers(*object)) BuildForObject();
    bool changed = false;
    std::vector<bool> eyes;
    for (Section& s : mSections.sections) {
        // The copy is renewed first, so that the rows and values shown afterwards follow the
        // object's present state.
        s.kind->RefreshCopy();
        if (s.kind->UpdateRowVisibility(*s.panel, *object)) {
            s.panel->Layout();
            changed = true;
        }
        const Attribute_cls* entry = s.kind->GetEntry();
        // One flag per section, in section order, because SetEyeStates gets no names: three
        // sections with the middle one off give true, false, true.
        eyes.push_back(entry && entry->IsSwitchedOn());
    }
    // Laid out once after the loop, however many sections changed their rows.
    if (changed) LayOutPage();
    if (mSectionPanel) {
        mSectionPanel->SetEyeStates(eyes);
        mSectionPanel->RefreshValues();
    }
}

// Rebuilds without comparing the order first, but only for this mode's message and the linked
// object's name; changes to other objects are ignored.
void PropertyModifier_cls::OnEntryListChange(const wxString& message, const wxString& objectName) {
    if (message != (mMode == Mode_DataProc ? "DataProcChange" : "ModifierChange")) return;
    const SceneObj_cls* object = GetLinkedObject();
    if (object && object->GetName() == objectName) BuildForObject();
}

// The event's string names the section. An edit that arrives when the sections no longer match the
// object's list is dropped, since its entry may be gone. Rows are shown or hidden in place,
// without a rebuild, so the control that sent the event stays.
void PropertyModifier_cls::OnSectionChanged(wxCommandEvent& event) {
    SceneObj_cls* object = GetLinkedObject();
    Section* section = FindSection(event.GetString());
    if (!object || !section || OrderDiffers(*object)) return;
    section->kind->ApplyCopy(*object);
    // A changed choice can show or hide rows of the section at once.
    if (section->kind->UpdateRowVisibility(*section->panel, *object)) {
        section->panel->Layout();
        LayOutPage();
    }
}

// Serves both the menu and the check in AddEntry, so the two agree on what may be added; empty
// without a linked object.
std::vector<wxString> PropertyModifier_cls::AddMenuClasses() const {
    const SceneObj_cls* object = GetLinkedObject();
    if (!object) return {};
    return AddableEntryClasses(object->GetClassName(), mMode == Mode_DataProc);
}

void PropertyModifier_cls::OnAddMenu(wxCommandEvent&) {
    if (!GetLinkedObject()) return;
    wxMenu menu;
    for (const wxString& className : AddMenuClasses()) {
        // Each offered class needs registered flags, as its menu id and label are taken from them.
        const ModifierSectionFlags* flags = ModifierSectionFactory::FindFlags(className);
        menu.Append(flags->menuId, wxGetTranslation(flags->menuLabel));
    }
    // The chosen id is the kind's own; the registry says which kind it is.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // Closing the menu without a choice gives wxID_NONE and adds nothing.
    if (chosen != wxID_NONE) AddEntry(EntryClassOfMenuId(chosen));
}

// Does not rebuild the page itself; that happens in OnEntryListChange when a list message for this
// object arrives.
void PropertyModifier_cls::AddEntry(const wxString& className) {
    SceneObj_cls* object = GetLinkedObject();
    if (!object || className.empty()) return;
    // Only what the menu offers this object, on this page.
    bool offered = false;
    for (const wxString& c : AddMenuClasses())
        offered = offered || c == className;
    if (!offered) return;
    const wxString base = ModifierSectionFactory::FindFlags(className)->baseName;
    if (mMode == Mode_DataProc)
        object->AddDataProc(className, base);
    else
        object->AddModifier(className, base);
}

// The header buttons sit on the section panel that a list change replaces:
// the change runs once their event is over.
void PropertyModifier_cls::OnDeleteEntry(wxCommandEvent& event) {
    // The name is copied out because the event no longer exists when the deferred call runs.
    const wxString name = event.GetString();
    CallAfter([this, name] { DeleteEntry(name); });
}

void PropertyModifier_cls::DeleteEntry(const wxString& name) {
    SceneObj_cls* object = GetLinkedObject();
    // Looked up afresh, as the object or the section may have gone between the click and this
    // call.
    if (!object || !FindSection(name)) return;
    if (mMode == Mode_DataProc)
        object->DeleteDataProc(name);
    else
        object->DeleteModifier(name);
}

void PropertyModifier_cls::OnToggleValidity(wxCommandEvent& event) {
    const wxString name = event.GetString();
    const bool on = event.GetInt() == 1;
    CallAfter([this, name, on] { SetEntryEnabled(name, on); });
}

void PropertyModifier_cls::SetEntryEnabled(const wxString& name, bool on) {
    SceneObj_cls* object = GetLinkedObject();
    if (!object || !FindSection(name)) return;
    if (mMode == Mode_DataProc)
        object->SetDataProcEnabled(name, on);
    else
        object->SetModifierEnabled(name, on);
    // "ALL" passes the name filter in RefreshPage, so the eye buttons are set again from the
    // entries' actual state.
    RefreshPage("ALL");
}

// An empty event string means the page's own link is being picked, from objects of all kinds.
// Otherwise it names the section whose entry wants a target, and the kind comes from that
// section's flags; no menu opens if the section is gone or its kind takes no target.
void PropertyModifier_cls::OnPickObject(wxCommandEvent& event) {
    const SceneObj_cls* object = GetLinkedObject();
    // The page's own object is never offered: no entry may target itself.
    const wxString self = object ? object->GetName() : wxString();
    const wxString context = event.GetString();
    wxString kind = "ALL";
    if (!context.empty()) {
        const Section* section = FindSection(context);
        const ModifierSectionFlags* flags =
            section ? ModifierSectionFactory::FindFlags(section->className) : nullptr;
        if (!flags || !flags->pickKind) return;
        kind = flags->pickKind;
    }
    mPicker.Build(this, context, kind, self);
}

void PropertyModifier_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString path = mPicker.GetPickedPath(event.GetId());
    if (path.empty()) return;
    // The purpose is the context given to Build when the menu opened, and it tells a target pick
    // from a re-link.
    const wxString context = mPicker.purpose;
    if (!context.empty()) {
        // A target picked for an entry (or an object) that went while the
        // menu was open has nowhere to go.
        Section* section = FindSection(context);
        SceneObj_cls* object = GetLinkedObject();
        // The order of the tests matters: the entry is touched only after the section, the object
        // and the matching order are confirmed.
        if (section && object && !OrderDiffers(*object) && section->kind->ApplyPickedTarget(path))
            RefreshPage("ALL");
        // A pick made for an entry ends here even when it was not applied, so it can never re-link
        // the page.
        return;
    }
    // Re-linking rebuilds the page: let the menu's event end first.
    Property_cls* host = GetHost();
    if (host) CallAfter([host, path] { host->SelectObject(path); });
}

// Changes nothing on the page; the event's string is passed on to whichever hooks listen for the
// message.
void PropertyModifier_cls::OnEditConfItem(wxCommandEvent& event) {
    AppHooks::Broadcast("SelectConfItem", event.GetString());
}
