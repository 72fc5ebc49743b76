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

// Key (window name, layout-text word, refresh word), display name and icon
// art id of every kind. The display names are English until
// TranslatePanelKindNames runs.
extern const wxString PanelKindKeys[PanelKindCount];
extern wxString PanelKindNames[PanelKindCount];
extern const wxString PanelKindArtIds[PanelKindCount];

// Index of the first key equal to the text (case-sensitive), or -1.
int FindPanelKind(const wxString& key);
// The key of a kind, or an empty text for -1 and other invalid kinds.
wxString PanelKindKey(int kind);
// Replaces fourteen display names by their translations (from the English
// texts, so running it again changes nothing).
void TranslatePanelKindNames();
