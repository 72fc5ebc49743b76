/*
 * Colours one panel row by two status flags and repaints its main control; a null panel or a row
 * index out of range is ignored.
 */
#include "panel/clsrowstatuscolour.h"

#include <wx/colour.h>
#include <wx/window.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clsmultiinputpanel.h"

void SetRowStatusColour(MultiInputPanel_cls* panel, int rowIndex, unsigned char ok, unsigned char warning) {
    if (!panel || rowIndex < 0 || static_cast<size_t>(rowIndex) >= panel->GetRowCount()) return;
    wxColour colour(255, 255, 255);
    // ok is tested first, so ok 0 with warning 1 still gives "Error".
    if (ok == 0)
        colour = REQUIRE_GLOBAL(gColorProvider).GetColour("Error");
    else if (warning == 1)
        colour = REQUIRE_GLOBAL(gColorProvider).GetColour("Warning");
    MultiInputRow& row = panel->GetRow(rowIndex);
    row.SetBackgroundColour(colour);
    if (row.mainControl) row.mainControl->Refresh(true);
}
