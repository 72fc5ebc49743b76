#pragma once
// What one read of project text did not understand: blocks of kinds this
// build does not have, lines nobody took, a damaged window layout. The readers
// note them while a report is open; the one who started the read logs the
// report once and tells the user. Main thread only, like every project read.
#include <vector>

#include <wx/string.h>

class LoadReport {
public:
    // A report opened while another is open adds to the outer one.
    LoadReport();
    ~LoadReport();
    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    // A block of a kind this build cannot make: family is the reader's word
    // for it ("object", "modifier", "filter" ...), lines counts the block's
    // lines with its opening line; kept tells whether the block is written
    // back unchanged at the next save.
    static void NoteUnknownKind(const wxString& family, const wxString& className, int lines, bool kept);
    // A line that no owner took.
    static void NoteLineNotUnderstood(const wxString& line);
    // A settings line whose key its list does not have.
    static void NoteUnknownSetting(const wxString& listName, const wxString& key);
    // A part that was not applied because it is damaged.
    static void NoteDamage(const wxString& what);
    // Whether a report is open (the readers then leave their own records to it).
    static bool IsOpen();

    bool IsEmpty() const;
    // One log record per unknown kind (with its line count), one for the
    // lines nobody took, one per damaged part.
    void Log(const wxString& source) const;
    // The text shown to the user once after the read; empty when all was understood.
    wxString UserText(const wxString& source) const;

private:
    struct Kind {
        wxString family;
        wxString className;
        int blocks = 0;
        int lines = 0;
        bool kept = true;
    };
    std::vector<Kind> mKinds;
    int mLinesNotUnderstood = 0;
    wxString mFirstLineNotUnderstood;
    int mUnknownSettings = 0;
    std::vector<wxString> mDamage;
    bool mOwner = false;
};
