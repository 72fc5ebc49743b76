#include "panel/clspanelkind.h"

#include <wx/intl.h>

const wxString PanelKindKeys[PanelKindCount] = {"TIMELINE",
                                                "OUTLINER",
                                                "PROPERTY",
                                                "VIEW3D",
                                                "GRAPH",
                                                "COLOR_CURVE",
                                                "TEXT_EDITOR",
                                                "CONSOLE",
                                                "PROPERTY_RENDER",
                                                "PROPERTY_SCENE",
                                                "PROPERTY_OBJECT",
                                                "PROPERTY_MATERIAL",
                                                "PROPERTY_MODIFIER",
                                                "PROPERTY_DATAPROC",
                                                "PROPERTY_FORMAT",
                                                "PROPERTY_INFO",
                                                "CHILDPANEL",
                                                "DUMMY"};

namespace {
const char* const kEnglishNames[PanelKindCount] = {
    "Timeline",          "Outliner",          "Property",
    "View 3D",           "Graph Editor",      "Color Curve",
    "Text Editor",       "Console",           "Property Render",
    "Property Scene",    "Property Object",   "Property Material",
    "Property Modifier", "Property DataProc", "Property Format",
    "Property Info",     "ChildPanel",        "Dummy"};

// Property Scene, Material, Modifier and DataProc keep their English names.
const char* const kTranslatedKeys[] = {
    "TIMELINE",    "OUTLINER", "PROPERTY",        "VIEW3D",          "GRAPH",           "COLOR_CURVE",
    "TEXT_EDITOR", "CONSOLE",  "PROPERTY_RENDER", "PROPERTY_OBJECT", "PROPERTY_FORMAT", "PROPERTY_INFO",
    "CHILDPANEL",  "DUMMY"};
} // namespace

wxString PanelKindNames[PanelKindCount] = {
    kEnglishNames[0],  kEnglishNames[1],  kEnglishNames[2],  kEnglishNames[3],  kEnglishNames[4],
    kEnglishNames[5],  kEnglishNames[6],  kEnglishNames[7],  kEnglishNames[8],  kEnglishNames[9],
    kEnglishNames[10], kEnglishNames[11], kEnglishNames[12], kEnglishNames[13], kEnglishNames[14],
    kEnglishNames[15], kEnglishNames[16], kEnglishNames[17]};

const wxString PanelKindArtIds[PanelKindCount] = {"wxART_TIMELINE",
                                                  "wxART_OUTLINER",
                                                  "wxART_PROPERTY",
                                                  "wxART_VIEW3D",
                                                  "wxART_GRAPH",
                                                  "wxART_COLOR_CURVE",
                                                  "wxART_TEXT",
                                                  "wxART_CONSOLE",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  ""};

int FindPanelKind(const wxString& key) {
    for (int i = 0; i < PanelKindCount; ++i)
        if (PanelKindKeys[i] == key) return i;
    return -1;
}

wxString PanelKindKey(int kind) {
    if (kind < 0 || kind >= PanelKindCount) return wxString();
    return PanelKindKeys[kind];
}

void TranslatePanelKindNames() {
    for (const char* key : kTranslatedKeys) {
        const int i = FindPanelKind(key);
        if (i >= 0) PanelKindNames[i] = wxGetTranslation(kEnglishNames[i]);
    }
}
