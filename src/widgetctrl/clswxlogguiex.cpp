#include "widgetctrl/clswxlogguiex.h"

#include <utility>

namespace {
wxLogGuiEX::RecordShower& Shower() {
    static wxLogGuiEX::RecordShower shower;
    return shower;
}

// Errors before warnings before everything else.
int Rank(int level) {
    if (level == wxLOG_Error || level == wxLOG_FatalError) return 2;
    if (level == wxLOG_Warning) return 1;
    return 0;
}
} // namespace

wxLogGuiEX::~wxLogGuiEX() = default;

wxLogGuiEX::RecordShower wxLogGuiEX::SetRecordShower(RecordShower shower) {
    RecordShower old = std::move(Shower());
    Shower() = std::move(shower);
    return old;
}

void wxLogGuiEX::Flush() {
    wxLog::Flush(); // repeated-message bookkeeping of the base; shows nothing
    // A warning is not hidden by the plain record that follows it in the same batch.
    int shown = -1;
    for (size_t i = 0; i < m_aMessages.size(); ++i) {
        mHistory.Add(m_aMessages[i]);
        if (shown < 0 || Rank(m_aSeverity[i]) >= Rank(m_aSeverity[static_cast<size_t>(shown)]))
            shown = static_cast<int>(i);
    }
    if (mHistory.size() > kHistoryKept) mHistory.RemoveAt(0, mHistory.size() - kHistoryKept);
    const wxString record = shown >= 0 ? m_aMessages[static_cast<size_t>(shown)] : wxString();
    Clear(); // messages, levels, times and the error/warning state, no dialog
    if (!record.empty() && Shower()) Shower()(record);
}
