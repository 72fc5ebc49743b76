/*
 * Centres a window vertically by sharing the spare height equally between the spacers above and
 * below it, and cuts a text at its first line feed.
 */
#include "widgetctrl/clsvcenter.h"

VCenter_cls::VCenter_cls(wxWindow* window) : wxBoxSizer(wxVERTICAL) {
    AddStretchSpacer(1);
    Add(window, 0, wxEXPAND, 0);
    AddStretchSpacer(1);
}

wxString SplitFirstLine(wxString& text, wxString& firstLine) {
    const size_t nl = text.find('\n');
    if (nl == wxString::npos) {
        firstLine = text;
        text.clear();
    } else {
        firstLine = text.substr(0, nl);
        text = text.substr(nl + 1);
    }
    return firstLine;
}
