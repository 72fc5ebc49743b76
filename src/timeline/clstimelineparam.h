#pragma once
// The channel list of the timeline: one row per scene object and, for open
// rows, its parameter groups, attributes, data processors and channels, plus
// the scene filters. Right of the sash each row shows its keys, or the load
// state of a data object's files. Rebuilt from the scene on every paint; only
// the set of open rows is kept.
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>

#include "timeline/clsscrollpanel.h"
#include "timeline/clstimelinebase.h"

class Attribute_cls;
class ParamGroup;
class ParentObj_cls;
class SceneObj_cls;
class Timeline_cls;

// Button columns of a row.
enum TLRowButton : int {
    TLRowButton_Group = 0,
    TLRowButton_Link,
    TLRowButton_Shy,
    TLRowButton_Expression,
    TLRowButton_TextButton,
    TLRowButton_Time,
    TLRowButton_PrevKey,
    TLRowButton_NextKey,
    TLRowButton_KeyToggle,
    TLRowButton_Count,
};

class TimelineParam_cls : public TimelineBase_cls, public ScrollPanel_cls {
public:
    explicit TimelineParam_cls(Timeline_cls* timeline);
    ~TimelineParam_cls() override;

    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnNotify(const wxString& message, const wxString& arg);
    int RowTop(int row) const;
    // The row under a client y, or -1 above the first and below the last row.
    int RowAt(int y) const;
    bool IsOpen(const wxString& path) const;
    // The tool tip of the row button under a client point; empty elsewhere.
    wxString ButtonTipAt(const wxPoint& p) const;
    void ToggleOpen(const wxString& path);

    wxArrayString mOpenRows;
    // Per-paint tables, indexed by row from the first row of the whole list.
    wxArrayString mRowPaths; // followed by "End"
    std::vector<wxRect> mNameRects;
    std::vector<wxRect> mValueRects;
    std::vector<wxRect> mButtons[TLRowButton_Count];
    std::vector<std::vector<wxRect>> mKeyRects;
    std::vector<std::vector<int>> mKeyIndices;
    int mRowCount = 0;
    bool mSashDrag = false;

private:
    struct PaintState;
    void DrawObjectRows(PaintState& s, const ParentObj_cls& parent);
    void DrawObjectRow(PaintState& s, SceneObj_cls& object);
    void DrawAttributeRow(PaintState& s, Attribute_cls& attribute, const wxString& parentPath, int indent);
    void DrawGroupRow(PaintState& s, ParamGroup& group, const wxString& parentPath, int indent);
    void DrawChannelRows(PaintState& s, ParamGroup& group, const wxString& groupPath);
    void DrawFilterRows(PaintState& s);
    // Starts a row: the path and empty entries in every table.
    void BeginRow(const wxString& path);
    void AddButton(PaintState& s, int column, const char* icon, int x, int y);
    bool RowVisible(const PaintState& s) const;

    Timeline_cls* mTimeline; // the owning panel
    wxDECLARE_EVENT_TABLE();
};

// The command path of a row path: "FilterCtrl::" for rows under "Scene
// Filter", "SceneObjCtrl::Obj::" for the others; empty for an empty path.
wxString RowPathToCommandPath(const wxString& rowPath);

// Deletes the key of a time-dependent channel row at the current time, or
// inserts one there (of the default key type) when there is none.
void ToggleKeyAtCurrentTime(const wxString& rowPath);
