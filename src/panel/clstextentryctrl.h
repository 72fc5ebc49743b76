#pragma once
// The text editor panel: edits one linked text at a time (the Lua expression
// of a parameter group, a script in an object's settings item, or a named
// text of the text store), marks the link with "*" once edited, and writes
// the text back only when the user applies it, as one undo step. It follows
// the selections other panels broadcast unless pinned, and opens and saves
// plain text files.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clsobjectpickermenu.h"
#include "panel/clsrenamer.h"
#include "panel/clswxpanelex.h"
#include "widgetctrl/text/clstextentrybase.h"
#include "widgetctrl/text/clstextentrymarkup.h"

class BitmapPanel_cls;
class wxComboBox;
class wxIdleEvent;
class wxKeyEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTimerEvent;

enum class TextTargetMode { Expression = 0, General = 1 };
enum class TextEditorMode { Lua = 0, GLSL = 1, Text = 2 };

class TextEntryCtrl_cls : public wxPanelEX,
                          public ConfListContainer_cls,
                          public TextEntryBase_cls,
                          public TextEntryMarkup_cls,
                          public Renamer_cls {
public:
    explicit TextEntryCtrl_cls(wxWindow* parent);
    ~TextEntryCtrl_cls() override;

    // The linked text and the hint shown below it; false when the link names nothing.
    bool GetLinkedText(wxString& text, wxString& message) const;
    void ReloadFromLink();
    // Asks whether changed text is to be applied, and applies it on Yes.
    void ConfirmApply();
    void ApplyText();
    void Complete(const wxString& insert);
    // Writes the editor's text to the file as UTF-8, replacing it in one step;
    // a failure leaves the old file and is reported. True when saved.
    bool SaveTextFile(const wxString& path);
    // Reads the file (UTF-8, gzip too) into the editor as an unapplied edit.
    bool OpenTextFile(const wxString& path);

    bool IsChanged() const { return mChanged; }
    const wxString& GetLink() const { return mLinkedItem.GetValue(); }
    TextTargetMode GetTargetMode() const;
    TextEditorMode GetEditorMode() const;
    // The label's text: the link, with "*" in front while the text is changed.
    wxString GetLinkLabelText() const;

    // Handlers (also reached through the static table).
    void OnNotify(const wxString& message, const wxString& arg, bool forced);
    void OnTextKeyDown(wxKeyEvent& event);
    void OnTextCharHook(wxKeyEvent& event);
    void OnTextChar(wxKeyEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnModeChoice(wxCommandEvent& event);
    void OnTargetChoice(wxCommandEvent& event);
    void OnLinkLabelRightDown(wxMouseEvent& event);
    void OnPinButton(wxCommandEvent& event);
    void OnClearText(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnTextOpen(wxCommandEvent& event);
    void OnTextSave(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnLinkButton(wxCommandEvent& event);
    void OnRenameText(wxCommandEvent& event);
    void OnDeleteText(wxCommandEvent& event);
    void OnShowUndo(wxCommandEvent& event);
    void OnCompletionMenu(wxCommandEvent& event);
    void OnPickerMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override;
    ConfListContainer_cls* SettingsList() override { return this; }
    void OnSettingsRead() override;
    void OnConfirmApply() override { ConfirmApply(); }

private:
    void Build();
    void RegisterSettings();
    void SetLink(const wxString& link);
    void ShowLinkLabel();
    bool LinkExists() const;
    // Reload after a change of the linked item or its loss; edits made since
    // the last reload are offered for applying first, unless the item now
    // holds them.
    void ReloadIfLinkedChanged();
    void CommitRename(const wxString& name);

    ConfItem mLinkedItem{ConfItemKind_Text};
    ConfItem mPinned{ConfItemKind_Bool};
    ConfItem mTxtTargetMode{ConfItemKind_Choice};
    ConfItem mMode{ConfItemKind_Choice};

    bool mChanged = false;
    bool mReloading = false;
    // The linked text as it was at the last reload.
    wxString mLoadedText;
    bool mLoadedFound = false;
    wxArrayString mModeLabels;
    wxArrayString mTargetLabels;
    wxComboBox* mModeChoice = nullptr;
    wxComboBox* mTargetChoice = nullptr;
    wxStaticText* mLinkLabel = nullptr;
    wxStaticText* mMessageLabel = nullptr;
    wxSplitterWindow* mSplitter = nullptr;
    BitmapPanel_cls* mPinButton = nullptr;
    ObjectPickerMenu mPicker;

    wxDECLARE_EVENT_TABLE();
};
