#include "panel/clsconsolectrl.h"

#include <memory>
#include <vector>

#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "sceneobj/clsluasceneapi.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"
#include "widgetctrl/clswxlogguiex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ConsoleCtrl_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kConsoleLogMenu, ConsoleCtrl_cls::OnLogButton)
    EVT_MENU(CommandId::kConsoleClearLog, ConsoleCtrl_cls::OnClearLog)
    EVT_MENU(CommandId::kConsoleUpdateLog, ConsoleCtrl_cls::OnUpdateLog)
    EVT_MENU_RANGE(CommandId::kCompletionNext, CommandId::kCompletionLast, ConsoleCtrl_cls::OnCompletionMenu)
    EVT_TIMER(wxID_ANY, ConsoleCtrl_cls::OnTimer)
    EVT_IDLE(ConsoleCtrl_cls::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

const char* const ConsoleCtrl_cls::kLogOverflowNote = "Over 100: To show more info, clear log";

namespace {
// The whole lists when a view is chosen; the refresh after each step shows
// the entries around the cursor.
constexpr int kWholeList = 999999;
constexpr int kListAroundCursor = 20;

// While a command runs, the events that the run's pumps let through reach the
// windows for drawing only: the scene must not change under the command, nor
// the console go away. Escape in the console and closing a window stop the
// command; the status bar's buttons (the abort button) go on to their handlers.
class RunningCommandFilter : public wxEventFilter {
public:
    RunningCommandFilter(wxWindow* editor, LuaConsole& console) : mEditor(editor), mConsole(console) {
        wxEvtHandler::AddFilter(this);
    }
    ~RunningCommandFilter() override { wxEvtHandler::RemoveFilter(this); }
    RunningCommandFilter(const RunningCommandFilter&) = delete;
    RunningCommandFilter& operator=(const RunningCommandFilter&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CLOSE_WINDOW || type == wxEVT_QUERY_END_SESSION) {
            mConsole.RequestInterrupt();
            return Event_Ignore;
        }
        // Idle work (drawing the views aside) waits too; idle events come again.
        if (type == wxEVT_IDLE) return Event_Processed;
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT) return Event_Skip;
        // A plain dynamic_cast: the toolkit's cast macro converts the pointer
        // to the target type before it checks that the object is one.
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (window && dynamic_cast<wxStatusBar*>(window->GetParent())) return Event_Skip;
        if ((type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) && wxWindow::FindFocus() == mEditor &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            mConsole.RequestInterrupt();
        // Focus and pointer moves change nothing; every other input waits for the command.
        if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS || type == wxEVT_MOTION ||
            type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW)
            return Event_Skip;
        return Event_Processed;
    }

private:
    wxWindow* mEditor;
    LuaConsole& mConsole;
};
} // namespace

ConsoleCtrl_cls::ConsoleCtrl_cls(wxWindow* parent) : wxPanelEX(parent), TextEntryBase_cls(this) {
    Build();
}

ConsoleCtrl_cls::~ConsoleCtrl_cls() = default;

void ConsoleCtrl_cls::Build() {
    SetPanelKind(PanelKind_CONSOLE, -1);
    mViewLabels.Add(_("Lua Console"));
    mViewLabels.Add(_("Undo"));
    mViewLabels.Add(_("Redo"));
    mViewLabels.Add(_("Windows"));
    mViewLabels.Add("wxLog");

    REQUIRE_GLOBAL(gLuaSceneApi).GiveConsoleModules(mConsole);

    mEditor->SetBackgroundColour(wxColour(0, 0, 0));
    // White text on the editor only: the bar keeps the theme's text colour,
    // so its labels stay readable.
    mEditor->SetForegroundColour(*wxWHITE);
    // Every attribute set at its default, white text, no background of its
    // own: plain white text on the black area.
    mDefaultStyle = wxRichTextAttr();
    mDefaultStyle.SetFlags(wxTEXT_ATTR_ALL);
    mDefaultStyle.SetTextColour(*wxWHITE);
    mDefaultStyle.SetFlags(mDefaultStyle.GetFlags() & ~wxTEXT_ATTR_BACKGROUND_COLOUR);
    mEditor->SetBasicStyle(mDefaultStyle);
    mEditor->SetDefaultStyle(mDefaultStyle);
    ApplyDefaultStyle();

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_CONSOLE);
    SetBar(bar);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    mViewChoice = new wxComboBox(bar, wxID_ANY, mViewLabels[0], wxDefaultPosition, wxSize(120, -1),
                                 mViewLabels, wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    barRow->Add(mViewChoice, 0, wxEXPAND);
    mLogButton = new TextButton_cls(bar, CommandId::kConsoleLogMenu, GetPanelMenuTitle("Log"));
    mLogButton->mCommandTarget = this;
    barRow->Add(new VCenter_cls(mLogButton), 0, wxEXPAND);
    barRow->AddStretchSpacer();
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    PanelBar_cls::AddSplitButtons(bar, barRow);
    bar->SetSizer(barRow);
    column->Add(bar, 0, wxEXPAND);
    column->Add(mEditor, 1, wxEXPAND);
    SetSizer(column);

    mConsole.SetRunPump([this] { PumpWhileRunning(); });
    mEditor->Bind(wxEVT_KEY_DOWN, &ConsoleCtrl_cls::OnTextKeyDown, this);
    mEditor->Bind(wxEVT_CHAR_HOOK, &ConsoleCtrl_cls::OnTextCharHook, this);
    mEditor->Bind(wxEVT_CHAR, &ConsoleCtrl_cls::OnTextChar, this);
    AttachMarkup(mEditor, this);
    mViewChoice->Bind(wxEVT_COMBOBOX, &ConsoleCtrl_cls::OnViewChoice, this);
    // Keys typed here are text, never frame shortcuts.
    mShortcutsOff = true;
}

