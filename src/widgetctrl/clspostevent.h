#pragma once
#include <wx/event.h>

class wxWindow;

// Widgets report to their parent by queuing command events, never by calling it.
void PostCommandEvent(wxWindow* window, wxEventType type, int id);
// A menu command queued on the window; safe from worker threads (the event
// carries no text, and queuing is locked by the handler).
void PostMenuCommand(wxWindow* window, int id);
