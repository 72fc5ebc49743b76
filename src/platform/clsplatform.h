#pragma once
// The small layer that holds what differs between platforms: program entry
// set-up, registry values, GL entry points, paths.

class wxString;

namespace Platform {

// Switches the GUI library's assertion dialogs off and sets the log level to
// Info; called first thing in main().
void PrepareEntry();

// Registry values do not exist on this platform: every query answers -1.
long ReadRegistryNumber(const wxString& root, const wxString& key, const wxString& value);

// Address of a GL entry point by name (never null, see the GL layer for the
// availability decision).
void* GetGLProcAddress(const char* name);

// True when this thread has a GL context current (GL objects may be deleted).
bool HasCurrentGLContext();

// Folder of the running executable, without a trailing separator.
wxString GetExecutableDir();

// Joins a folder and a relative name with the platform separator.
wxString JoinPath(const wxString& dir, const wxString& name);

} // namespace Platform
