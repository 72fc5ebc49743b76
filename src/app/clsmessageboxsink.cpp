/*
 * Turns the program's user messages into modal boxes. Telling and asking both check first that a
 * GUI application object exists. A told text then goes through one helper, at once or queued,
 * while a question runs in place because its caller waits for the answer.
 */
#include "app/clsmessageboxsink.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "app/clsaboutbox.h"

namespace {

bool GuiRuns() {
    return wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI();
}

// Blocks until the box is closed, so it must run on the main thread.
void Show(UserMessage::Kind kind, const wxString& title, const wxString& text) {
    long icon = wxICON_INFORMATION;
    switch (kind) {
    case UserMessage::Kind::Report: {
        AboutBox_cls box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, title, text);
        box.ShowModal();
        return;
    }
    case UserMessage::Kind::Information:
        break;
    case UserMessage::Kind::Warning:
        icon = wxICON_WARNING;
        break;
    case UserMessage::Kind::Error:
        icon = wxICON_ERROR;
        break;
    }
    wxMessageBox(text, title, wxOK | icon | wxCENTRE, nullptr);
}

} // namespace

void MessageBoxSink::Tell(UserMessage::Kind kind, const wxString& title, const wxString& text) {
    if (!GuiRuns()) return;
    // The lambda copies its strings, since the caller's may be gone when the queued call runs.
    if (wxThread::IsMain())
        Show(kind, title, text);
    else
        wxAppConsole::GetInstance()->CallAfter([kind, title, text] { Show(kind, title, text); });
}

UserMessage::Answer MessageBoxSink::Ask(const UserMessage::Question& q) {
    if (!GuiRuns() || !wxThread::IsMain()) return q.fallback;
    long style = wxYES_NO | wxICON_QUESTION;
    // Cancel becomes the default button, so a stray Enter discards nothing.
    if (q.withCancel) style |= wxCANCEL | wxCANCEL_DEFAULT;
    wxMessageDialog ask(nullptr, q.text, q.title, style);
    if (!q.detail.empty()) ask.SetExtendedMessage(q.detail);
    // An empty yesLabel keeps the standard captions, even if noLabel is set.
    if (q.withCancel && !q.yesLabel.empty())
        ask.SetYesNoCancelLabels(q.yesLabel, q.noLabel, q.cancelLabel);
    else if (!q.yesLabel.empty())
        ask.SetYesNoLabels(q.yesLabel, q.noLabel);
    switch (ask.ShowModal()) {
    case wxID_YES:
        return UserMessage::Answer::Yes;
    case wxID_NO:
        return UserMessage::Answer::No;
    default:
        return UserMessage::Answer::Cancel; // closed without an answer
    }
}
