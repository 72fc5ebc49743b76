/*
 * Keeps a stack of section panels in step with the global filter list and turns button events into
 * undoable edits of those filters. Building pairs each displayable filter with a section object
 * and its controls. Refreshing rebuilds first if the list has moved on, then pulls filter values
 * into the rows, while a committed row travels the other way. The event handlers identify their
 * filter by name and look it up again through FindFilter, which gives null once page and list
 * disagree, so a stale event ends without an edit.
 */
#include "property/clspropertyscene.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsssao.h"
#include "panel/clsfiltersection.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsssaobuffer.h"
#include "panel/clspanelkind.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "widgetctrl/clsfiledialogex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyScene_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kAddFilter, PropertyScene_cls::OnAddMenu)
    EVT_BUTTON(CommandId::kSectionClose, PropertyScene_cls::OnDeleteEntry)
    EVT_BUTTON(CommandId::kSectionEye, PropertyScene_cls::OnToggleValidity)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyScene_cls::OnPickObject)
    EVT_BUTTON(CommandId::kLegendClearTarget, PropertyScene_cls::OnClearLegendTarget)
    EVT_BUTTON(CommandId::kLegendFont, PropertyScene_cls::OnChooseLegendFont)
    EVT_BUTTON(CommandId::kOverlayFile, PropertyScene_cls::OnChooseOverlayImage)
    EVT_BUTTON(CommandId::kSSAOColour, PropertyScene_cls::OnChooseOcclusionColour)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyScene_cls::OnObjectPicked)
wxEND_EVENT_TABLE()
// clang-format on

PropertyScene_cls::PropertyScene_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_SCENE, -1);
    // RefreshPage compares its request with this name, so it has to stay the panel kind's key for
    // a refresh aimed at this page alone to be recognised.
    SetName(PanelKindKey(PanelKind_PROPERTY_SCENE));
    SetClassName("PropertyScene_cls");
    mSettings.SetListName("PropertyScene");
    mPageSizer = new wxBoxSizer(wxVERTICAL);
    mAddButton = new wxButton(this, CommandId::kAddFilter, _("Add Filter"));
    mPageSizer->Add(mAddButton, 0, wxALL, 2);
    SetSizer(mPageSizer);
    // A project read before the panel was made already has its filters.
    BuildForObject();
}

PropertyScene_cls::~PropertyScene_cls() {
    ClearSectionPanel(this);
    mSections.sections.clear();
}

// Filters whose class has no registered section are left out, so a position in the result is not a
// position in the filter list. With three filters of which the second is unregistered, the third
// one comes back at index 1.
std::vector<Attribute_cls*> PropertyScene_cls::ShownFilters() const {
    std::vector<Attribute_cls*> out;
    // Asked while the page is built, possibly before the filters exist.
    if (!gFilterCtrl) return out;
    for (int i = 0; i < REQUIRE_GLOBAL(gFilterCtrl).GetCount(); ++i) {
        Attribute_cls* filter = REQUIRE_GLOBAL(gFilterCtrl).GetFilter(i);
        if (filter && FilterSectionFactory::IsRegistered(filter->GetClassName())) out.push_back(filter);
    }
    return out;
}

// Replaces the section panel with a new one and hands the old one to the section list, which can
// take over what still matches. Runs from the constructor, when there is no previous panel, and
// later whenever RefreshPage finds the order changed. Freeze and Thaw bracket the swap so that the
// half-built page is not painted.
void PropertyScene_cls::BuildForObject() {
    Freeze();
    MNumPainBase_cls* previous = mSectionPanel;
    // Detaching only takes the panel out of the sizer and does not destroy the window, so Build
    // below can still work with it.
    if (previous) mPageSizer->Detach(previous);
    mSectionPanel = MakeSectionPanel(this, 0);
    mSectionPanel->dragPrefix = "FilterCtrl::";
    mSectionPanel->dragReorder = 1;
    mSectionPanel->eyeAndClose = 1;
    mClosedSections.clear();
    // The same filter under the same name keeps its controls and hooks.
    mSections.Build(mSectionPanel, previous, ShownFilters(), true, mClosedSections, this,
                    [&](Attribute_cls& filter, std::unique_ptr<FilterSection>& kind) -> MultiInputPanel_cls* {
                        kind = FilterSectionFactory::Create(filter.GetClassName(), filter);
                        // A factory that yields no section object gives a null panel here instead
                        // of a dereference.
                        return kind ? kind->CreatePanel(mSectionPanel) : nullptr;
                    });
    mSectionPanel->RefreshValues();
    mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
    Thaw();
    // The default size drops any explicit minimum, so the layout that follows is not held to the
    // extent of the earlier set of sections.
    SetMinSize(wxDefaultSize);
    LayOutPage();
}

