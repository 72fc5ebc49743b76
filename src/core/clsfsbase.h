#pragma once
// What the numbered file-name sequences share: their four texts and the
// helpers that find number fields, fill them, probe files and run index scripts.
#include <cstdint>
#include <functional>

#include <wx/string.h>

class FSBase_cls {
public:
    FSBase_cls();
    virtual ~FSBase_cls();

    wxString mPath;    // the path passed in
    wxString mPrefix;  // text before the number field (informational)
    wxString mPattern; // full name with its number field(s)
    wxString mSuffix;  // extensions after the number (informational)

    // The one place where a sequence tells the user that its first file is
    // missing: a log record and a message through the user-message sink,
    // each the operation `where` and the file's name on the next line.
    // Callable from any thread.
    static void ReportOpenFailed(const wxString& where, const wxString& name);

    // True when the name is a file that can be opened for reading.
    static bool CanOpenForReading(const wxString& name);
    // The gzip twin: the name without ".gz", or the name plus ".gz".
    static wxString GzTwin(const wxString& name);
    static bool ExistsOrGzTwin(const wxString& name);

    // Position of the first explicit field '%01d' ... '%09d' (tried in that
    // order) at or after from, with its width; wxString::npos when none.
    static size_t FindExplicitField(const wxString& text, size_t from, int32_t& width);
    // Position of the leftmost explicit field of any width at or after from.
    static size_t FindLeftmostField(const wxString& text, size_t from, int32_t& width);
    // Position and length of the first number field ("%0Nd" or "%d") at or
    // after from; wxString::npos when none.
    static size_t FindNumberField(const wxString& text, size_t from, size_t& length, int32_t& width);

    // The number as a zero-padded decimal of at least width characters (a
    // minus sign counts; width 0 gives no padding).
    static wxString FormatNumber(int64_t n, int32_t width);
    // The pattern with its first count number fields replaced by the values,
    // every other character unchanged.
    static wxString FillNumberFields(const wxString& pattern, const int64_t* values, int count);

    // The path split for numbering from the file name: every extension goes
    // to the suffix ('a/s_0012.part.dat' gives '.part.dat'), and the stem is
    // joined to its folder.
    struct NameParts {
        wxString folderStem; // folder, separator and stem
        wxString suffix;     // all extensions with their dots
    };
    static NameParts SplitName(const wxString& path);
    // Splits mPath for numbering: sets mSuffix and mPrefix and gives the
    // trailing digit run of the stem (empty when it ends in no digit). False,
    // with a log record, when the name is too long to look at.
    bool SplitTrailingNumber(wxString& run);
    // Longest folder-and-stem text whose trailing digits are looked at.
    static constexpr size_t kMaxNumberedText = 1000;
    // Longest digit run taken as the number: more would not fit the index.
    static constexpr size_t kMaxDigits = 9;

    // Counts consecutive indices 0, 1, ... for which probe succeeds, assuming
    // index 0 does and there are no gaps: probes base+100, +10, +1 (galloping).
    static int32_t GallopCount(const std::function<bool(int32_t)>& probe);

    // Runs the index script "function script(index) ... end" in a fresh
    // project Lua state with the sequence index; on success number becomes the
    // result truncated toward zero and true is returned. Errors are posted
    // with the tag "FileSequence" and leave number as it was.
    static bool RunIndexScript(const wxString& script, int32_t index, int64_t& number);
    // What runs index scripts; the scripting layer installs it at start-up.
    // Without one an index script is reported and the plain number is used.
    // Returns the previous runner.
    using IndexScriptRunner = std::function<bool(const wxString& script, int32_t index, int64_t& number)>;
    static IndexScriptRunner SetIndexScriptRunner(IndexScriptRunner runner);
};
