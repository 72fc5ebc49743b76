#include "core/clsusermessage.h"

#include <atomic>

namespace UserMessage {

namespace {
std::atomic<Sink*> sSink{nullptr};
} // namespace

Sink* SetSink(Sink* sink) {
    return sSink.exchange(sink);
}

Sink* GetSink() {
    return sSink.load();
}

void Tell(Kind kind, const wxString& title, const wxString& text) {
    if (Sink* sink = sSink.load()) sink->Tell(kind, title, text);
}

Answer Ask(const Question& question) {
    Sink* sink = sSink.load();
    return sink ? sink->Ask(question) : question.fallback;
}

} // namespace UserMessage
