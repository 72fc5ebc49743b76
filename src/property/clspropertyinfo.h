#pragma once
// The information page of the property panel: a read-only text about the
// linked object's data and, for kinds that have one, a section to inspect
// one element (a particle by index or ID).
#include <memory>

#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class ObjectPage;
class wxStaticText;

class PropertyInfo_cls : public wxPanelEX, public PropertyBase_cls {
public:
    explicit PropertyInfo_cls(Property_cls* host);
    ~PropertyInfo_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void ClearPage();

    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    // A section button of the object's kind (the particle ID search).
    void OnSectionButton(wxCommandEvent& event);

    const wxStaticText* GetInfoLabel() const { return mInfo; }

    ConfListContainer_cls mSettings;

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    // The page built for the linked object, or null when there is none or
    // the object it was built for is no longer the linked one.
    ObjectPage* CurrentPage() const;
    std::unique_ptr<ObjectPage> mPage;
    wxStaticText* mInfo = nullptr;
    int mLineCount = 0;
    wxDECLARE_EVENT_TABLE();
};
