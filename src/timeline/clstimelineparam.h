#pragma once
// The channel list of the timeline: one row per scene object and, for open
// rows, its parameter groups, attributes, data processors and channels, plus
// the scene filters. Right of the sash each row shows its keys, or the load
// state of a data object's files. The rows are laid out from the scene when
// it, the settings, the selection or the open rows changed; a paint draws the
// rows in sight only.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

#include "panel/clskeptpicture.h"
#include "panel/clslabelstamps.h"
#include "panel/clsrenamer.h"
#include "timeline/clsparamdialog.h"
#include "timeline/clsscrollpanel.h"
#include "timeline/clstimelinebase.h"

class Attribute_cls;
class IconSet;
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

    // Draws the list, or copies the last picture when nothing in sight changed.
    void Draw(wxDC& dc);
    KeptPicture_cls& KeptPicture() { return mKept; }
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
    // Tables by row from the first row of the whole list (row paths and name
    // rectangles are the renamer's), of the last paint. Rows out of sight
    // hold their hit rectangles too, measured but not drawn.
    std::vector<uint8_t> mRowIsFilter;
    std::vector<wxRect> mValueRects;
    std::vector<wxRect> mButtons[TLRowButton_Count];
    std::vector<std::vector<wxRect>> mKeyRects;
    std::vector<std::vector<int>> mKeyIndices;
    // The figure a data object's row drew at its start: what the object
    // holds, in MB as the status bar counts it; empty for other rows.
    std::vector<wxString> mDataFigures;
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
    enum RowKind : uint8_t {
        RowKind_Object,
        RowKind_Attribute,
        RowKind_Group,
        RowKind_Channel,
        RowKind_Filters
    };
    // What a row shows; the pointers stay valid while the layout does.
    struct ListRow {
        RowKind kind;
        int indent; // of attribute and group rows
        SceneObj_cls* object;
        Attribute_cls* attribute;
        ParamGroup* group;
        Param* channel;
    };
    // Lays the rows out again when anything they come from changed since
    // the last layout; true when it did.
    bool UpdateRows(const PaintState& s);
    // Everything but the current time: rows in sight, sash, bar and band.
    void Paint(PaintState& s);
    void LayOutObjectRows(const PaintState& s, const ParentObj_cls& parent);
    void LayOutObjectRow(const PaintState& s, SceneObj_cls& object);
    void LayOutAttributeRow(const PaintState& s, Attribute_cls& attribute, const wxString& parentPath,
                            int indent);
    void LayOutGroupRow(const PaintState& s, ParamGroup& group, const wxString& parentPath, int indent);
    void LayOutFilterRows(const PaintState& s);
    void AddRow(const wxString& path, const ListRow& row);
    void DrawRow(PaintState& s, int row);
    void DrawObjectRow(PaintState& s, size_t r, SceneObj_cls& object);
    void DrawAttributeRow(PaintState& s, size_t r, Attribute_cls& attribute);
    void DrawGroupRow(PaintState& s, size_t r, ParamGroup& group, int indent);
    void DrawChannelRow(PaintState& s, size_t r, Param& channel);
    const wxBitmap& RowIcon(int font, const char* icon);
    void AddButton(PaintState& s, size_t r, int column, const char* icon, int x, int y);
    // Draws a row label at x and sets its hit rectangle; returns the text width.
    int AddLabel(PaintState& s, const wxString& text, int x, const wxColour& colour, bool highlight,
                 wxRect& rect);
    void CloseValueBox();
    bool mLayingOutFilters = false;

    std::vector<ListRow> mRows;
    // What the rows were laid out from.
    bool mRowsValid = false;
    uint64_t mRowsLayoutCount = 0; // layouts made
    uint64_t mRowsTreeRevision = 0;
    uint64_t mRowsSettingsCount = 0;
    const ParentObj_cls* mRowsRoot = nullptr;
    wxArrayString mRowsOpen;
    std::vector<SceneObj_cls*> mRowsSelection;
    bool mRowsKilroy = false;
    bool mRowsTimeDepend = false;
    bool mRowsSelectOnly = false;
    LabelStamps_cls mLabels;
    KeptPicture_cls mKept; // the last picture of Draw
    // The row icons in the font size of mIconsFont, by icon name (the names
    // are literals).
    std::unordered_map<const char*, const wxBitmap*> mIcons;
    int mIconsFont = -1;
    const IconSet* mIconsSet = nullptr;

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
