/*
 * Adds a heading with a toggle that folds a panel section. The list of closed names is the state:
 * the constructor reads it for the icon, OnToggle() updates it, and ApplyState() makes the
 * section's visibility follow it. The constructor does not hide the section itself, so a section
 * listed as closed needs an ApplyState() call.
 */
#include "panel/clshideandshowbutton.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/clstokenizer.h"
#include "panel/clsmultiinputpanel.h"
#include "widgetctrl/clsbitmappanel.h"

HideAndShowButton_cls::HideAndShowButton_cls(wxArrayString& closed, MultiInputPanel_cls* sectionPanel,
                                             const wxString& sectionName)
    : closedList(closed), section(sectionPanel), name(sectionName) {
    // The toggle and label become siblings of the section, so the section must already have a
    // parent.
    wxWindow* host = section->GetParent();
    toggle = new BitmapPanel_cls(host, wxID_ANY, wxDefaultPosition, wxSize(20, 20));
    const wxString closedIcon = "wxART_CLOSE", openIcon = "wxART_OPEN";
    // The order matters: image 0 is closed and image 1 is open, matching mStateIndex below and the
    // state tested in OnToggle().
    toggle->AddImageNames(closedIcon, &closedIcon);
    toggle->AddImageNames(openIcon, &openIcon);
    toggle->mSendsCommands = 1;
    toggle->mMargin = wxSize(4, 4);
    toggle->mPressHighlight = 0;
    toggle->SetToolTip(_("Open or close this section"));
    host->Bind(wxEVT_BUTTON, &HideAndShowButton_cls::OnToggle, this, toggle->GetId());
    label = new wxStaticText(host, wxID_ANY, name, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    toggle->mStateIndex = StringListContains(closedList, name) ? 0 : 1;
}

void HideAndShowButton_cls::AddToSizer(wxSizer* sizer) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(toggle, 0, wxEXPAND);
    row->Add(label, 1, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND);
}

void HideAndShowButton_cls::ApplyState() {
    const bool closed = StringListContains(closedList, name);
    // Show() and Hide() are called only when the visibility differs, so repeated calls do nothing.
    if (!closed && !section->IsShown())
        section->Show();
    else if (closed && section->IsShown())
        section->Hide();
}

void HideAndShowButton_cls::OnToggle(wxCommandEvent& event) {
    const int state = event.GetInt();
    const bool listed = StringListContains(closedList, name);
    // Testing the list first keeps a repeated event from adding the name twice or removing one
    // that is absent.
    if (state == 0 && !listed)
        closedList.Add(name);
    else if (state == 1 && listed)
        closedList.Remove(name);
    // Must come before the layout work, because sizers leave hidden windows out of their size.
    ApplyState();
    wxWindow* side = section->GetParent();
    wxWindow* parent = side ? side->GetParent() : nullptr;
    if (relayout == 1 && parent) {
        wxWindow* grand = parent->GetParent();
        if (grand) grand->Freeze();
        const wxRect r = parent->GetRect();
        // Keeps position and width and takes the new best height: 300 by 400 with a best height of
        // 250 becomes 300 by 250.
        parent->SetSize(r.x, r.y, r.width, parent->GetBestSize().y);
        if (grand) {
            grand->Layout();
            wxSizeEvent size(grand->GetSize(), grand->GetId());
            size.SetEventObject(grand);
            // Posted, not processed at once, so the size event is handled after this handler has
            // returned.
            wxPostEvent(grand->GetEventHandler(), size);
            grand->Thaw();
        }
    } else if (side) {
        side->Layout();
        if (parent) parent->Layout();
    }
}
