#pragma once
// The "object" page of the property panel: the linked object's name row and
// the sections its class builds, values shown at the current time, committed
// numbers of keyed rows written as keys, and the sections' buttons.
#include <memory>
#include <vector>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clshookitem.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class MultiInputPanel_cls;
class ObjectPage;
class SceneObj_cls;

class PropertyObject_cls : public wxPanelEX, public PropertyBase_cls, public HookItem_cls {
public:
    explicit PropertyObject_cls(Property_cls* host);
    ~PropertyObject_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }

    // HookItem slot 0: the name row was committed.
    void OnHook1(wxCommandEvent& event) override { OnNameChanged(event); }
    // HookItem slot 1: a keyed row was committed.
    void OnHook2(wxCommandEvent& event) override { ApplyPanelValues(event); }
    void OnNameChanged(wxCommandEvent& event);
    void ApplyPanelValues(wxCommandEvent& event);

    void ClearPage();
    void UpdateRowVisibility();
    void PullValues();
    // The world's colours into their groups, as one "ClrChange" block when
    // the flag is set.
    void ApplyWorldColours(int asBlock);

    // Button and menu handlers of the sections.
    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    void OnReload(wxCommandEvent& event);
    // Export, export layout and script buttons, run by the object's class.
    void OnPageCommand(wxCommandEvent& event);
    void OnSelectFile(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnPageColour(wxCommandEvent& event);

    MultiInputPanel_cls* GetNamePanel() const { return mNamePanel; }
    int GetNameRow() const { return mNameRow; }
    // The page of the linked object as it is shown, or null.
    ObjectPage* GetObjectPage() const { return CurrentPage(); }

    ConfListContainer_cls mSettings;
    ConfItem mNameItem{ConfItemKind_Text};

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    void BuildNamePanel();
    // The page built for the linked object, or null when there is none or
    // the object it was built for is no longer the linked one.
    ObjectPage* CurrentPage() const;
    std::unique_ptr<ObjectPage> mPage;
    MultiInputPanel_cls* mNamePanel = nullptr;
    int mNameRow = -1;
    wxDECLARE_EVENT_TABLE();
};

// Writes one channel of a group as a key at normalised time t, of the kind
// "DefaultKey=" asks for, unless it already has that value there.
void SetParamValueAtTime(SceneObj_cls& object, const wxString& attributeName, const wxString& groupName,
                         int channel, double t, double value);
