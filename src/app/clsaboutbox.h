#pragma once
// The small modal dialog of the About, status and OpenGL information texts,
// and the builders of those texts.
#include <wx/dialog.h>
#include <wx/string.h>

class wxHyperlinkCtrl;
struct GLInfo;

class AboutBox_cls : public wxDialog {
public:
    AboutBox_cls(wxWindow* parent, const wxString& title, const wxString& message);

    wxHyperlinkCtrl* GetHyperlink() const { return mHyperlink; }

private:
    wxHyperlinkCtrl* mHyperlink = nullptr; // child window
};

// Address of the product's home page shown under every text.
extern const char* const kHomePageAddress;

// What the About text tells beside the library versions.
struct AboutFacts {
    long long freeMemoryBytes = -1; // -1: the query failed
    wxString osDescription;
    int processorCount = 0;
    long long initTimeParallelMs = 0;
    long long initTimeTotalMs = 0;
    // Taken from the program-wide OpenGL record once a context has filled it.
    wxString glVersion;
    wxString glRenderer;
};

// The facts of this moment: free memory, system, processor count and the
// OpenGL strings; the start-up times are passed in by their keeper.
AboutFacts CollectAboutFacts(long long initTimeParallelMs, long long initTimeTotalMs);
// The About text, one line per fact, each ended by a line break. Library
// versions are those of the linked libraries (run-time queries) or, where a
// library offers none, of the headers it was built with.
wxString BuildAboutText(const AboutFacts& facts);
// Current directory and the two system time-outs (-1: undefined).
wxString BuildStatusInfoText(const wxString& currentDir, int hungAppTimeout, int tdrDelay);
wxString BuildOpenGLInfoText(const GLInfo& info);
