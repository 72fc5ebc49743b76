#pragma once
// Panel kinds: the number that decides which panels receive which refresh
// words, notifications and settings in layout text, and whose key names the
// class the panel factory builds.
#include <wx/string.h>

enum PanelKind : int {
    PanelKind_None = -1,
    PanelKind_TIMELINE = 0,
    PanelKind_OUTLINER = 1,
    PanelKind_PROPERTY = 2,
    PanelKind_VIEW3D = 3,
    PanelKind_GRAPH = 4,
    PanelKind_COLOR_CURVE = 5,
    PanelKind_TEXT_EDITOR = 6,
    PanelKind_CONSOLE = 7,
    PanelKind_PROPERTY_RENDER = 8,
    PanelKind_PROPERTY_SCENE = 9,
    PanelKind_PROPERTY_OBJECT = 10,
    PanelKind_PROPERTY_MATERIAL = 11,
    PanelKind_PROPERTY_MODIFIER = 12,
    PanelKind_PROPERTY_DATAPROC = 13,
    PanelKind_PROPERTY_FORMAT = 14,
    PanelKind_PROPERTY_INFO = 15,
    PanelKind_CHILDPANEL = 16,
    PanelKind_DUMMY = 17,
};

constexpr int PanelKindCount = 18;
// Kinds 0..7 are the dockable panels offered by the kind selector.
constexpr int PanelKindDockableCount = 8;

// One row per kind, in kind order.
struct PanelKindRow {
    const char* key;   // window name, layout-text word and refresh word
    const char* name;  // English display name
    const char* artId; // icon art id; empty for kinds the selector shows no icon for
    bool translated;   // whether the display name is translated
};
extern const PanelKindRow PanelKindRows[PanelKindCount];

// The key, display name and icon art id of a kind, read from the rows by
// kind number (an empty text for an invalid kind). The display names are
// English until TranslatePanelKindNames runs.
struct PanelKindText {
    const wxString& (*of)(int kind);
    const wxString& operator[](int kind) const { return of(kind); }
};
extern const PanelKindText PanelKindKeys;
extern const PanelKindText PanelKindNames;
extern const PanelKindText PanelKindArtIds;

// Index of the first key equal to the text (case-sensitive), or -1.
int FindPanelKind(const wxString& key);
// The key of a kind, or an empty text for -1 and other invalid kinds.
wxString PanelKindKey(int kind);
// Replaces the display names of the kinds marked translated by their
// translations (from the English texts, so running it again changes nothing).
void TranslatePanelKindNames();
