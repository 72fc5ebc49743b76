#pragma once
// The format page of the property panel: how the linked object's data is
// read, in the sections its kind gives (a particle file's description with
// one row per field, a mesh's Wavefront options). The page builds its
// sections again when the description no longer fits them.
#include <memory>

#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class ObjectPage;

class PropertyFormat_cls : public wxPanelEX, public PropertyBase_cls {
public:
    explicit PropertyFormat_cls(Property_cls* host);
    ~PropertyFormat_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void ClearPage();
    // Builds the page again when the particle description no longer fits
    // its rows (another row count or data type).
    void RebuildIfLayoutChanged();

    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);

    ConfListContainer_cls mSettings;

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    ObjectPage* CurrentPage() const;
    std::unique_ptr<ObjectPage> mPage;
    wxDECLARE_EVENT_TABLE();
};
