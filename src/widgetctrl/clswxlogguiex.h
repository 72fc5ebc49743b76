#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/log.h>

// Log target that keeps the messages for the console instead of showing the
// library's message box.
class wxLogGuiEX : public wxLogGui {
public:
    // The history keeps the latest this many records and drops the oldest:
    // playback logs every step it reads, and a long session must not grow
    // without end.
    static constexpr size_t kHistoryKept = 10000;

    wxLogGuiEX() = default;
    ~wxLogGuiEX() override;

    void Flush() override;

    // Shows a record to the user while the program has no console: after
    // each flush (main thread) it gets the last of the most severe records
    // of that flush. Returns the shower it replaces.
    using RecordShower = std::function<void(const wxString& record)>;
    static RecordShower SetRecordShower(RecordShower shower);

    wxArrayString mHistory;
};

// The active log target while the GUI runs; owned by the program-wide objects.
inline wxLogGuiEX* gLogGuiEX = nullptr;
