#include "widgetctrl/clswxlogguiex.h"

wxLogGuiEX::~wxLogGuiEX() = default;

void wxLogGuiEX::Flush() {
    wxLog::Flush(); // repeated-message bookkeeping of the base; shows nothing
    for (const wxString& m : m_aMessages)
        mHistory.Add(m);
    Clear(); // messages, levels, times and the error/warning state, no dialog
}
