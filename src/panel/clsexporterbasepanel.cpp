// How the export rows of a data viewer's property page show the export state.
#include <wx/colour.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clstimectrl.h"
#include "sceneobj/dataviewer/clsexporterbase.h"
#include "panel/clsexporterbasepanel.h"

void ExporterPage::UpdateExportButton(MultiInputPanel_cls& rows) {
    // Row -1 means the button was not built. The sign test must come first, because -1 cast to
    // size_t would be a huge index.
    if (mExportButtonRow < 0 || static_cast<size_t>(mExportButtonRow) >= rows.GetRowCount()) return;
    const bool exporting = REQUIRE_GLOBAL(gTimeCtrl).mExportMode && REQUIRE_GLOBAL(gTimeCtrl).IsPlaying();
    MultiInputRow& row = rows.GetRow(mExportButtonRow);
    if (exporting && mObj.mRunning) {
        row.SetBackgroundColour(REQUIRE_GLOBAL(gColorProvider).GetColour("Active"));
    } else {
        // This branch changes state as well as colour: once export mode is off or playback has
        // stopped, refreshing the button clears mRunning.
        row.SetBackgroundColour(REQUIRE_GLOBAL(gColorProvider).GetColour("Null"));
        mObj.mRunning = false;
    }
}

void ExporterPage::CheckPathRow(MultiInputPanel_cls& rows) {
    // The input sits one row after mPathRow: with mPathRow 3 it is row 4, so at least 5 rows are
    // needed. An unset -1 would give row 0 and pass the size test, hence the separate sign test.
    const int input = mPathRow + 1;
    if (mPathRow < 0 || static_cast<size_t>(input) >= rows.GetRowCount()) return;
    MultiInputRow& row = rows.GetRow(input);
    row.SetBackgroundColour(mObj.IsExportFolderValid() ? *wxWHITE
                                                       : REQUIRE_GLOBAL(gColorProvider).GetColour("Error"));
    if (row.mainControl) row.mainControl->Refresh();
}

void ExporterPage::PressExport() {
    // Playback starts only when ToggleExport() returns true; otherwise the time control is left
    // alone here.
    if (mObj.ToggleExport()) REQUIRE_GLOBAL(gTimeCtrl).StartExportPlay(mObj.ExportsOneFile());
}
