#pragma once
// The one way the program tells the user something (information, a warning,
// an error, or a longer report such as the About text) or asks a yes/no or
// yes/no/cancel question. The application installs the sink that shows
// message boxes; tests install one that records and answers. Lower layers
// only call Tell and Ask and never open a box themselves.
//
// Threads: a sink is installed and removed on the main thread. Tell may be
// called from any thread and reaches the sink on the calling thread (the
// application's sink shows the box on the main thread); Ask belongs to the
// main thread.
#include <wx/string.h>

namespace UserMessage {

enum class Kind { Information, Warning, Error, Report };
enum class Answer { Yes, No, Cancel };

struct Question {
    wxString title;
    wxString text;
    // Shown under the text; may be empty.
    wxString detail;
    bool withCancel = false;
    // Button labels; empty ones keep the toolkit's.
    wxString yesLabel;
    wxString noLabel;
    wxString cancelLabel;
    // The answer when nobody can be asked (no sink, no windows, not the main thread).
    Answer fallback = Answer::Cancel;
};

class Sink {
public:
    virtual void Tell(Kind kind, const wxString& title, const wxString& text) = 0;
    virtual Answer Ask(const Question& question) = 0;

protected:
    ~Sink() = default;
};

// Returns the previous sink; null removes it.
Sink* SetSink(Sink* sink);
Sink* GetSink();

// Without a sink the text goes nowhere beyond the caller's own log record.
// While a HoldTells lives on the calling thread, the text waits for it.
void Tell(Kind kind, const wxString& title, const wxString& text);

// Holds what the thread tells while it lives (a paint handler, inside which
// no modal box may open); when the outermost one goes, the held texts are
// told in order on the next turn of the event loop, once the handler has
// returned (at once when no application runs). Questions are not held.
class HoldTells {
public:
    HoldTells();
    ~HoldTells();
    HoldTells(const HoldTells&) = delete;
    HoldTells& operator=(const HoldTells&) = delete;
};
// Without a sink the question takes its fallback.
Answer Ask(const Question& question);

} // namespace UserMessage
