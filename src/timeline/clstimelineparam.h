#pragma once
// The channel list of the timeline: one row per scene object and, for open
// rows, its parameter groups, attributes, data processors and channels, plus
// the scene filters. Right of the sash each row shows its keys, or the load
// state of a data object's files. Rebuilt from the scene on every paint; only
// the set of open rows is kept.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

#include "panel/clsrenamer.h"
#include "timeline/clsparamdialog.h"
#include "timeline/clsscrollpanel.h"
#include "timeline/clstimelinebase.h"

class Attribute_cls;
class Param;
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

class TimelineParam_cls : public TimelineBase_cls, public ScrollPanel_cls, public Renamer_cls {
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

    // ---- editing (clstimelineparamedit.cpp) ----
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnRenameMenu(wxCommandEvent& event);
    void OnInsertKeyMenu(wxCommandEvent& event);
    void OnValueEnter(wxCommandEvent& event);
    // The press logic of a left press and a double click: false only when a
    // row's key area was hit where no key is (the caller opens a band).
    bool HandlePress(bool add, bool range);
    // Time at the current x less time at the press x on the key axis.
    double DragTimeDelta() const;
    // The drag's time change, cut so that every selected key stays inside
    // the scene (0 to 1), where the strips show and select it.
    double ClampedDragDelta() const;
    // Opens a key dialog for the key under the point; true when one was hit.
    bool OpenKeyDialogAt(int row, const wxPoint& p);
    void BeginValueEdit(int row);
    void CommitValueEdit(const wxString& identity, bool advance);
    // Who owns a row and its path under that owner ("Box::Position::x", or
    // for a filter row "Glare::Strength::x").
    KeyOwner OwnerOfRow(int row) const;
    wxString OwnerPathOfRow(int row) const;
    // The channel of a channel row, looked up now; null for other rows and
    // for rows that vanished since the paint.
    Param* ChannelOfRow(int row) const;

    wxArrayString mOpenRows;
    // Per-paint tables, indexed by row from the first row of the whole list
    // (row paths and name rectangles are the renamer's).
    std::vector<uint8_t> mRowIsFilter;
    std::vector<wxRect> mValueRects;
    std::vector<wxRect> mButtons[TLRowButton_Count];
    std::vector<std::vector<wxRect>> mKeyRects;
    std::vector<std::vector<int>> mKeyIndices;
    int mRowCount = 0;
    bool mSashDrag = false;
    bool mKeyDrag = false;
    int mAnchor = -1;
    wxString mTextButtonPath;
    // The value box over a channel's value.
    wxWeakRef<wxTextCtrl> mValueBox;
    bool mValueOpen = false;
    bool mValueDone = false;
    wxString mValueIdentity;
    int mNextValueRow = -1;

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
    // A row label at x: drawn when the row is in sight, measured either way;
    // sets its hit rectangle and returns the text width.
    int AddLabel(PaintState& s, const wxString& text, int x, bool highlight, wxRect& rect);
    bool RowVisible(const PaintState& s) const;
    void CloseValueBox();
    bool mPaintingFilters = false;

    Timeline_cls* mTimeline; // the owning panel
    wxDECLARE_EVENT_TABLE();
};

// The command path of a row path: "FilterCtrl::" for rows under "Scene
// Filter", "SceneObjCtrl::Obj::" for the others; empty for an empty path.
wxString RowPathToCommandPath(const wxString& rowPath);

// Deletes the key of a time-dependent channel row at the current time, or
// inserts one there (of the default key type) when there is none.
void ToggleKeyAtCurrentTime(const wxString& rowPath);
// Flips "Shy=" of the first that exists: the object of that name, the
// parameter group of that path, the object's attribute, the scene filter.
void ToggleShyByPath(const wxString& rowPath);
// Sets the current time to the previous (-1) or next (+1) key of the
// channel, or to the scene's start or end when there is none.
void JumpToAdjacentKey(int direction, const wxString& rowPath);
