#pragma once
// The popup menu through which panels pick a scene object, an item of an
// object, a colour curve of a data object or a text, paged nine entries at a
// time, drilling down into entries whose path ends in "::".
#include <functional>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clscommandids.h"

class wxMenu;
class wxWindow;

// One item of an object: an attribute, modifier or data processor with the
// names of its sub-items.
struct PickerItem {
    wxString name;
    wxString className;
    wxArrayString subItems;
};

// An object with its own parameter groups and its attribute, modifier and
// data-processor lists.
struct PickerObject {
    wxString name;
    wxString className;
    wxArrayString groups;
    std::vector<PickerItem> attributes;
    std::vector<PickerItem> modifiers;
    std::vector<PickerItem> dataProcessors;
};

// What the picker reads of the scene and the text store; objects come in the
// scene's pre-order. The program installs one over its scene at start-up;
// without one the lists hold only their fixed entries.
class ObjectPickerSource {
public:
    virtual ~ObjectPickerSource() = default;
    // Every object: name and class name, in pre-order.
    virtual std::vector<std::pair<wxString, wxString>> ListObjects() const = 0;
    // The object of that name anywhere in the scene, with its lists.
    virtual bool FindObject(const wxString& name, PickerObject& out) const = 0;
    // An item of an object: as an attribute path first, then among the
    // object's data processors.
    virtual bool FindItem(const wxString& objectName, const wxString& itemName, PickerItem& out) const = 0;
    // Names of the text items of the text store, in store order.
    virtual wxArrayString ListTexts() const = 0;
};

void SetObjectPickerSource(ObjectPickerSource* source);
ObjectPickerSource* GetObjectPickerSource();

class ObjectPickerMenu {
public:
    static constexpr int kNextId = CommandId::kPickerNext;
    static constexpr int kFirstEntryId = CommandId::kPickerFirstEntry;
    static constexpr int kPageSize = 9;

    void Build(wxWindow* window, const wxString& forPurpose, const wxString& kindText,
               const wxString& excluded);
    void BuildObjectList(wxWindow* window);
    void BuildDataObjectList(wxWindow* window);
    void BuildTextList(wxWindow* window);

    wxString GetPickedPath(int menuId);
    void PopupAtMouse(wxWindow* control);
    void FillFirstPage(wxMenu* menu) const;
    void ShowNextPage();
    void ShowObjectItems(const wxString& pickedPath);
    void ShowColorCurves(const wxString& pickedPath);
    void AddNoItem();

    wxWindow* owner = nullptr; // not owned
    std::pair<int, int> popupPos{0, 0};
    int pageStart = 0;
    int depth = 0;
    int listKind = 0;
    wxString purpose;
    wxArrayString labels;
    wxArrayString paths;

    // When set, menus are handed here instead of popping up over the owner
    // (the menu is deleted after the call).
    std::function<void(wxMenu* menu)> presentMenu;

private:
    void Reset(wxWindow* window, int kind);
    void FillObjects(const std::function<bool(const wxString& className)>& accept, const wxString& excluded);
    void Present(wxMenu* menu, wxWindow* control);
};
