#pragma once
// The one-line clipboard text by which a single colour travels between the
// colour swatches: "COLOR=" followed by blank-separated components.
#include <vector>

#include <wx/string.h>

#include "widgetctrl/clsclipboardtext.h"

// "COLOR=" and red, green and blue, each with six decimals, no line end.
wxString FormatColourClipboardText(float red, float green, float blue);

// Reads a colour clipboard text. Taken only when it begins with "COLOR=" and
// the rest holds between minCount and maxCount numbers, every one finite
// and within 0..1; otherwise false with the reason in why (for the log) and
// out left empty. The components read come back in out.
bool ParseColourClipboardText(const wxString& text, int minCount, int maxCount, std::vector<float>& out,
                              wxString* why = nullptr);
