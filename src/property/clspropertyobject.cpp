/*
 * Drives the page that shows one linked scene object, by joining the object's name row to sections
 * that an ObjectPage builds for it. BuildForObject makes the page and its sections, PullValues
 * fills the items with the values at the current time, and RefreshPage then decides which rows are
 * visible and redraws them. Commits travel the other way: a row, button or menu event goes to the
 * ObjectPage or one of its items, and usually ends in RefreshPage("ALL"). The handlers ask
 * CurrentPage for the page each time, because a change of link can leave mPage built for another
 * object. SetParamValueAtTime stands apart and writes a single channel as a key.
 */
#include "property/clspropertyobject.h"

#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsfiledialogex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyObject_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyObject_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyObject_cls::OnPickObject)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyObject_cls::OnObjectPicked)
    EVT_BUTTON(CommandId::kReloadData, PropertyObject_cls::OnReload)
    EVT_BUTTON(CommandId::kExport, PropertyObject_cls::OnPageCommand)
    EVT_BUTTON(CommandId::kExportFormat, PropertyObject_cls::OnPageCommand)
    EVT_BUTTON(CommandId::kEditClassify, PropertyObject_cls::OnPageCommand)
    EVT_BUTTON(CommandId::kAutoScale, PropertyObject_cls::OnPageCommand)
    EVT_BUTTON(CommandId::kVolumeBoxFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kExporterFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kMeshFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kTextFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kParticleDataFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kParticleExportFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kHeightFieldFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kStreamlineFile, PropertyObject_cls::OnSelectFile)
    EVT_BUTTON(CommandId::kTextFont, PropertyObject_cls::OnFont)
    EVT_BUTTON(CommandId::kCustomGridFont, PropertyObject_cls::OnFont)
    EVT_BUTTON(CommandId::kFogColour, PropertyObject_cls::OnPageColour)
    EVT_BUTTON(CommandId::kFogObjectColour, PropertyObject_cls::OnPageColour)
wxEND_EVENT_TABLE()
// clang-format on

PropertyObject_cls::PropertyObject_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_OBJECT, -1);
    SetClassName("PropertyObject_cls");
    StartLinkedPage(mSettings, "PropertyObject", this);
    mNameItem.SetKeyAndValue("Name=", "");

    BuildNamePanel();
    mPageSizer->Add(mNamePanel, 0, wxEXPAND);
    SetSizer(mPageSizer);

    // Pages may be built before the scene exists; they then show no object.
    const SceneObj_cls* active = gSceneObjCtrl ? gSceneObjCtrl->GetActiveObject() : nullptr;
    if (active) {
        // The link has to be set first, since BuildForObject finds its object through
        // GetLinkedObject.
        SetLink(ObjectLinkPath(active->GetName()));
        BuildForObject();
    } else {
        ClearPage();
        SetLink("None");
    }
}

// Defined here and not in the header, because the unique_ptr to ObjectPage needs the complete type
// to delete it and the header only declares the class.
PropertyObject_cls::~PropertyObject_cls() = default;

void PropertyObject_cls::BuildNamePanel() {
    mNamePanel = new MultiInputPanel_cls(this, "PropertyObject", 0);
    // The rename is recorded by the scene controller, not by the row.
    mNamePanel->pendingNoUndo = 1;
    mNameRow = mNamePanel->AddInputRow(&mNameItem, _("Name"));
    mNamePanel->BuildLayout();
    mNamePanel->Hide();
    mNamePanel->Show();
    mNamePanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, mNameRow, "Name");
}

// The result can be null even while mPage is set, so callers test it before each use.
ObjectPage* PropertyObject_cls::CurrentPage() const {
    return PageOfLinkedObject(mPage);
}

// The section panel is cleared before the page that built its sections is released. The name row
// is only hidden, and BuildForObject shows it again once there is an object.
void PropertyObject_cls::ClearPage() {
    ClearSectionPanel(this);
    mPage.reset();
    if (mNamePanel && mNameRow >= 0) mNamePanel->GetRow(mNameRow).Hide();
    Layout();
}

