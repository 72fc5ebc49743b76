/*
 * Carries a section from its drag handle to a slot between sections, with the item passed as plain
 * text. A left press on the handle runs the whole drag inside OnLeftDown; meanwhile the drop
 * source asks the owner panel to highlight a slot, and a drop hands the text and the slot's
 * position to that panel. EndDrag then resets the looks, whether or not anything was dropped.
 */
#include "panel/clsinserttarget.h"

#include <wx/dataobj.h>

#include "panel/clsmnumpainbase.h"

InsertTarget_cls::InsertTarget_cls(MNumPainBase_cls* owner, int listPosition)
    : wxPanel(owner, wxID_ANY, wxDefaultPosition, wxSize(-1, 5), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      ownerPanel(owner), position(listPosition) {
    // The window takes ownership of the drop target, so nothing here deletes it.
    SetDropTarget(new AcceptDropPanel_cls(this));
}

bool InsertTarget_cls::SetHighlighted(bool on) {
    if (highlighted == on) return false;
    SetBackgroundColour(on ? wxColour(0, 0, 0, 255) : wxNullColour);
    Refresh();
    highlighted = on;
    return true;
}

bool AcceptDropPanel_cls::OnDropText(wxCoord, wxCoord, const wxString& text) {
    if (target && target->ownerPanel) target->ownerPanel->MoveDroppedItem(text, target->position);
    return true;
}

wxBEGIN_EVENT_TABLE(DragButton_cls, BitmapPanel_cls)
    EVT_LEFT_DOWN(DragButton_cls::OnLeftDown)
wxEND_EVENT_TABLE()

DragButton_cls::DragButton_cls(MNumPainBase_cls* owner, const wxString& name)
    : BitmapPanel_cls(owner, wxID_ANY, wxDefaultPosition, wxSize(36, 18)), ownerPanel(owner), itemName(name) {
    const wxString pressed = "wxART_HANDLE_P";
    AddImageNames("wxART_HANDLE", &pressed);
}

wxString DragButton_cls::DragText() const {
    wxString text = "DraggingPanel::";
    if (ownerPanel) text << ownerPanel->dragPrefix;
    text << "::" << itemName;
    return text;
}

// Clears each slot without looking at its highlighted flag, and sets the flag too so that the next
// SetHighlighted(true) is not taken for no change.
void DragButton_cls::EndDrag() {
    mPressed = 0;
    Refresh();
    if (!ownerPanel) return;
    for (InsertTarget_cls* t : ownerPanel->insertTargets) {
        if (!t) continue;
        t->SetBackgroundColour(wxNullColour);
        t->Refresh();
        t->highlighted = false;
    }
}

void DragButton_cls::OnLeftDown(wxMouseEvent&) {
    mPressed = 1;
    Refresh();
    // DoDragDrop blocks until the drag ends, so the pressed look is painted now; the data object
    // can live on the stack for the same reason.
    Update();
    wxTextDataObject data(DragText());
    PanelDropSouece_cls source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
    EndDrag();
}

PanelDropSouece_cls::PanelDropSouece_cls(wxDataObject& data, DragButton_cls* handle)
    : wxDropSource(data, handle), button(handle) {
    SetCursor(wxDragNone, wxCursor(wxCURSOR_HAND));
}

bool PanelDropSouece_cls::GiveFeedback(wxDragResult) {
    if (button && button->ownerPanel) button->ownerPanel->HighlightInsertTarget();
    // False keeps the standard drag cursors; only the slot highlighting is added.
    return false;
}
