#pragma once
// Start-up of a benchmark that draws in a real window: the GUI library with
// its display, then the benchmark's own arguments.
#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

namespace benchwindow {

// False, with a message, when there is no display to draw on.
inline bool Start(int& argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return false;
    }
    benchmark::Initialize(&argc, argv);
    return true;
}

} // namespace benchwindow