// Rebuilds from nothing: without a linked object the page stays as ClearPage left it. Otherwise
// the ObjectPage for the object fills a list of sections, which are added to a frozen panel so
// that the half-built state is not drawn.
void PropertyObject_cls::BuildForObject() {
    ClearPage();
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    mNamePanel->GetRow(mNameRow).Show();
    // Drops an explicit minimum size, so that one set for earlier content does not hold the page
    // open.
    SetMinSize(wxDefaultSize);
    if (!mSectionPanel) mSectionPanel = MakeSectionPanel(this, 1);
    mSectionPanel->Freeze();
    std::vector<ObjectPageSection> sections;
    mPage = ObjectPage::Create(*object);
    mPage->CreatePageSections(mSectionPanel, sections);
    for (const ObjectPageSection& s : sections) {
        // A page may leave a section without a panel; such an entry is skipped.
        if (!s.panel) continue;
        mSectionPanel->AddSection(s.panel, mClosedSections, s.name, false, true);
        // Only the rows listed as keyed report here. Their commits arrive in OnHook2, which hands
        // them to ApplyPanelValues.
        for (int row : s.keyedRows)
            s.panel->AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, row, s.name);
    }
    mSectionPanel->ApplySectionStates(false);
    mSectionPanel->Layout();
    UpdateRowVisibility();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    mSectionPanel->BuildLayout(sizer);
    mSectionPanel->SetSizer(sizer);
    mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
    mSectionPanel->Thaw();
    mNameItem.SetValue(object->GetName());
    mNamePanel->RefreshValues();
    Layout();
    // The height of the page may have changed, so the parent has to arrange its children again.
    if (GetParent()) GetParent()->Layout();
}

// The order matters: sections over deleted data are rebuilt before anything reads them, values are
// pulled before the visibility test that may depend on them, and the rows are redrawn last.
void PropertyObject_cls::RefreshPage(const wxString& request) {
    if (request != "PropertyObject" && request != "PROPERTY_OBJECT" && request != "ALL") return;
    if (SectionsHoldDeletedData()) BuildForObject();
    PullValues();
    UpdateRowVisibility();
    mNamePanel->RefreshValues();
    // Fetched only now, since the rebuild above replaces the page object.
    ObjectPage* page = CurrentPage();
    if (mSectionPanel && page) {
        mSectionPanel->RefreshValues();
        page->AfterPageRefresh(*mSectionPanel);
    }
}

// Changes the items only. The rows show the new values once RefreshPage calls RefreshValues on
// their panels.
void PropertyObject_cls::PullValues() {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    mNameItem.SetValue(object->GetName());
    if (ObjectPage* page = CurrentPage())
        page->PullPageValues(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
}

void PropertyObject_cls::UpdateRowVisibility() {
    ObjectPage* page = CurrentPage();
    if (!page || !mSectionPanel) return;
    // The layout is redone only when the page reports a change in its rows, which spares every
    // plain refresh the cost.
    if (page->UpdatePageRows(*mSectionPanel)) {
        mSectionPanel->Layout();
        Layout();
        if (GetParent()) GetParent()->Layout();
    }
}

void PropertyObject_cls::OnNameChanged(wxCommandEvent&) {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    // Held as a copy, so the old name is still there while the object is being renamed.
    const wxString oldName = object->GetName();
    REQUIRE_GLOBAL(gSceneObjCtrl).RenameObject(oldName, mNameItem.GetValue());
    // Pulls the name back from the object, so the row ends up showing what the object is really
    // called and not just what was typed.
    RefreshPage("ALL");
}

// The event is ignored: the page applies its values as a whole, whichever keyed row was committed.
void PropertyObject_cls::ApplyPanelValues(wxCommandEvent&) {
    ObjectPage* page = CurrentPage();
    if (!page) return;
    page->ApplyPageValues();
}

// Any flag other than 1 applies the colours without opening a block. The page is tested first, so
// no empty block is left in the history when there is none.
void PropertyObject_cls::ApplyWorldColours(int asBlock) {
    ObjectPage* page = CurrentPage();
    if (!page) return;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    if (asBlock == 1) history.OpenBlock("ClrChange");
    page->ApplyPageColours();
    if (asBlock == 1) history.CloseBlock("ClrChange");
}

// Works out who asks before the menu is built. The requester comes from the event's text or,
// failing that, from the name of the button, of which only two are accepted. It stays empty for
// any other button, and OnObjectPicked then takes the choice as a new link for the whole page.
void PropertyObject_cls::OnPickObject(wxCommandEvent& event) {
    wxString requester = event.GetString();
    if (requester.empty())
        if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject()))
            if (w->GetName() == "FocalBlurObj" || w->GetName() == "VolumeLink") requester = w->GetName();
    // A volume link lists only the objects that hold voxels.
    const wxString kind = requester == "VolumeLink" ? "VOLUME" : "ALL";
    // A link never offers the object it is made for.
    const ObjectPage* page = CurrentPage();
    const wxString self = page && requester == "VolumeLink" ? page->GetObject()->GetName() : wxString();
    mPicker.Build(this, requester, kind, self);
}

