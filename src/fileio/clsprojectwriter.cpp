/*
 * Builds the project text by letting the registered block writers append to one string in slot
 * order, then hands its UTF-8 bytes to an atomic file write.
 */
#include "fileio/clsprojectwriter.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsconftextformat.h"
#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "fileio/clsprojectreader.h"

wxString BuildProjectText() {
    wxString out;
    out << kConfTextMarker << "\n";
    for (int slot = 0; slot < ProjectOwner_Count; ++slot) {
        const ProjectReader_cls::BlockWriter& writer =
            ProjectReader_cls::GetWriter(static_cast<ProjectOwner>(slot));
        // A slot may be cleared or hold only a reader; calling its empty writer would throw.
        if (writer) writer(out);
    }
    return out;
}

bool WriteProjectFile(wxString path) {
    const bool gui = wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI();
    if (gui) wxBeginBusyCursor();
    const bool ok = WriteFileAtomically(path, BuildProjectText().utf8_string());
    if (gui) {
        // Long enough for the busy cursor to be seen after a quick save.
        wxMilliSleep(500);
        // A failed write gets here too, so the busy cursor ends before false is returned.
        wxEndBusyCursor();
    }
    if (ok) wxLogStatus("Project saved: %s", RecordText::Path(path));
    return ok;
}