namespace {
// Keys that change the text where the caret is.
bool EditsText(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const int mods = event.GetModifiers();
    switch (key) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
    case WXK_TAB:
        return true;
    case WXK_INSERT:
        return mods == wxMOD_SHIFT; // paste
    default:
        break;
    }
    if (mods == wxMOD_CONTROL) return key == 'V' || key == 'X';
    if (mods & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META)) return false;
    return event.GetUnicodeKey() != WXK_NONE && event.GetUnicodeKey() >= WXK_SPACE;
}
} // namespace

void ConsoleCtrl_cls::KeepCaretOnInputLine() {
    const long end = mEditor->GetLastPosition();
    long column = 0, line = 0;
    if (mEditor->PositionToXY(mEditor->GetInsertionPoint(), &column, &line) &&
        line >= mEditor->GetNumberOfLines() - 1)
        return;
    // The output above is a record of what ran: typing goes on at the input line.
    mEditor->SelectNone();
    mEditor->SetInsertionPoint(end);
    mEditor->ShowPosition(end);
}

void ConsoleCtrl_cls::OnTextKeyDown(wxKeyEvent& event) {
    const bool ctrlOnly = event.GetModifiers() == wxMOD_CONTROL;
    const int key = event.GetKeyCode();
    if (mView == ConsoleView::LuaConsole && EditsText(event)) KeepCaretOnInputLine();
    if (ctrlOnly && key == WXK_UP) {
        HistoryMove(-1);
        return;
    }
    if (ctrlOnly && key == WXK_DOWN) {
        HistoryMove(+1);
        return;
    }
    if (ctrlOnly && key == WXK_SPACE) {
        if (mView == ConsoleView::LuaConsole) CompleteLua(wxString());
        return;
    }
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && mView == ConsoleView::LuaConsole) {
        long line = 0, column = 0;
        wxString text;
        CaretLine(line, column, text);
        mPendingCommand = text;
        mEditor->SetInsertionPoint(mEditor->XYToPosition(0, line) + static_cast<long>(text.length()));
    }
    event.Skip();
}

void ConsoleCtrl_cls::OnTextCharHook(wxKeyEvent& event) {
    if (IsHighlighted()) RestoreHighlight();
    if (!RunTextShortcut(event, PanelKindKey(PanelKind_CONSOLE))) event.Skip();
}

void ConsoleCtrl_cls::OnTextChar(wxKeyEvent& event) {
    const int c = event.GetUnicodeKey();
    if (c == ')' || c == ']' || c == '}') mCheckRequested = true;
    event.Skip();
}

void ConsoleCtrl_cls::OnTimer(wxTimerEvent&) {
    if (IsHighlighted()) RestoreHighlight();
}

void ConsoleCtrl_cls::OnCompletionMenu(wxCommandEvent& event) {
    if (event.GetId() == CommandId::kCompletionNext) {
        // The page on show is still open while its entry is handled.
        CallAfter([this] { mPopup.ShowNextPage(); });
        return;
    }
    const wxString item = mPopup.DisplayItemOfEntry(event.GetId() - CommandId::kCompletionFirst);
    if (!item.empty() && mView == ConsoleView::LuaConsole) CompleteLua(item);
}

void ConsoleCtrl_cls::HistoryMove(int delta) {
    const wxString recalled = mConsole.HistoryMove(delta);
    ReplaceCaretLine(recalled, static_cast<long>(recalled.length()));
}

void ConsoleCtrl_cls::OnIdle(wxIdleEvent& event) {
    if (mConsole.IsRunning()) {
        event.Skip();
        return;
    }
    if (!mPendingCommand.empty()) RunCommand();
    FlushOutput();
    if (mCheckRequested) {
        HighlightMatchingBracket();
        mCheckRequested = false;
    }
    event.Skip();
}

void ConsoleCtrl_cls::RunCommand() {
    const wxString command = mPendingCommand;
    mPendingCommand.clear();
    wxString output;
    {
        RunningCommandFilter filter(mEditor, mConsole);
        AbortRequested = false;
        output = mConsole.Run(command);
        AbortRequested = false;
    }
    AppendOutput(output);
    FlushOutput();
}