// The picker's purpose, set when the menu was built, selects one of two paths: empty re-links the
// page, while a name writes the picked path into the item that the page gives for that requester.
void PropertyObject_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString name = mPicker.GetPickedPath(event.GetId());
    if (name.empty()) return;
    const wxString requester = mPicker.purpose;
    if (requester.empty()) {
        // Re-linking rebuilds the sections, and the button that opened the
        // menu may be one of them: let its handler return first.
        Property_cls* host = GetHost();
        // The host and the name are captured by value, because the locals of this handler are gone
        // when the call runs.
        if (host) CallAfter([host, name] { host->SelectObject(name); });
        return;
    }
    ObjectPage* page = CurrentPage();
    ConfItem* target = page ? page->PickTargetItem(requester) : nullptr;
    if (!target) return;
    target->SetValueUndoable(name);
    RefreshPage("ALL");
}

void PropertyObject_cls::OnReload(wxCommandEvent&) {
    ObjectPage* page = CurrentPage();
    if (!page) return;
    page->ReloadOwnData();
    AppHooks::PostRequest("VIEW3D");
}

// The page returns true when its command calls for the rows to be read again; otherwise nothing is
// refreshed.
void PropertyObject_cls::OnPageCommand(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    if (page && page->RunPageCommand(event.GetId())) RefreshPage("ALL");
}

// The page describes the dialog for the button (title, wildcard, start path and target item), and
// the chosen path goes to the row that is bound to the target. The file dialog is shared, so a
// request is dropped while it is showing.
void PropertyObject_cls::OnSelectFile(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    ObjectPageFileChoice choice;
    if (!page || !mSectionPanel || !page->DescribeFileChoice(event.GetId(), choice) || !choice.target) return;
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    if (files.showing || !files.Create(this, 1)) return;
    files.dialog->SetMessage(choice.title);
    files.SetWildcard(choice.wildcard);
    if (!choice.startPath.empty()) {
        const wxString dir = wxPathOnly(choice.startPath);
        // "/data/a.obj" opens the dialog in "/data" with "a.obj" proposed. A bare "a.obj" has no
        // folder part, so no start path is set.
        if (!dir.empty()) files.SetStartPath(dir, wxFileNameFromPath(choice.startPath));
    }
    // An OK without a selected file chooses nothing; an empty path would
    // otherwise replace the one the row holds.
    if (files.RunModal() == wxID_OK && !files.GetPath().empty()) {
        const wxString path = files.GetPath();
        // The row bound to the target, in whichever section holds it.
        for (MultiInputPanel_cls* section : mSectionPanel->sections)
            for (size_t i = 0; i < section->GetRowCount(); ++i)
                if (section->GetRow(static_cast<int>(i)).item == choice.target) {
                    section->SetRowValue(static_cast<int>(i), path);
                    // Ends the scan of this section only; the outer loop still looks through the
                    // remaining ones.
                    i = section->GetRowCount();
                }
    }
    // Reached after a cancel too, so each dialog that was created is also finished.
    files.Finish();
}

void PropertyObject_cls::OnFont(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    ConfItem* item = page ? page->FontItem(event.GetId()) : nullptr;
    if (!item) return;
    wxFont start;
    start.SetNativeFontInfoUserDesc(item->GetValue());
    // A cancelled dialog returns a font that is not OK, and the item then keeps its text.
    const wxFont chosen = wxGetFontFromUser(this, start, wxString());
    if (chosen.IsOk()) item->SetValueUndoable(chosen.GetNativeFontInfoUserDesc());
}

void PropertyObject_cls::OnPageColour(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    ConfItem* item = page ? page->PageColourItem(event.GetId()) : nullptr;
    if (!item) return;
    const std::vector<float> picked = PickColour(item->GetColour());
    // An empty vector means that no colour was chosen, so the item and the undo history stay
    // untouched.
    if (picked.empty()) return;
    item->SetFloatVector(picked);
    ApplyWorldColours(1);
    RefreshPage("ALL");
}

void SetParamValueAtTime(SceneObj_cls& object, const wxString& attributeName, const wxString& groupName,
                         int channel, double t, double value) {
    // Groups are addressed as "attribute::group"; a missing group or a channel outside 0 to
    // DimCount() - 1 writes nothing.
    ParamGroup* group = object.FindParamGroup(attributeName + "::" + groupName, wxString());
    if (!group || channel < 0 || channel >= group->DimCount()) return;
    Param& dim = group->mDims[static_cast<size_t>(channel)];
    // Compared as floats, so that rounding alone makes no key: a stored 0.1f reads back as
    // 0.100000001 in double, yet equals a typed 0.1 after the cast.
    if (static_cast<float>(dim.ValueAt(t)) == static_cast<float>(value)) return;
    int type = -1;
    double ease = 1.0;
    REQUIRE_GLOBAL(gTimeCtrl).GetDefaultKey(type, ease);
    // The full address of the channel, built as object link, attribute, group and channel name
    // joined by "::".
    const wxString path =
        ObjectLinkPath(object.GetName()) + "::" + attributeName + "::" + groupName + "::" + dim.GetName();
    dim.SetValueAtTime(t, value, path, type, ease);
}
