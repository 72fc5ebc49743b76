/*
 * Holds the table of panel kinds and answers lookups from kind number to text and from key to
 * number. A row's position is its kind number, so rows must stay in the order of the PanelKind
 * enum. Lookups go through the PanelKindText objects to a cached set of wxStrings, which is filled
 * from the table once and whose names TranslatePanelKindNames later overwrites.
 */
#include "panel/clspanelkind.h"

#include <wx/intl.h>

// Property Scene, Material, Modifier and DataProc keep their English names.
const PanelKindRow PanelKindRows[PanelKindCount] = {
    {"TIMELINE", "Timeline", "wxART_TIMELINE", true},
    {"OUTLINER", "Outliner", "wxART_OUTLINER", true},
    {"PROPERTY", "Property", "wxART_PROPERTY", true},
    {"VIEW3D", "View 3D", "wxART_VIEW3D", true},
    {"GRAPH", "Graph Editor", "wxART_GRAPH", true},
    {"COLOR_CURVE", "Color Curve", "wxART_COLOR_CURVE", true},
    {"TEXT_EDITOR", "Text Editor", "wxART_TEXT", true},
    {"CONSOLE", "Console", "wxART_CONSOLE", true},
    {"PROPERTY_RENDER", "Property Render", "", true},
    {"PROPERTY_SCENE", "Property Scene", "", false},
    {"PROPERTY_OBJECT", "Property Object", "", true},
    {"PROPERTY_MATERIAL", "Property Material", "", false},
    {"PROPERTY_MODIFIER", "Property Modifier", "", false},
    {"PROPERTY_DATAPROC", "Property DataProc", "", false},
    {"PROPERTY_FORMAT", "Property Format", "", true},
    {"PROPERTY_INFO", "Property Info", "", true},
    {"CHILDPANEL", "ChildPanel", "", true},
    {"DUMMY", "Dummy", "", true},
};

namespace {
// The rows' texts as wxStrings, made on first use; the names change when
// they are translated.
struct KindTexts {
    wxString keys[PanelKindCount];
    wxString names[PanelKindCount];
    wxString artIds[PanelKindCount];
};

KindTexts& Texts() {
    // A local static is filled by the first caller, so a lookup also works while other files'
    // globals are still being initialised.
    static KindTexts texts = [] {
        KindTexts t;
        for (int i = 0; i < PanelKindCount; ++i) {
            t.keys[i] = PanelKindRows[i].key;
            t.names[i] = PanelKindRows[i].name;
            t.artIds[i] = PanelKindRows[i].artId;
        }
        return t;
    }();
    return texts;
}

bool IsValidKind(int kind) {
    return kind >= 0 && kind < PanelKindCount;
}

// The lookups return references, so an invalid kind needs an empty string that outlives the call.
const wxString& NoText() {
    static const wxString none;
    return none;
}

const wxString& KeyOf(int kind) {
    return IsValidKind(kind) ? Texts().keys[kind] : NoText();
}
const wxString& NameOf(int kind) {
    return IsValidKind(kind) ? Texts().names[kind] : NoText();
}
const wxString& ArtIdOf(int kind) {
    return IsValidKind(kind) ? Texts().artIds[kind] : NoText();
}
} // namespace

const PanelKindText PanelKindKeys{&KeyOf};
const PanelKindText PanelKindNames{&NameOf};
const PanelKindText PanelKindArtIds{&ArtIdOf};

// "VIEW3D" gives 3, while "view3d" matches no row and gives -1, which the text lookups accept and
// answer with an empty text.
int FindPanelKind(const wxString& key) {
    for (int i = 0; i < PanelKindCount; ++i)
        if (PanelKindKeys[i] == key) return i;
    return -1;
}

wxString PanelKindKey(int kind) {
    return PanelKindKeys[kind];
}

void TranslatePanelKindNames() {
    // The strings are assigned in place, so references obtained earlier from PanelKindNames show
    // the new text. A name without a translation comes back in English.
    for (int i = 0; i < PanelKindCount; ++i)
        if (PanelKindRows[i].translated) Texts().names[i] = wxGetTranslation(PanelKindRows[i].name);
}
