#pragma once
// Access to a program-wide object that the caller cannot do without: its
// absence is a fault of the start-up order, never a state to skip over. A
// failed check is a wx assertion (it fails the running test) and then stops
// the program, as going on would lose work silently.
#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>
#include <wx/log.h>

template <class T> T& Require(T* object, const char* name) {
    if (!object) {
        wxFAIL_MSG(wxString::Format("program-wide object %s does not exist", name));
        // No message box here: it would wait for a click that a run without a
        // user never gives.
        std::fprintf(stderr, "program-wide object %s does not exist\n", name);
        std::abort();
    }
    return *object;
}

// Require(gX) naming the view in the message.
#define REQUIRE_GLOBAL(view) Require(view, #view)
