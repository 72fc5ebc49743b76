#pragma once
// The console panel: a black text area in which the user types Lua commands
// that drive the scene, one line at a time (Return runs the caret's line at
// the next idle, Ctrl+Up/Down recall the history), and which can instead
// show the undo list, the redo list, the window layout or the log. A key
// that edits text with the caret in older output first moves the caret to
// the end, so a command is always typed at the input line. While a command
// runs the windows keep drawing; Escape in the console or the status bar's
// abort button stops it, and the console shows "interrupted".
#include <wx/arrstr.h>
#include <wx/string.h>

#include "panel/clswxpanelex.h"
#include "script/clsluaconsole.h"
#include "widgetctrl/text/clstextentrybase.h"
#include "widgetctrl/text/clstextentrymarkup.h"

class TextButton_cls;
class wxComboBox;
class wxIdleEvent;
class wxKeyEvent;
class wxTimerEvent;

enum class ConsoleView { LuaConsole = 0, Undo = 1, Redo = 2, Windows = 3, Log = 4 };

class ConsoleCtrl_cls : public wxPanelEX, public TextEntryBase_cls, public TextEntryMarkup_cls {
public:
    // Built by the panel factory as a child of its leaf.
    explicit ConsoleCtrl_cls(wxWindow* parent);
    ~ConsoleCtrl_cls() override;

    ConsoleView GetView() const { return mView; }
    // Appends output at the end of the text. Output that arrives between
    // two idle passes is written in one go at the next (FlushOutput): each
    // write into the text control costs about as much as a whole batch.
    // The text keeps its newest kScrollBackLines lines or so, since that
    // cost grows with the control's line count.
    void AppendOutput(const wxString& text);
    void FlushOutput();
    static constexpr long kScrollBackLines = 5000;
    const LuaConsole& GetConsole() const { return mConsole; }
    // Stops the command that runs, at its next instruction check (any thread).
    void InterruptCommand() { mConsole.RequestInterrupt(); }
    // The line waiting to run at the next idle; empty when none waits.
    const wxString& GetPendingCommand() const { return mPendingCommand; }
    // The log view's note when the log holds more than it shows.
    static const char* const kLogOverflowNote;
    static constexpr size_t kLogShown = 100;

    void OnTextKeyDown(wxKeyEvent& event);
    void OnTextCharHook(wxKeyEvent& event);
    void OnTextChar(wxKeyEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCompletionMenu(wxCommandEvent& event);
    void OnViewChoice(wxCommandEvent& event);
    void OnLogButton(wxCommandEvent& event);
    void OnClearLog(wxCommandEvent& event);
    void OnUpdateLog(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);

protected:
    void OnRefreshWord(const wxString& word) override;

private:
    void Build();
    void HistoryMove(int delta);
    void RunCommand();
    void PumpWhileRunning();
    void KeepCaretOnInputLine();
    void ShowLog();
    wxString LayoutText() const;
    void SetViewText(const wxString& text);

    wxArrayString mViewLabels;
    wxComboBox* mViewChoice = nullptr;
    TextButton_cls* mLogButton = nullptr;
    ConsoleView mView = ConsoleView::LuaConsole;
    LuaConsole mConsole;
    wxString mPendingCommand;
    long mLinesSinceTrim = 0;
    wxString mPendingOutput;

    wxDECLARE_EVENT_TABLE();
};
