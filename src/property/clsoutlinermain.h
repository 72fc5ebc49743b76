#pragma once
// The outliner's tree view: one indented row per scene object in tree order,
// laid out from the live scene whenever the tree changed, with collapse toggles, an eye
// for visibility, a second eye for lights, selection, drag and drop to move
// or re-parent objects, and in-place renaming.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include "panel/clskeptpicture.h"
#include "panel/clslabelstamps.h"
#include "panel/clsrenamer.h"
#include "timeline/clsscrollpanel.h"

class Outliner_cls;
class ParentObj_cls;
class SceneObj_cls;

class OutlinerMain_cls : public wxPanel, public ScrollPanel_cls, public Renamer_cls {
public:
    explicit OutlinerMain_cls(Outliner_cls* outliner);
    ~OutlinerMain_cls() override;

    // Draws the tree, or copies the last picture when nothing it shows changed.
    void DrawTree(wxDC& dc);
    KeptPicture_cls& KeptPicture() { return mKept; }
    void OnNotify(const wxString& message, const wxString& arg);
    // "FontSize=" of the outliner, kept to the sizes icons and fonts exist in.
    int FontIndex() const;
    int RowHeight() const;

    void OnPaint(wxPaintEvent& event);
    void OnRenameMenu(wxCommandEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void HandlePress(bool add, bool range);

    wxArrayString mCollapsedRows;
    // Tables by row (names and name rectangles are the renamer's). Names and
    // depths hold every row; the rectangles are those of the last paint and
    // empty for rows out of sight.
    std::vector<int> mDepths;
    std::vector<int> mNameEnds;
    std::vector<wxRect> mGroupRects;
    std::vector<wxRect> mVisibleRects;
    std::vector<wxRect> mLightRects;
    int mRowCount = 0;
    bool mObjectDrag = false;
    int mAnchor = -1;

private:
    // Lays the rows out again when the tree, a name or the collapsed rows
    // changed since the last layout; true when it did.
    bool UpdateLayout();
    // Paints every row in sight and the drag marks; `relaid` when the layout
    // was made anew for this paint.
    void PaintTree(wxDC& dc, bool relaid);
    void LayOutRows(const ParentObj_cls& parent, int depth);
    // What every row of one paint draws with.
    struct RowPaint {
        int width;
        int fontIndex;
        int rowH;
        wxFont font;
        wxColour ground;
        wxColour active;
        wxColour basePanel;
        wxColour selected;
        wxColour text;
    };
    void DrawRow(wxDC& dc, const RowPaint& paint, int row, const SceneObj_cls* active);
    // The row under a client y from the top of the list; 0 above the first.
    int RowUnder(int y) const;

    enum Icon { Icon_GroupOpen, Icon_GroupClose, Icon_EyeOn, Icon_EyeOff, Icon_Arrow, Icon_Count };
    const wxBitmap& IconOf(Icon icon) const { return *mIcons[icon][FontIndex()]; }

    Outliner_cls* mOutliner; // the owning panel
    // The object of every row, valid while the tree revision is unchanged.
    std::vector<const SceneObj_cls*> mRowObjects;
    bool mLaidOut = false;
    uint64_t mLayoutCount = 0; // layouts made
    uint64_t mLaidOutRevision = 0;
    const ParentObj_cls* mLaidOutRoot = nullptr;
    wxArrayString mLaidOutCollapsed;
    // The rows whose rectangles the last paint filled.
    int mShownFirst = 0;
    int mShownEnd = 0;
    // Fetched once in every size; the icon set keeps them.
    const wxBitmap* mIcons[Icon_Count][7] = {};
    // The names of the rows in sight, measured and drawn once.
    LabelStamps_cls mLabels;
    // The last picture of DrawTree.
    KeptPicture_cls mKept;
    wxDECLARE_EVENT_TABLE();
};