void ConsoleCtrl_cls::PumpWhileRunning() {
    AppHooks::PollAbortClick();
    if (AbortRequested.load()) mConsole.RequestInterrupt();
    // Drawing and input only: no timers, no idle work and no worker results,
    // which could start other work on the scene under the command.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> ownLoop; // when nothing runs a loop (a tool, a test)
    if (!loop && wxTheApp && wxTheApp->GetTraits()) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
    }
    if (loop) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    if (AbortRequested.load()) mConsole.RequestInterrupt();
}

void ConsoleCtrl_cls::AppendOutput(const wxString& text) {
    mPendingOutput << text;
}

void ConsoleCtrl_cls::FlushOutput() {
    if (mPendingOutput.empty()) return;
    wxString text;
    text.swap(mPendingOutput);
    // Output is no edit of the user's: it takes no room in the control's undo list.
    mEditor->BeginSuppressUndo();
    mEditor->SetInsertionPointEnd();
    mEditor->WriteText(text);
    mLinesSinceTrim += static_cast<long>(text.Freq('\n'));
    if (mLinesSinceTrim >= kScrollBackLines / 10) {
        mLinesSinceTrim = 0;
        const long lines = mEditor->GetNumberOfLines();
        // Cut by a fifth at a time, so that trimming costs little per line.
        if (lines > kScrollBackLines)
            mEditor->Remove(0, mEditor->XYToPosition(0, lines - kScrollBackLines * 4 / 5));
    }
    mEditor->EndSuppressUndo();
    mEditor->SetInsertionPointEnd();
    mEditor->ShowPosition(mEditor->GetLastPosition());
}

wxString ConsoleCtrl_cls::LayoutText() const {
    // The root of the panel tree is the splitter whose parent is the frame.
    wxWindow* w = GetParentSplitter();
    if (!w) return wxString();
    while (w->GetParent() && !w->GetParent()->IsTopLevel())
        w = w->GetParent();
    wxString out;
    static_cast<SplittableWindow_cls*>(w)->WriteLayout(out);
    return out;
}

void ConsoleCtrl_cls::SetViewText(const wxString& text) {
    mEditor->SetValue(text);
    ApplyDefaultStyle();
}

void ConsoleCtrl_cls::ShowLog() {
    mEditor->Clear();
    wxString text;
    // No log window in runs without the windowing side.
    if (gLogGuiEX) {
        gLogGuiEX->Flush();
        const wxArrayString& kept = gLogGuiEX->mHistory;
        for (size_t i = 0; i < kept.GetCount() && i < kLogShown; ++i)
            text << kept[i];
        if (kept.GetCount() >= kLogShown) text << kLogOverflowNote;
    }
    SetViewText(text);
}

void ConsoleCtrl_cls::OnRefreshWord(const wxString& word) {
    if (word != "CONSOLE" && word != "ALL") return;
    wxString text;
    switch (mView) {
    case ConsoleView::Undo:
        REQUIRE_GLOBAL(gUndoHistory).DumpUndoList(text, kListAroundCursor);
        SetViewText(text);
        break;
    case ConsoleView::Redo:
        REQUIRE_GLOBAL(gUndoHistory).DumpRedoList(text, kListAroundCursor);
        SetViewText(text);
        break;
    case ConsoleView::Windows:
        SetViewText(LayoutText());
        break;
    case ConsoleView::Log:
        ShowLog();
        break;
    case ConsoleView::LuaConsole:
        break; // the console text is never rebuilt
    }
}

void ConsoleCtrl_cls::OnViewChoice(wxCommandEvent& event) {
    const int index = mViewLabels.Index(mViewChoice->GetValue());
    if (index == wxNOT_FOUND) return;
    mView = static_cast<ConsoleView>(index);
    wxString text;
    switch (mView) {
    case ConsoleView::Undo:
        REQUIRE_GLOBAL(gUndoHistory).DumpUndoList(text, kWholeList);
        SetViewText(text);
        break;
    case ConsoleView::Redo:
        REQUIRE_GLOBAL(gUndoHistory).DumpRedoList(text, kWholeList);
        SetViewText(text);
        break;
    case ConsoleView::LuaConsole:
        SetViewText(wxString());
        break;
    case ConsoleView::Windows:
        SetViewText(LayoutText());
        break;
    case ConsoleView::Log:
        SetViewText(wxString());
        OnRefreshWord("ALL");
        break;
    }
    event.Skip();
}

void ConsoleCtrl_cls::OnLogButton(wxCommandEvent&) {
    wxMenu menu;
    menu.Append(CommandId::kConsoleClearLog, _("Clear Log"));
    menu.Append(CommandId::kConsoleUpdateLog, _("Update Log"));
    mLogButton->ShowPopupMenu(this, &menu);
}

void ConsoleCtrl_cls::OnClearLog(wxCommandEvent&) {
    if (gLogGuiEX) gLogGuiEX->mHistory.Clear();
    SetViewText(wxString());
}

void ConsoleCtrl_cls::OnUpdateLog(wxCommandEvent&) {
    OnRefreshWord("ALL");
}