bool PropertyScene_cls::OrderDiffers() const {
    return mSections.OrderDiffers(ShownFilters());
}

// Reacts to this page's own name or to "ALL" and ignores other requests. The order check must stay
// ahead of the loop, because the loop reads through the filters held by the sections.
void PropertyScene_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    // Moves, undo and redo reach the page here; a copy whose filter is gone
    // must not be read, so the check compares identities first.
    if (OrderDiffers()) BuildForObject();
    // One flag per section, in section order, which is how the panel receives them; a section
    // without a filter counts as switched off.
    std::vector<bool> eyes;
    for (Section& s : mSections.sections) {
        s.kind->SyncFromFilter();
        const Attribute_cls* filter = s.kind->GetFilter();
        eyes.push_back(filter && filter->IsSwitchedOn());
    }
    if (mSectionPanel) {
        mSectionPanel->SetEyeStates(eyes);
        mSectionPanel->RefreshValues();
    }
}

// Gives null for an empty name and also while the sections no longer match the list, even if a
// filter of that name exists. Callers must therefore treat null as a normal outcome and leave
// everything unchanged.
Attribute_cls* PropertyScene_cls::FindFilter(const wxString& name) const {
    if (name.empty() || OrderDiffers()) return nullptr;
    return REQUIRE_GLOBAL(gFilterCtrl).FindByName(name);
}

// Writes the rows of the named section back to its filter. While the order differs the edit is
// dropped, since the section may refer to a filter that has left the list.
void PropertyScene_cls::OnSectionChanged(wxCommandEvent& event) {
    if (OrderDiffers()) return;
    for (Section& s : mSections.sections)
        if (s.name == event.GetString()) s.kind->ApplyToFilter();
}

void PropertyScene_cls::OnAddMenu(wxCommandEvent&) {
    wxMenu menu;
    for (const wxString& className : AddableFilterClasses()) {
        const FilterSectionFlags* flags = FilterSectionFactory::FindFlags(className);
        menu.Append(flags->menuId, wxGetTranslation(flags->menuLabel));
    }
    // The chosen id is the kind's own; the registry says which kind it is.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // Closing the menu without a choice returns wxID_NONE, which becomes an empty class name and
    // ends the handler before any command is issued.
    const wxString className = chosen == wxID_NONE ? wxString() : FilterClassOfMenuId(chosen);
    if (className.empty()) return;
    REQUIRE_GLOBAL(gFilterCtrl).CommandNew(className, FilterSectionFactory::FindFlags(className)->baseName);
}

// The header buttons sit on the section panel that a list change replaces:
// the change runs once their event is over.
void PropertyScene_cls::OnDeleteEntry(wxCommandEvent& event) {
    // The name is copied into the lambda by value because the event no longer exists when the
    // deferred call runs.
    const wxString name = event.GetString();
    CallAfter([this, name] {
        // Looked up only now, since the list can change between the click and this call; a filter
        // already gone makes the deletion a no-op.
        if (FindFilter(name)) REQUIRE_GLOBAL(gFilterCtrl).CommandDelete(name);
    });
}

void PropertyScene_cls::OnToggleValidity(wxCommandEvent& event) {
    const wxString name = event.GetString();
    // The button sends the wanted state, with 1 for on and anything else for off, so the handler
    // sets a state and does not flip the current one.
    const bool on = event.GetInt() == 1;
    CallAfter([this, name, on] {
        if (!FindFilter(name)) return;
        REQUIRE_GLOBAL(gFilterCtrl).CommandSetValidity(name, on);
        RefreshPage("ALL");
    });
}

void PropertyScene_cls::OnPickObject(wxCommandEvent& event) {
    if (!FindFilter(event.GetString())) return;
    mPicker.Build(this, event.GetString(), "Particle_cls||VolumeBox_cls||HeightField_cls||Streamline_cls",
                  wxString());
}

