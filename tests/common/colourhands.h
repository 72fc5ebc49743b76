#pragma once
// Answers the program's colour dialog as a user does: types the colour's hex
// code into the chooser's editor and presses Return, then "Select".
#include <wx/colour.h>
#include <wx/string.h>
#include "common/userhands.h"

#include "common/guitestutil.h"
#include "common/modalhands.h"
#include "widgetctrl/clswxcolourdialogex.h"

namespace testutil {

class ColourHands : public ModalHands {
public:
    explicit ColourHands(const wxString& hex)
        : ModalHands([hex](wxDialog*) {
              FocusedSimulator sim;
              // "Color name", its text selected; the typed code applies on
              // Return, then "Select".
              sim.Char('n', wxMOD_ALT);
              sim.Char('a', wxMOD_CONTROL);
              sim.Text(hex.utf8_str());
              sim.Char(WXK_RETURN);
              PumpEvents(100);
              sim.Char('s', wxMOD_ALT);
          }) {}
    int Enter(wxDialog* dialog) override {
        shown = gColourDialogEX->mColour;
        return ModalHands::Enter(dialog);
    }
    wxColour shown; // the colour the dialog was opened with
};

} // namespace testutil
