#pragma once
// Section drag and drop: the insertion slots between sections, their text
// drop target, the drag handle of a section and the drop source of a drag.
#include <cstdint>

#include <wx/dnd.h>
#include <wx/panel.h>

#include "widgetctrl/clsbitmappanel.h"

class MNumPainBase_cls;

// A thin slot between two sections; a section dropped on it moves to its position.
class InsertTarget_cls : public wxPanel {
public:
    InsertTarget_cls(MNumPainBase_cls* owner, int listPosition);

    // Shows or clears the drop colour; true when the state changed.
    bool SetHighlighted(bool on);

    MNumPainBase_cls* ownerPanel = nullptr;
    int position = 0;
    bool highlighted = false;
};

class AcceptDropPanel_cls : public wxTextDropTarget {
public:
    explicit AcceptDropPanel_cls(InsertTarget_cls* slot) : target(slot) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

    InsertTarget_cls* target = nullptr;
};

// The handle of a section: a left press starts the drag of its item name.
class DragButton_cls : public BitmapPanel_cls {
public:
    DragButton_cls(MNumPainBase_cls* owner, const wxString& name);

    // "DraggingPanel::" + the side panel's drag prefix + "::" + item name.
    wxString DragText() const;
    // The handle and every slot back to their resting look.
    void EndDrag();
    void OnLeftDown(wxMouseEvent& event);

    MNumPainBase_cls* ownerPanel = nullptr;
    wxString itemName;

private:
    wxDECLARE_EVENT_TABLE();
};

class PanelDropSouece_cls : public wxDropSource {
public:
    PanelDropSouece_cls(wxDataObject& data, DragButton_cls* handle);
    bool GiveFeedback(wxDragResult effect) override;

    DragButton_cls* button = nullptr;
};
