#pragma once
#include <wx/string.h>

class wxWindow;

// Owner of one tool window of the frame family: creates it on demand and
// forwards refresh keys to it while it exists.
class FrameEXController_cls {
public:
    virtual ~FrameEXController_cls() = default;
    virtual wxWindow* ShowWindow() = 0;
    virtual void RefreshWindow(wxString name) = 0;
};
