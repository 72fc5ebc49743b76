#include "panel/clsrenamer.h"

#include <wx/event.h>
#include <wx/window.h>

#include "widgetctrl/clsshortcuttable.h"
#include "core/clsrequire.h"
#include "widgetctrl/clsuifonts.h"
#include "panel/clswxpanelex.h"

Renamer_cls::~Renamer_cls() {
    DestroyEditor();
}

void Renamer_cls::BeginRename(wxWindow* parent, const wxString& text, const wxPoint& pos,
                              const wxSize& size) {
    // A second box would leave the first one behind without an owner.
    DestroyEditor();
    auto* box =
        new wxTextCtrl(parent, wxID_ANY, text, pos, size, wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    if (UiFonts[1].IsOk()) box->SetFont(UiFonts[1]);
    box->SetFocus();
    box->SelectAll();
    editor = box;
}

void Renamer_cls::OnEditorKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) done = 1;
    const int command = REQUIRE_GLOBAL(gShortcutText).FindCommand(event, wxString());
    wxTextCtrl* box = editor.get();
    if (command == -1 || !box) {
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
    editor = nullptr;
    if (box) box->Destroy();
}

void Renamer_cls::BindEditorEvents(std::function<void(const wxString&)> commit) {
    wxTextCtrl* box = editor.get();
    if (!box) return;
    auto commitOnce = [this, box, commit]() {
        if (!renaming || done) return;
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
