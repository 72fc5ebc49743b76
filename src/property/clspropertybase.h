#pragma once
// What the property panel may call on each of its pages, and what every page
// linked to a scene object shares: the link and pin settings, the header row
// with the pin toggle and the object drop-down, the section panel, and the
// page's side of the object notifications.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "panel/clsobjectpickermenu.h"
#include "param/clsclassprovider.h"

class ConfListContainer_cls;
class MNumPainBase_cls;
class ObjectPage;
class Property_cls;
class SceneObj_cls;
class wxBoxSizer;
class wxCommandEvent;
class wxSizer;
class wxStaticText;
class wxWindow;

class PropertyBase_cls : public ClassProvider_cls {
public:
    explicit PropertyBase_cls(Property_cls* host);
    virtual ~PropertyBase_cls();
    PropertyBase_cls(const PropertyBase_cls&) = delete;
    PropertyBase_cls& operator=(const PropertyBase_cls&) = delete;

    // Rebuilds the page for its linked object (pages without one do nothing).
    virtual void BuildForObject() = 0;
    // Re-reads the shown values when the request word is the page's own.
    virtual void RefreshPage(const wxString& request) = 0;
    // The page's window, for the host's sizer and show/hide.
    virtual wxWindow* PageWindow() = 0;
    // "ModifierChange" and "DataProcChange" with the object's name; pages
    // that show one of those lists rebuild when it is their object's.
    virtual void OnEntryListChange(const wxString&, const wxString&) {}

    // "DeleteObject", "RenameObject" and "SelectObject" as they reach a page.
    void OnNotify(const wxString& message, const wxString& arg, int force);
    // The scene object named by "LinkedObject=", or null.
    SceneObj_cls* GetLinkedObject() const;
    // A new section panel on the page, in no sizer yet.
    MNumPainBase_cls* MakeSectionPanel(wxWindow* page, int follow);
    // Pin toggle, header label and drop-down, left to right.
    wxSizer* MakeHeaderRow(wxWindow* page);
    void OnPinButton(wxCommandEvent& event);
    // Detaches and deletes the section panel and resets the page's size.
    void ClearSectionPanel(wxWindow* page);
    // Links the page to the path and shows it in the header.
    void SetLink(const wxString& path);
    // The start every linked page shares: "LinkedObject=" and "Pinned=" in
    // its settings list of that name, and its sizer begun with the header row.
    void StartLinkedPage(ConfListContainer_cls& settings, const char* listName, wxWindow* page);
    // The active object's path, or "None" without one.
    static wxString ActiveObjectLink();
    // The kind page built for the linked object while it still belongs to
    // it (the object may have been replaced or changed kind); else null.
    ObjectPage* PageOfLinkedObject(const std::unique_ptr<ObjectPage>& page) const;

    // Whether a row of the section panel was bound to data that is deleted
    // since (a material, curve or item of the object): the page must be built
    // again before it is used.
    bool SectionsHoldDeletedData() const;

    Property_cls* GetHost() const { return mHost; }
    MNumPainBase_cls* GetSectionPanel() const { return mSectionPanel; }

    ConfItem mLinkedObject{ConfItemKind_Text};
    ConfItem mPinned{ConfItemKind_Bool};
    wxArrayString mClosedSections;
    ObjectPickerMenu mPicker;

protected:
    Property_cls* mHost = nullptr; // not owned
    wxStaticText* mHeaderLabel = nullptr;
    wxBoxSizer* mPageSizer = nullptr;
    MNumPainBase_cls* mSectionPanel = nullptr; // a child window of the page
};

// "SceneObjCtrl::Obj::" and the name.
wxString ObjectLinkPath(const wxString& name);

// The program's colour dialog started at the colour: red, green and blue in
// 0..1, or an empty list when the user cancels.
std::vector<float> PickColour(const wxColour& start);
