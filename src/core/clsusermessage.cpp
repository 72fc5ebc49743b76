/*
 * Passes messages and questions to one process-wide sink, kept in an atomic pointer. The hold
 * depth and the queue are per thread, so a hold delays only texts told on its own thread.
 */
#include "core/clsusermessage.h"

#include <atomic>
#include <vector>

#include <wx/app.h>

namespace UserMessage {

namespace {
std::atomic<Sink*> sSink{nullptr};

struct HeldText {
    Kind kind;
    wxString title;
    wxString text;
};
thread_local int tHoldDepth = 0;
thread_local std::vector<HeldText> tHeld;

void TellNow(Kind kind, const wxString& title, const wxString& text) {
    if (Sink* sink = sSink.load()) sink->Tell(kind, title, text);
}
} // namespace

HoldTells::HoldTells() {
    ++tHoldDepth;
}

HoldTells::~HoldTells() {
    // With two nested holds the depth falls from 2 to 1 and the queue stays; only the fall to 0
    // delivers it.
    if (--tHoldDepth > 0 || tHeld.empty()) return;
    std::vector<HeldText> held;
    held.swap(tHeld);
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) {
        for (const HeldText& h : held)
            TellNow(h.kind, h.title, h.text);
        return;
    }
    // The lambda owns a copy because it runs after this destructor. The sink is looked up then,
    // not now.
    app->CallAfter([held] {
        for (const HeldText& h : held)
            TellNow(h.kind, h.title, h.text);
    });
}

Sink* SetSink(Sink* sink) {
    return sSink.exchange(sink);
}

Sink* GetSink() {
    return sSink.load();
}

void Tell(Kind kind, const wxString& title, const wxString& text) {
    if (tHoldDepth > 0) {
        tHeld.push_back({kind, title.Clone(), text.Clone()});
        return;
    }
    TellNow(kind, title, text);
}

Answer Ask(const Question& question) {
    Sink* sink = sSink.load();
    return sink ? sink->Ask(question) : question.fallback;
}

} // namespace UserMessage
