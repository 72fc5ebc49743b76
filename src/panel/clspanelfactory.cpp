#include "panel/clspanelfactory.h"

#include <memory>

#include <wx/log.h>

#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "panel/clswxpanelex.h"

wxPanelEX* CreatePanelOfKind(SplittableWindow_cls* leaf, int kind) {
    if (!leaf || leaf->GetWindow2()) return nullptr;
    wxPanelEX* panel = nullptr;
    if (kind >= 0 && kind < PanelKindDockableCount) {
        const wxString key = PanelKindKey(kind);
        // The leaf owns the panel as its window parent from here on.
        if (std::unique_ptr<wxPanelEX> made = PanelFactory::Create(key, leaf)) {
            panel = made.release();
            // The delivery rules go by kind number: it is the one the panel was built for.
            panel->SetPanelKind(kind, -1);
        } else
            wxLogWarning("The %s panel is not available yet; no panel is made for it", PanelKindNames[kind]);
    } else if (kind == PanelKind_DUMMY) {
        panel = new wxPanelEX(leaf, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
        panel->SetPanelKind(PanelKind_DUMMY, -1);
        // A plain panel keeps the generic window name.
        panel->SetName("panel");
    }
    if (panel) panel->SetParentSplitter(leaf);
    return panel;
}

bool IsPanelKindAvailable(int kind) {
    return kind >= 0 && kind < PanelKindDockableCount && PanelFactory::IsRegistered(PanelKindKey(kind));
}

wxWindow* CreatePanelByType(SplittableWindow_cls* leaf, const wxString& key, bool initialise) {
    if (!leaf || leaf->GetWindow2()) return nullptr;
    wxPanelEX* panel = CreatePanelOfKind(leaf, FindPanelKind(key));
    if (initialise) {
        if (panel) leaf->Initialize(panel);
        return leaf;
    }
    return panel;
}
