#pragma once
// How the values of settings lines are read. Texts that Morvalen writes begin
// with a marker line and escape backslashes, line feeds and carriage returns
// reversibly, so they read back byte for byte. Texts without the marker
// (hand-written files, files in the plain format) keep every backslash
// of a value except "\n", which stands for a line feed.
#include <wx/string.h>

enum class ConfTextFormat { Escaped, Plain };

// The first line Morvalen's writers put at the head of every project,
// configure and layout text. It begins with "--", so readers that do not know
// it drop it as a comment.
extern const char* const kConfTextMarker;

// True when the line is the marker (a trailing CR or a leading byte-order
// mark is tolerated).
bool IsConfTextMarker(const wxString& line);

// The format in which settings lines are read on the calling thread. Without
// a scope it is Escaped: undo records, clipboard texts and internal copies are
// all written by the program itself.
ConfTextFormat CurrentConfTextFormat();

// Sets the reading format of the calling thread for its lifetime.
class ConfTextFormatScope {
public:
    explicit ConfTextFormatScope(ConfTextFormat format);
    ~ConfTextFormatScope();
    ConfTextFormatScope(const ConfTextFormatScope&) = delete;
    ConfTextFormatScope& operator=(const ConfTextFormatScope&) = delete;

private:
    ConfTextFormat mPrevious;
};
