#pragma once
// The scene filter page of the property panel: one collapsible section per
// filter of the program-wide list, which the user adds from a menu,
// reorders by dragging, switches, edits and deletes, every change an
// undoable command. The page is tied to no scene object.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "panel/clshookitem.h"
#include "panel/clswxpanelex.h"
#include "property/clsentrysections.h"
#include "property/clspropertybase.h"

class Attribute_cls;
class FilterSection;
class MultiInputPanel_cls;
class wxButton;

class PropertyScene_cls : public wxPanelEX, public PropertyBase_cls, public HookItem_cls {
public:
    explicit PropertyScene_cls(Property_cls* host);
    ~PropertyScene_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }

    // HookItem slot 0: a row of a section was committed; the event's text is
    // the filter's name.
    void OnHook1(wxCommandEvent& event) override { OnSectionChanged(event); }
    void OnSectionChanged(wxCommandEvent& event);

    void OnAddMenu(wxCommandEvent& event);
    void OnDeleteEntry(wxCommandEvent& event);
    void OnToggleValidity(wxCommandEvent& event);
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    void OnClearLegendTarget(wxCommandEvent& event);
    void OnChooseLegendFont(wxCommandEvent& event);
    void OnChooseOverlayImage(wxCommandEvent& event);
    void OnChooseOcclusionColour(wxCommandEvent& event);

    wxButton* GetAddButton() const { return mAddButton; }
    MultiInputPanel_cls* FindSectionPanel(const wxString& filterName) const {
        return mSections.FindPanel(filterName);
    }
    std::vector<wxString> SectionNames() const { return mSections.Names(); }

    ConfListContainer_cls mSettings;

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    using Section = EntrySection<FilterSection>;
    // The filters that have a section, in list order.
    std::vector<Attribute_cls*> ShownFilters() const;
    bool OrderDiffers() const;
    // The filter of that name while the page is in step with the list.
    Attribute_cls* FindFilter(const wxString& name) const;
    void LayOutPage() { LayOutSectionPage(this); }

    wxButton* mAddButton = nullptr;
    EntrySectionList<FilterSection> mSections;
    wxDECLARE_EVENT_TABLE();
};
