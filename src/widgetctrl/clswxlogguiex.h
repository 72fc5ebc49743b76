#pragma once
#include <wx/arrstr.h>
#include <wx/log.h>

// Log target that keeps every message for the console instead of showing the
// library's message box.
class wxLogGuiEX : public wxLogGui {
public:
    wxLogGuiEX() = default;
    ~wxLogGuiEX() override;

    void Flush() override;

    wxArrayString mHistory;
};

// The active log target while the GUI runs; owned by the program-wide objects.
extern wxLogGuiEX* gLogGuiEX;
