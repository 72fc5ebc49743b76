#pragma once
// The modifier page and the data-processor page of the property panel (one
// class, two modes): one collapsible section per entry of the linked object's
// list, which the user adds from a menu, reorders by dragging, switches,
// edits and deletes, every change an undoable scene command.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clshookitem.h"
#include "panel/clswxpanelex.h"
#include "property/clsentrysections.h"
#include "property/clspropertybase.h"

class Attribute_cls;
class ModifierSection;
class MultiInputPanel_cls;
class SceneObj_cls;
class wxButton;

class PropertyModifier_cls : public wxPanelEX, public PropertyBase_cls, public HookItem_cls {
public:
    enum Mode : int { Mode_Modifier = 0, Mode_DataProc = 1 };

    PropertyModifier_cls(Property_cls* host, Mode mode);
    ~PropertyModifier_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void OnEntryListChange(const wxString& message, const wxString& objectName) override;

    // HookItem slot 0: a row of a section was committed; the event's text is
    // the section's name.
    void OnHook1(wxCommandEvent& event) override { OnSectionChanged(event); }
    void OnSectionChanged(wxCommandEvent& event);
    void ClearPage();

    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    void OnAddMenu(wxCommandEvent& event);
    void OnDeleteEntry(wxCommandEvent& event);
    void OnToggleValidity(wxCommandEvent& event);
    void OnEditConfItem(wxCommandEvent& event);

    Mode GetMode() const { return mMode; }
    wxButton* GetAddButton() const { return mAddButton; }
    // The input rows of the section of that entry, or null.
    MultiInputPanel_cls* FindSectionPanel(const wxString& entryName) const {
        return mSections.FindPanel(entryName);
    }
    // The entry names of the sections, in page order.
    std::vector<wxString> SectionNames() const { return mSections.Names(); }
    // The entry classes of the add menu for the linked object, in menu order.
    std::vector<wxString> AddMenuClasses() const;

    ConfListContainer_cls mSettings;

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    using Section = EntrySection<ModifierSection>;
    // The entries of the page's list that have a section, in list order.
    std::vector<Attribute_cls*> ShownEntries(const SceneObj_cls& object) const;
    bool OrderDiffers(const SceneObj_cls& object) const;
    Section* FindSection(const wxString& entryName) { return mSections.Find(entryName); }
    void AddEntry(const wxString& className);
    void DeleteEntry(const wxString& name);
    void SetEntryEnabled(const wxString& name, bool on);
    void LayOutPage() { LayOutSectionPage(this); }

    Mode mMode;
    wxButton* mAddButton = nullptr;
    EntrySectionList<ModifierSection> mSections;
    wxDECLARE_EVENT_TABLE();
};
