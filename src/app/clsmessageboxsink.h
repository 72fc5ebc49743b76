#pragma once
// The application's user-message sink: message boxes while the GUI runs.
// A text told from another thread is shown on the main thread once it gets
// there; a question asked where no box can open takes its fallback.
#include "core/clsusermessage.h"

class MessageBoxSink : public UserMessage::Sink {
public:
    void Tell(UserMessage::Kind kind, const wxString& title, const wxString& text) override;
    UserMessage::Answer Ask(const UserMessage::Question& question) override;
};
