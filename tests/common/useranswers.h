#pragma once
// What a user does in the windows of a test, without showing any modal
// dialog: file dialogs get the path the test chose, messages and questions
// are taken through the user-message sink, answered and kept, and values are
// typed into input rows and committed with Return.
#include <vector>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "common/guitestutil.h"
#include "common/usermessages.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"

namespace testutil {

// Answers modal dialogs while it lives: a file dialog selects `chosen` (or
// answers `answer` when nothing is chosen). Every text told that no test
// sink made before takes, and every question, is kept in `messages`, as a
// message box would have shown it; a question is answered `messageAnswer`
// (wxID_YES or wxID_NO; any other, such as the default OK, answers neither).
class DialogAnswers : public wxModalDialogHook {
public:
    DialogAnswers() {
        Register();
        mSink.yieldsToOuter = true;
        mSink.onTell = [this](UserMessage::Kind, const wxString&, const wxString& text) {
            messages.push_back(text);
        };
        mSink.onAsk = [this](const UserMessage::Question& question) {
            messages.push_back(question.text);
            if (messageAnswer == wxID_YES) return UserMessage::Answer::Yes;
            if (messageAnswer == wxID_NO) return UserMessage::Answer::No;
            return UserMessage::Answer::Cancel;
        };
    }
    ~DialogAnswers() override { Unregister(); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
    int Enter(wxDialog* dialog) override {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            titles.push_back(files->GetMessage());
            if (chosen.empty()) return answer;
            // The chooser selects the file once it has listed the folder.
            files->SetPath(chosen);
            PumpUntil([&] { return !files->GetPath().empty(); }, 3000);
            picked = files->GetPath();
            return wxID_OK;
        }
        // Any other modal dialog closes with the message answer.
        return messageAnswer;
    }
    void Exit(wxDialog*) override {}

    wxString chosen;
    int answer = wxID_CANCEL; // without a chosen path
    int messageAnswer = wxID_OK;
    wxString picked;
    std::vector<wxString> titles;
    std::vector<wxString> messages;

private:
    UserMessages mSink;
};

// The row of a panel that edits this item, or null.
inline MultiInputRow* RowOf(MultiInputPanel_cls* panel, const ConfItem& item) {
    if (!panel) return nullptr;
    for (size_t i = 0; i < panel->GetRowCount(); ++i)
        if (panel->GetRow(static_cast<int>(i)).item == &item) return &panel->GetRow(static_cast<int>(i));
    return nullptr;
}

// Types the texts into a row's fields (one for a single value, one per
// component of a vector) and presses Return in the last, as the user does.
// False when the row has fewer fields than texts.
inline bool TypeIntoRow(MultiInputPanel_cls* panel, MultiInputRow* row, const std::vector<wxString>& texts) {
    if (!panel || !row) return false;
    std::vector<wxWindow*> fields = row->extraControls;
    if (fields.empty() && row->mainControl) fields.push_back(row->mainControl);
    if (fields.size() < texts.size() || texts.empty()) return false;
    wxTextCtrl* last = nullptr;
    for (size_t i = 0; i < texts.size(); ++i) {
        last = dynamic_cast<wxTextCtrl*>(fields[i]);
        if (!last) return false;
        last->ChangeValue(texts[i]);
    }
    wxCommandEvent enter(wxEVT_TEXT_ENTER, last->GetId());
    enter.SetEventObject(last);
    panel->GetEventHandler()->ProcessEvent(enter);
    return true;
}

} // namespace testutil
