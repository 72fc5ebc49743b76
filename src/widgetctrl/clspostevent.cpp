/*
 * Queues a copy of a command event on the window's handler; a null window is ignored.
 */
#include "widgetctrl/clspostevent.h"

#include <wx/window.h>

void PostCommandEvent(wxWindow* window, wxEventType type, int id) {
    if (!window) return;
    wxCommandEvent event(type, id);
    wxPostEvent(window->GetEventHandler(), event);
}

void PostMenuCommand(wxWindow* window, int id) {
    PostCommandEvent(window, wxEVT_MENU, id);
}
