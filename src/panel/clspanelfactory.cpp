#include "panel/clspanelfactory.h"

#include <wx/log.h>

#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "panel/clswxpanelex.h"

namespace {
PanelKindHandlers gKindTable[PanelKindDockableCount];
bool gKindRegistered[PanelKindDockableCount] = {};
} // namespace

void RegisterPanelKind(int kind, PanelKindHandlers handlers) {
    if (kind < 0 || kind >= PanelKindDockableCount) {
        wxLogWarning(
            "Panel kind %d cannot be registered: only the dockable kinds 0 to 7 are built by the factory",
            kind);
        return;
    }
    gKindTable[kind] = std::move(handlers);
    gKindRegistered[kind] = true;
}

void UnregisterPanelKind(int kind) {
    if (kind < 0 || kind >= PanelKindDockableCount) return;
    gKindTable[kind] = PanelKindHandlers();
    gKindRegistered[kind] = false;
}

const PanelKindHandlers* FindPanelKindHandlers(int kind) {
    if (kind < 0 || kind >= PanelKindDockableCount || !gKindRegistered[kind]) return nullptr;
    return &gKindTable[kind];
}

wxWindow* CreatePanelByType(SplittableWindow_cls* leaf, const wxString& key, bool initialise) {
    if (!leaf || leaf->GetWindow2()) return nullptr;
    const int kind = FindPanelKind(key);
    wxPanelEX* panel = nullptr;
    if (kind >= 0 && kind < PanelKindDockableCount) {
        const PanelKindHandlers* h = FindPanelKindHandlers(kind);
        if (h && h->create)
            panel = h->create(leaf);
        else
            wxLogMessage("Panel kind \"%s\" is not available in this build; no panel is made for it", key);
    } else if (kind == PanelKind_DUMMY) {
        panel = new wxPanelEX(leaf, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
        panel->SetPanelKind(PanelKind_DUMMY, -1);
        // A plain panel keeps the generic window name.
        panel->SetName("panel");
    }
    if (panel) panel->parentSplitter = leaf;
    if (initialise) {
        if (panel) leaf->Initialize(panel);
        return leaf;
    }
    return panel;
}
