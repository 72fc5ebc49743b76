#pragma once
// The preferences window: a floating tool frame with the mouse bindings, the
// performance and GL preferences, and the two shortcut tables.
#include <wx/string.h>

#include "core/clscommandids.h"
#include "panel/clshookitem.h"
#include "widgetctrl/clswxframeex.h"

class MultiInputPanel_cls;
class Preference_cls;
class ShortcutTable;
class wxListCtrlEX;
class wxListEvent;
class wxNotebook;
class wxPanel;

class PreferenceGUI_cls : public wxFrameEX, public HookItem_cls {
public:
    // Builds the whole window, hidden. Closing it only hides it.
    PreferenceGUI_cls(Preference_cls* owner, wxWindow* parent);
    ~PreferenceGUI_cls() override;

    // Re-reads the Mouse, Performance and GL pages whose panel name equals
    // the request, or all three for "ALL".
    void RefreshPages(const wxString& request);
    // The owner is gone before the window; it no longer reports to it.
    void ForgetOwner() { mOwner = nullptr; }

    // Applies the chosen "Text Editor" template to the "Text" table.
    void OnHook2(wxCommandEvent& event) override { OnTextTemplateChanged(event); }
    void OnTextTemplateChanged(wxCommandEvent& event);
    void OnSearchPathFromButton(wxCommandEvent& event);
    void OnEmptyButton(wxCommandEvent& event);
    void OnShortcutActivated(wxListEvent& event);
    void OnSize(wxSizeEvent& event);

    wxNotebook* GetNotebook() const { return mNotebook; }
    wxListCtrlEX* GetFrameList() const { return mFrameList; }
    wxListCtrlEX* GetTextList() const { return mTextList; }
    MultiInputPanel_cls* GetMousePage() const { return mMousePage; }
    MultiInputPanel_cls* GetPerformancePage() const { return mPerformancePage; }
    MultiInputPanel_cls* GetGLPage() const { return mGLPage; }
    MultiInputPanel_cls* GetTextRows() const { return mTextRows; }

    static constexpr int kSearchPathFromId = CommandId::kSearchPathFrom;
    static constexpr int kSearchPathToId = CommandId::kSearchPathTo;

private:
    void BuildMousePage();
    void BuildPerformancePage();
    void BuildGLPage();
    void BuildShortcutPage(wxPanel*& page, MultiInputPanel_cls*& rows, wxListCtrlEX*& list,
                           const wxString& name, ShortcutTable* table, HookItem_cls::Operation hook);

    Preference_cls* mOwner = nullptr;
    wxNotebook* mNotebook = nullptr;
    wxListCtrlEX* mFrameList = nullptr;
    wxListCtrlEX* mTextList = nullptr;
    MultiInputPanel_cls* mMousePage = nullptr;
    MultiInputPanel_cls* mPerformancePage = nullptr;
    MultiInputPanel_cls* mShortcutRows = nullptr;
    MultiInputPanel_cls* mTextRows = nullptr;
    MultiInputPanel_cls* mGLPage = nullptr;
    wxPanel* mShortcutPanel = nullptr;
    wxPanel* mTextPanel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Path of the "Text Editor" page's "Emacs Like" template beside the executable.
wxString TextEmacsTemplatePath();
