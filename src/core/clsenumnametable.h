#pragma once
// The display names of every small enumeration the user picks from (key kind,
// primitive shape, camera projection, shader, blend mode ...), built once at
// start-up so that every panel offers the same words in the same order.
#include <wx/arrstr.h>
#include <wx/string.h>

class EnumNameTable_cls {
public:
    EnumNameTable_cls();
    virtual ~EnumNameTable_cls();
    EnumNameTable_cls(const EnumNameTable_cls&) = delete;
    EnumNameTable_cls& operator=(const EnumNameTable_cls&) = delete;

    // The first display name of the type's group (value 0; the following
    // values follow it), or null for an unknown type name. Exact and
    // case-sensitive; the caller knows the type's count.
    const wxString* GetNames(const wxString& typeName) const;

    // Help text for a kind of user script: the particle-script text for
    // "Classify" and "CustomDependScript", the coordinate-script text for
    // "CustomCoord", empty otherwise.
    wxString GetScriptKindHelpText(const wxString& scriptKind) const;

    static constexpr int kNameCount = 91;

private:
    wxString mNames[kNameCount];
};

// Menu-bar title of a panel menu: the translated key padded with blanks (two
// on each side for "View", "Select", "Channel", "Camera", "Navigator", "Log";
// one for "Timeline", "Key", "Edit"); empty for other keys.
wxString GetPanelMenuTitle(const wxString& menuKey);

// Item names of a fixed component list: "RGBA" or "COORDINATE"; empty otherwise.
wxArrayString GetComponentNames(const wxString& listName);

// Display names of the enumerations, owned by the program-wide objects.
inline EnumNameTable_cls* gEnumNameTable = nullptr;