void PropertyScene_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString path = mPicker.GetPickedPath(event.GetId());
    // The picker's purpose holds the name of the filter the choice is for. It is resolved again
    // here because the list may have changed while the menu was open.
    Attribute_cls* filter = path.empty() ? nullptr : FindFilter(mPicker.purpose);
    ConfItem* target = filter ? filter->FindItem("Target=") : nullptr;
    if (!target) return;
    target->SetValueUndoable(path);
    RefreshPage("ALL");
}

void PropertyScene_cls::OnClearLegendTarget(wxCommandEvent& event) {
    Attribute_cls* filter = FindFilter(event.GetString());
    ConfItem* target = filter ? filter->FindItem("Target=") : nullptr;
    if (!target) return;
    // An unset target is stored as the word "None", not as empty text.
    target->SetValueUndoable("None");
    RefreshPage("ALL");
}

void PropertyScene_cls::OnChooseLegendFont(wxCommandEvent& event) {
    Attribute_cls* filter = FindFilter(event.GetString());
    ConfItem* desc = filter ? filter->FindItem("TextFontDesc=") : nullptr;
    if (!desc) return;
    wxFont start;
    start.SetNativeFontInfoUserDesc(desc->GetValue());
    const wxFont chosen = wxGetFontFromUser(this, start, wxString());
    // Cancelling the font dialog returns an invalid font, which leaves the stored description
    // untouched.
    if (!chosen.IsOk()) return;
    desc->SetValueUndoable(chosen.GetNativeFontInfoUserDesc());
    RefreshPage("ALL");
}

// Lets the user choose the image through the program-wide file dialog, starting at the current
// file if there is one. A dialog that is already showing, or cannot be created, ends the handler
// before anything is changed.
void PropertyScene_cls::OnChooseOverlayImage(wxCommandEvent& event) {
    Attribute_cls* filter = FindFilter(event.GetString());
    ConfItem* path = filter ? filter->FindItem("strPath=") : nullptr;
    if (!path) return;
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    if (files.showing || !files.Create(this, 1)) return;
    files.dialog->SetMessage(_("Select Image File (Sequence)"));
    files.SetWildcard("IMAGE");
    const wxString current = path->GetValue();
    if (!current.empty() && current.CmpNoCase("None") != 0) {
        const wxString dir = wxPathOnly(current);
        // A path such as "img/a.png" opens the dialog in "img" with "a.png" proposed; a bare
        // "a.png" has no directory part and leaves the start path alone.
        if (!dir.empty()) files.SetStartPath(dir, wxFileNameFromPath(current));
    }
    // An OK without a chosen file keeps the image the filter shows.
    if (files.RunModal() == wxID_OK && !files.GetPath().empty()) path->SetValueUndoable(files.GetPath());
    // Reached after a cancel as well as an OK, so the shared dialog is released either way.
    files.Finish();
    RefreshPage("ALL");
}

void PropertyScene_cls::OnChooseOcclusionColour(wxCommandEvent& event) {
    // The cast gives null both for a missing filter and for one of another class, so one test
    // below covers both.
    auto* filter = dynamic_cast<SSAO_cls*>(FindFilter(event.GetString()));
    const ParamGroup* group = filter ? filter->FindParamGroup(SSAO_cls::kBaseColorGroup) : nullptr;
    if (!group || group->DimCount() < 3) return;
    // The colour channels are parameters that can vary over time, so the dialog starts from their
    // values at the current time.
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    auto channel = [&](int i) {
        const double v = group->mDims[static_cast<size_t>(i)].ValueAt(t);
        // Clamping comes before the conversion because a value outside 0 to 1 would not fit a
        // byte; adding 0.5 rounds to nearest. So 0.5 gives 128, and 1.2 is clamped to 1 and gives
        // 255.
        return static_cast<unsigned char>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
    };
    const std::vector<float> picked = PickColour(wxColour(channel(0), channel(1), channel(2)));
    // Fewer than three components means there is no usable colour, and the filter keeps the one it
    // has.
    if (picked.size() < 3) return;
    SSAOBuffer_cls::ApplyBaseColor(*filter, picked[0], picked[1], picked[2]);
    RefreshPage("ALL");
}
