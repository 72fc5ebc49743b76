/*
 * Renames list rows in place, steered by the flags renaming and done. BeginObjectRename finds the
 * active object's row in mRowPaths, takes the rectangle at the same index in mNameRects, opens the
 * text control there and binds its events. Enter, focus loss and Escape mark the rename as done,
 * and FinishRename later removes the control and restores the shortcuts.
 */
#include "panel/clsrenamer.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/window.h>

#include "widgetctrl/clsshortcuttable.h"
#include "core/clsrequire.h"
#include "widgetctrl/clsuifonts.h"
#include "panel/clswxpanelex.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

Renamer_cls::~Renamer_cls() {
    DestroyEditor();
}

void Renamer_cls::BeginRename(wxWindow* parent, const wxString& text, const wxPoint& pos,
                              const wxSize& size) {
    // A second box would leave the first one behind without an owner.
    DestroyEditor();
    auto* box =
        new wxTextCtrl(parent, wxID_ANY, text, pos, size, wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    box->SetFont(UiFont(1));
    box->SetFocus();
    box->SelectAll();
    editor = box;
}

void Renamer_cls::OnEditorKey(wxKeyEvent& event) {
    // Set before the shortcut lookup, so the focus loss that follows finds done set and commits
    // nothing.
    if (event.GetKeyCode() == WXK_ESCAPE) done = 1;
    const int command = REQUIRE_GLOBAL(gShortcutText).FindCommand(event, wxString());
    wxTextCtrl* box = editor.get();
    if (command == -1 || !box) {
        // Skip passes the key on to the text control; a key that matched a command is consumed
        // instead.
        event.Skip();
        return;
    }
    switch (command) {
    case 69:
        box->SetInsertionPoint(0);
        break;
    case 70:
        box->SetInsertionPoint(box->GetLineLength(0));
        break;
    case 71:
        box->SelectAll();
        break;
    case 72:
        // Cuts from the caret to the end of the line: with "abcdef" and the caret at 2, "ab" stays
        // and "cdef" goes to the clipboard.
        box->SetSelection(box->GetInsertionPoint(), box->GetLineLength(0));
        box->Cut();
        break;
    default:
        break;
    }
}

void Renamer_cls::FinishRename(wxWindow* window, wxPanelEX* panel) {
    if (!done) return;
    renaming = 0;
    done = 0;
    if (editor) {
        DestroyEditor();
        if (panel) panel->mShortcutsOff = false;
        REQUIRE_GLOBAL(gShortcutFrame).SetSuspended(false);
    }
    if (window) window->Refresh(true);
}

void Renamer_cls::DestroyEditor() {
    wxTextCtrl* box = editor.get();
    // The reference is cleared first, so that an event raised while the box goes down finds no
    // open editor.
    editor = nullptr;
    if (box) box->Destroy();
}

void Renamer_cls::BindEditorEvents(std::function<void(const wxString&)> commit) {
    wxTextCtrl* box = editor.get();
    if (!box) return;
    auto commitOnce = [this, box, commit]() {
        if (!renaming || done) return;
        // Set before the commit runs, because the commit itself may move the focus and bring this
        // handler in again.
        done = 1;
        if (commit) commit(box->GetValue());
    };
    box->Bind(wxEVT_TEXT_ENTER, [commitOnce](wxCommandEvent&) { commitOnce(); });
    box->Bind(wxEVT_KILL_FOCUS, [commitOnce](wxFocusEvent& e) {
        commitOnce();
        e.Skip();
    });
    box->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnEditorKey(e); });
}

int Renamer_cls::FindRow(const wxString& name) const {
    const int i = mRowPaths.Index(name);
    return i == wxNOT_FOUND ? -1 : i;
}

void Renamer_cls::BeginObjectRename(wxWindow* list, wxPanelEX* panel) {
    const SceneObj_cls* active = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    if (!active || !list) return;
    const int row = FindRow(active->GetName());
    // The rectangle table may be shorter than the name table, so the row is checked against it as
    // well.
    if (row < 0 || static_cast<size_t>(row) >= mNameRects.size()) return;
    const wxRect r = mNameRects[static_cast<size_t>(row)];
    mRenameTarget = active->GetName();
    renaming = 1;
    done = 0;
    // The box is at least 120 wide: a label of 80 gives max(120, 96) = 120, one of 200 gives 216.
    BeginRename(list, mRenameTarget, wxPoint(r.x - 2, r.y - 2),
                wxSize(std::max(120, r.width + 16), r.height));
    BindEditorEvents([this](const wxString& text) { CommitObjectRename(text); });
    if (panel) panel->mShortcutsOff = true;
    REQUIRE_GLOBAL(gShortcutFrame).SetSuspended(true);
}

void Renamer_cls::CommitObjectRename(const wxString& newName) {
    done = 1;
    // The name is copied and the member cleared first, so a repeated call finds an empty target
    // and renames nothing.
    const wxString target = mRenameTarget;
    mRenameTarget.clear();
    // The box renames the object it was opened for: a click on another
    // object that ends the rename makes that one active first.
    if (!target.empty() && REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(target))
        REQUIRE_GLOBAL(gSceneObjCtrl).RenameObject(target, newName);
}
