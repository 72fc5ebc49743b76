#pragma once
// Process-wide state that the program sets and every layer may read.
#include <atomic>

class wxString;

// Hardware threads of the machine (at least 1); set when the program-wide
// objects are made.
extern int ProcessorCount;
// Set by the abort button; asks playback and long work to stop.
extern std::atomic<bool> AbortRequested;
// A note the frame statistics line of the 3D view shows after
// "::DebugInfo::" (empty at start). Any thread may set or read it.
void SetDebugInfoText(const wxString& text);
wxString GetDebugInfoText();
