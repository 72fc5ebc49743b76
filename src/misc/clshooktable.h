#pragma once
// The hooks and sinks through which the lower layers reach the program: each
// is installed here, in one place, when the program-wide objects are made,
// and removed here before they go. The application controller installs
// itself as the AppHooks controller when it is made, and the first main
// window registers itself as the receiver of read and script-error notices,
// since windows are built while the start-up thread runs InstallHooks.
#include <vector>

#include <wx/string.h>

// Installs every hook over the program-wide objects, which exist.
void InstallHooks();
// Removes every hook InstallHooks installed.
void RemoveHooks();
// The names of the hooks that are not installed now, empty when all are
// (the controller's and the main window's included).
std::vector<wxString> UnsetHooks();
