#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

class wxKeyEvent;
class wxPanelEX;
class wxWindow;

// The in-place rename box of list rows: a text control opened over a row that
// follows the "Text" shortcut table for line editing. The owning list opens
// it, commits the new name on Enter or focus loss, and closes it from its idle
// handler; the box is never destroyed inside one of its own event handlers.
class Renamer_cls {
public:
    Renamer_cls() = default;
    ~Renamer_cls();
    Renamer_cls(const Renamer_cls&) = delete;
    Renamer_cls& operator=(const Renamer_cls&) = delete;

    // Opens the box on `parent` with the text, focused and all selected. The
    // caller sets `renaming`, binds the box's events (see BindEditorEvents),
    // sets its panel's `mShortcutsOff` and suspends the "Frame" table.
    void BeginRename(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size);
    // Escape ends the rename without commit; keys of the "Text" table edit
    // the line; every other key reaches the box.
    void OnEditorKey(wxKeyEvent& event);
    // From the owner's idle handler: once the rename is done, closes the box,
    // gives the panel its shortcuts back, resumes the "Frame" table and
    // repaints `window`.
    void FinishRename(wxWindow* window, wxPanelEX* panel);
    void DestroyEditor();

    // Binds Enter and focus loss of the open box to `commit` (with the box's
    // text) and its keys to OnEditorKey. The commit runs at most once per
    // rename and never after Escape, so the focus loss that closing the box
    // may cause cannot commit a cancelled name.
    void BindEditorEvents(std::function<void(const wxString&)> commit);

    // The row whose name is exactly `name` in the last paint, or -1.
    int FindRow(const wxString& name) const;
    // Opens the box over the active object's row of `list` (the row named by
    // the object's name); nothing without an active object or when it has no
    // row (filtered out, or under a collapsed parent). The box renames the
    // object it was opened for, whichever object is active when it commits.
    void BeginObjectRename(wxWindow* list, wxPanelEX* panel);
    // Renames the object the box was opened for, with undo.
    void CommitObjectRename(const wxString& newName);

    // Per-paint tables of the owning list: the row names, each list ending
    // with "End", and the name label rectangles (empty where none is drawn).
    wxArrayString mRowPaths;
    std::vector<wxRect> mNameRects;
    // The object the open box renames.
    wxString mRenameTarget;

    uint8_t renaming = 0;
    uint8_t done = 0;
    wxWeakRef<wxTextCtrl> editor; // null when no box is open; cleared if the box goes with its parent
};
