#pragma once
// The panel factory and the per-kind entries of the delivery and settings
// tables. Each dockable panel class registers its kind here; a kind without
// an entry is simply not built.
#include <functional>

#include <wx/string.h>

class ConfListContainer_cls;
class SplittableWindow_cls;
class wxPanelEX;
class wxWindow;

struct PanelKindHandlers {
    // Builds the panel as a child of the leaf (the factory sets parentSplitter).
    std::function<wxPanelEX*(SplittableWindow_cls* leaf)> create;
    // The kind's refresh handler; it decides itself whether the word concerns it.
    std::function<void(wxPanelEX* panel, const wxString& word)> refresh;
    // The kind's notification receiver, for the messages the delivery table
    // routes to this kind.
    std::function<void(wxPanelEX* panel, const wxString& message, wxString arg)> notify;
    // The panel's own settings list, written and read inside layout text.
    std::function<ConfListContainer_cls*(wxPanelEX* panel)> settings;
    // Brings the settings in line with the panel before they are written
    // (page index, value range ...).
    std::function<void(wxPanelEX* panel)> beforeWrite;
    // The kind's follow-up after its settings block was read.
    std::function<void(wxPanelEX* panel)> afterRead;
    // Font-size step of the zoom buttons (timeline and outliner).
    std::function<void(wxPanelEX* panel, int step)> changeFontSize;
    // One idle step of a 3D view's inertia spin: true while a spin runs.
    std::function<bool(wxPanelEX* panel)> stepNavigation;
    // Asked before the panel is replaced by another kind (unapplied text).
    std::function<void(wxPanelEX* panel)> confirmApply;
};

// Registers (or replaces) the entry of a dockable kind 0..7; other kinds are
// refused with a log record.
void RegisterPanelKind(int kind, PanelKindHandlers handlers);
void UnregisterPanelKind(int kind);
// The entry of a kind, or null when none is registered.
const PanelKindHandlers* FindPanelKindHandlers(int kind);

// The panel factory. Builds the panel of the key's kind as a child of the
// leaf: the registered kinds 0..7 and the plain DUMMY panel; nothing for any
// other key or for a leaf that is split. With initialise the leaf takes the
// result as its single window and the leaf is returned; otherwise the panel
// (or null).
wxWindow* CreatePanelByType(SplittableWindow_cls* leaf, const wxString& key, bool initialise);
