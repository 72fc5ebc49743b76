/*
 * Holds the process-wide notice target and status writer. The target is atomic because read
 * threads load it while it may be swapped; the sink is a plain std::function, so setting and
 * calling it belong to one thread.
 */
#include "simdata/clsreadnotice.h"

#include <atomic>

#include <wx/event.h>

#include "core/clsapphooks.h"

namespace {
std::atomic<wxEvtHandler*> sTarget{nullptr};
ReadNotice_cls::StatusSink sStatusSink;
} // namespace

wxEvtHandler* ReadNotice_cls::SetTarget(wxEvtHandler* handler) {
    return sTarget.exchange(handler);
}

wxEvtHandler* ReadNotice_cls::GetTarget() {
    return sTarget.load();
}

void ReadNotice_cls::PostReadFinished() {
    // Loaded once, so the null test and the call use the same pointer.
    wxEvtHandler* target = sTarget.load();
    if (!target) return;
    // QueueEvent takes ownership and is the thread-safe way into a handler.
    target->QueueEvent(new wxCommandEvent(wxEVT_MENU, kDataReadFinished));
}

ReadNotice_cls::StatusSink ReadNotice_cls::SetStatusSink(StatusSink sink) {
    StatusSink old = std::move(sStatusSink);
    sStatusSink = std::move(sink);
    return old;
}

void ReadNotice_cls::ShowStatus(const wxString& text) {
    if (sStatusSink) sStatusSink(text);
}

void ReadNotice_cls::WithdrawStatus(const wxString& text) {
    AppHooks::WithdrawStatusText(text, 0);
}
