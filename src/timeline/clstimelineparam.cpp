/*
 * Lists the scene's objects, attributes, parameter groups, channels and filters as rows, with
 * names and buttons on the left and keys over time on the right. The work has two stages:
 * UpdateRows flattens the open parts of the scene into mRows when something they depend on has
 * changed, then Draw either copies a kept picture or paints the rows again. Painting also fills
 * the hit rectangles, stored by row index. Open rows are remembered by path in mOpenRows, so
 * OnNotify has to follow renames and deletions.
 */
#include "timeline/clstimelineparam.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/pen.h>
#include <wx/translation.h>

#include "platform/clsplatform.h"
#include "sceneobj/clskeypath.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "filter/clsfilterctrl.h"
#include "modifier/clssequenceremap.h"
#include "param/clscolorprovider.h"
#include "panel/clsgreypenpair.h"
#include "panel/clsiconset.h"
#include "widgetctrl/clsuifonts.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "simdata/clsdatasequence.h"
#include "timeline/clsaactrl.h"
#include "timeline/clskeydraw.h"
#include "timeline/clstimeline.h"

namespace {
const wxString kSceneFilter = "Scene Filter";

// Whether the channel has a key at t, found by halving: a paint asks for
// every channel in sight, and a channel may hold many keys.
bool KeyAtTime(const Param& channel, double t) {
    // Only the key at the index found and the one before it are compared with t. A negative index
    // skips the loop, so the answer is then false.
    const int last = channel.FindSegment(t);
    const std::vector<Key>& keys = channel.GetKeys();
    for (int i = last; i >= 0 && i >= last - 1; --i)
        if (Param::SameTime(t, keys[static_cast<size_t>(i)].mTime)) return true;
    return false;
}
} // namespace

// What one paint needs while it walks the scene.
struct TimelineParam_cls::PaintState {
    // Draw fills the fields from here to now by position, so adding or moving one among them means
    // changing the list in its state lambda as well.
    wxDC& dc;
    int rowH;
    int font;
    int sashX;
    int width;
    int height;
    int top = 0;
    // This flag and the next two hide rows: shy ones, those with nothing animated, and objects
    // that are not selected. They act while rows are laid out, not while they are drawn.
    bool kilroy;
    bool timeDepend;
    bool selectOnly;
    double waStart;
    double waEnd;
    // Read from the time control, not from mCurrentTime, which can hold a dragged time. Channel
    // values and the key tick are taken at this time.
    double now;
    double dragOffset = 0.0; // of the selected keys while a key drag runs
    bool shown = false;      // the row being drawn is in sight
    bool unsteady = false;   // a row in sight shows what may change unseen
    wxFont labelFont{};
    wxColour ground{};    // the list's background
    wxColour highlight{}; // behind the active object's name
    wxColour text{};
    wxColour selected{};
};

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineParam_cls, TimelineBase_cls)
    EVT_PAINT(TimelineParam_cls::OnPaint)
    EVT_MOUSE_EVENTS(TimelineParam_cls::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(TimelineParam_cls::OnCaptureLost)
    EVT_KEY_DOWN(TimelineParam_cls::OnKeyDown)
    EVT_IDLE(TimelineParam_cls::OnIdle)
    EVT_TEXT_ENTER(wxID_ANY, TimelineParam_cls::OnValueEnter)
    EVT_MENU(CommandId::kMenuRename, TimelineParam_cls::OnRenameMenu)
    EVT_MENU(CommandId::kMenuInsertKey, TimelineParam_cls::OnInsertKeyMenu)
wxEND_EVENT_TABLE()
// clang-format on

TimelineParam_cls::TimelineParam_cls(Timeline_cls* timeline)
    : TimelineBase_cls(timeline, timeline, timeline, TLStripKind_ChannelList, wxDefaultSize),
      ScrollPanel_cls(this), mTimeline(timeline) {
    mRightMargin = 18;
    // Replaces the grey that the base constructor set through InitPanel, so it has to run after
    // that constructor.
    Platform::SetDrawnBackground(*this, REQUIRE_GLOBAL(gColorProvider).GetColour("EditPanel"));
}

TimelineParam_cls::~TimelineParam_cls() {
    CloseValueBox();
}

// Turns a row's path into the path that key commands take. "Scene Filter::Blur::Radius" becomes
// "FilterCtrl::Blur::Radius", while "Cube::Position::X" becomes
// "SceneObjCtrl::Obj::Cube::Position::X". An empty path stays empty.
wxString RowPathToCommandPath(const wxString& rowPath) {
    if (rowPath.empty()) return wxString();
    wxString rest = rowPath;
    const wxString first = TakeFirstToken(rest, "::");
    if (first == kSceneFilter) return "FilterCtrl::" + rest;
    return "SceneObjCtrl::Obj::" + rowPath;
}

// Deletes the key at the current time if there is one, otherwise inserts one with the default type
// and ease. Nothing happens when the path finds no channel or the channel is not time dependent.
void ToggleKeyAtCurrentTime(const wxString& rowPath) {
    Param* channel = FindParamByPath(rowPath);
    if (!channel || !channel->IsTimeDependent()) return;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const wxString path = RowPathToCommandPath(rowPath);
    for (const Key& k : channel->GetKeys())
        if (std::fabs(k.mTime - t) <= 1e-6) {
            // Returning at once matters: the deletion may change the very list of keys the loop is
            // walking.
            channel->DeleteKeyAt(t, path, false); // the channel's last key stays
            return;
        }
    int type = 0;
    double ease = 1.0;
    time.GetDefaultKey(type, ease);
    channel->InsertKeyAtTime(t, path, type, ease, false);
}

// mOffset is added, so it is negative when the list is scrolled down: with rows of 20 pixels and
// an offset of -30, row 2 starts at 10.
int TimelineParam_cls::RowTop(int row) const {
    return row * mTimeline->GetRowHeight() + static_cast<int>(mOffset);
}

// The inverse of RowTop: with rows of 20 pixels and an offset of -30, y 10 gives 40 / 20, row 2.
// Above the first row or below the last it returns -1.
int TimelineParam_cls::RowAt(int y) const {
    const int rowH = mTimeline->GetRowHeight();
    const double r = std::floor((static_cast<double>(y) - mOffset) / rowH);
    // Tested as a double before the cast, since a value out of int range must not be cast. The
    // negated test also turns away NaN, which a zero row height could give.
    if (!(r >= 0.0) || r >= mRowCount) return -1;
    return static_cast<int>(r);
}

bool TimelineParam_cls::IsOpen(const wxString& path) const {
    return mOpenRows.Index(path) != wxNOT_FOUND;
}

void TimelineParam_cls::ToggleOpen(const wxString& path) {
    const int i = mOpenRows.Index(path);
    if (i == wxNOT_FOUND)
        mOpenRows.Add(path);
    else
        mOpenRows.RemoveAt(static_cast<size_t>(i));
}

void TimelineParam_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

// Rebuilds mRows when the tree, a setting, a view flag, the open rows or the selection differs
// from the last layout, and returns whether it did. The rows hold bare pointers to objects, groups
// and channels, so anything new that adds, removes or hides rows must be part of this comparison,
// or a paint could follow a stale pointer.
bool TimelineParam_cls::UpdateRows(const PaintState& s) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    const ParentObj_cls& root = scene.mRoot;
    // Whatever a row comes from is counted by one of these: the tree by its
    // revision, every setting (names, shy and time flags, attributes and
    // filters made or gone) by the settings count.
    const uint64_t tree = ParentObj_cls::TreeRevision();
    const uint64_t settings = ConfItem::AnyChangeCount();
    if (mRowsValid && tree == mRowsTreeRevision && settings == mRowsSettingsCount && &root == mRowsRoot &&
        s.kilroy == mRowsKilroy && s.timeDepend == mRowsTimeDepend && s.selectOnly == mRowsSelectOnly &&
        mRowsOpen == mOpenRows && mRowsSelection == scene.GetSelection())
        return false;
    mRowsValid = true;
    // Part of the kept picture's key. The hit rectangles are blanked below, and the new count
    // forces the paint that fills them again.
    ++mRowsLayoutCount;
    mRowsTreeRevision = tree;
    mRowsSettingsCount = settings;
    mRowsRoot = &root;
    mRowsKilroy = s.kilroy;
    mRowsTimeDepend = s.timeDepend;
    mRowsSelectOnly = s.selectOnly;
    mRowsOpen = mOpenRows;
    mRowsSelection = scene.GetSelection();

    mRows.clear();
    mRowPaths.Clear();
    mRowIsFilter.clear();
    LayOutObjectRows(s, root);
    // Filters are laid out by the same LayOutAttributeRow as an object's attributes; the flag lets
    // AddRow mark which rows are theirs.
    mLayingOutFilters = true;
    LayOutFilterRows(s);
    mLayingOutFilters = false;
    mRowCount = static_cast<int>(mRows.size());
    // An extra path after the last row, so mRowPaths is one longer than mRows. The row count is
    // taken from mRows, before this.
    mRowPaths.Add("End");
    const size_t n = mRows.size();
    // The per-row arrays below all get one entry for each row, because the drawing code indexes
    // them by row without checking.
    mNameRects.assign(n, wxRect());
    mValueRects.assign(n, wxRect());
    for (auto& column : mButtons)
        column.assign(n, wxRect());
    mKeyRects.assign(n, std::vector<wxRect>());
    mKeyIndices.assign(n, std::vector<int>());
    mDataFigures.assign(n, wxString());
    return true;
}

// The one place rows are appended: mRows, mRowPaths and mRowIsFilter have to grow together so that
// an index means the same row in all three.
void TimelineParam_cls::AddRow(const wxString& path, const ListRow& row) {
    mRows.push_back(row);
    mRowPaths.Add(path);
    mRowIsFilter.push_back(mLayingOutFilters ? 1 : 0);
}

const wxBitmap& TimelineParam_cls::RowIcon(int font, const char* icon) {
    // Looked up once in each font size: the names are literals, and a lookup
    // by name costs more than drawing the icon.
    if (font != mIconsFont || gIconSet != mIconsSet) {
        // The map holds addresses of bitmaps, not copies. Entries from another font size or icon
        // set would draw the wrong size or point into a set no longer in use.
        mIcons.clear();
        mIconsFont = font;
        mIconsSet = gIconSet;
    }
    auto it = mIcons.find(icon);
    if (it == mIcons.end()) it = mIcons.emplace(icon, &GetPCIcon(icon, font)).first;
    return *it->second;
}

void TimelineParam_cls::AddButton(PaintState& s, size_t r, int column, const char* icon, int x, int y) {
    const wxBitmap& bitmap = RowIcon(s.font, icon);
    if (!s.shown) {
        // Out of sight: the button keeps its place for hit tests, undrawn.
        mButtons[column][r] = wxRect(wxPoint(x, y), bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0));
        return;
    }
    // The drawn button's rectangle comes from DrawRowIcon itself, which must add one to the vector
    // on each call for front() to be valid.
    std::vector<wxRect> one;
    DrawRowIcon(one, s.dc, bitmap, x, y);
    mButtons[column][r] = one.front();
}

// Returns the text's true width, which DrawGroupRow uses to place its buttons, while the hit
// rectangle is at least 30 pixels wide so that short names can still be clicked. The highlight is
// painted with whatever brush the DC holds, so callers must leave the highlight brush and a
// transparent pen selected.
int TimelineParam_cls::AddLabel(PaintState& s, const wxString& text, int x, const wxColour& colour,
                                bool highlight, wxRect& rect) {
    const wxSize size = mLabels.Measure(text, s.labelFont);
    rect = wxRect(x, s.top, std::max(30, size.x), size.y);
    if (!s.shown) return size.x; // out of sight: measured for its hit rectangle only
    if (highlight) s.dc.DrawRectangle(x - 4, s.top, size.x + 8, size.y);
    mLabels.Draw(s.dc, text, x, s.top, s.labelFont, colour, highlight ? s.highlight : s.ground);
    return size.x;
}

// Order matters here: geometry and client size first, since TimeToX depends on them, then the row
// layout, then the key, which includes the layout count. When the kept picture is copied, DrawRow
// does not run and the hit rectangles stay as the last paint left them, which is right only while
// the key covers all that moves them.
void TimelineParam_cls::Draw(wxDC& dc) {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    const wxSize client = GetClientSize();
    mWidth = client.x;
    mHeight = client.y;
    mClientW = client.x;
    SetClientHeight(client.y);
    const int font = mTimeline->GetFontIndex();
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // Builds the same state for either target: the panel's own DC, or the bitmap on which the kept
    // picture is painted.
    const auto state = [&](wxDC& target) {
        return PaintState{target,
                          mTimeline->GetRowHeight(),
                          font,
                          static_cast<int>(std::max<long long>(0, mTimeline->mSashX.GetInt())),
                          client.x,
                          client.y,
                          0,
                          mTimeline->mKilroy.GetInt() != 0,
                          mTimeline->mTimeDepend.GetInt() != 0,
                          mTimeline->mSelectOnly.GetInt() != 0,
                          mWAStart,
                          mWAEnd,
                          time.GetCurrentTime(false)};
    };
    const PaintState probe = state(dc);
    UpdateRows(probe);

    // Everything the rows in sight show: the rows by their layout, names,
    // flags and colours by the settings count, keys and their selection by
    // the key count. A paint of the same copies the kept picture.
    KeptPicture_cls::Key key;
    // Anything new that a row's look or place depends on has to be added to this key, or an old
    // picture will be copied after it changes.
    key.Add(font).Add(probe.rowH).Add(probe.sashX).Add(mOffset).Add(mRowsLayoutCount);
    key.Add(ConfItem::AnyChangeCount()).Add(Param::AnyKeyChangeCount());
    key.Add(mVisibleStart).Add(mVisibleEnd).Add(mWAStart).Add(mWAEnd).Add(probe.now).Add(mCurrentTime);
    key.Add(mNormalised).Add(mLeftMargin).Add(mRightMargin).Add(mBarHover).Add(GetBackgroundColour());
    key.Add(REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject());
    // Drags, the band and an open rename box show more than the rows.
    const bool steady = !mSashDrag && !mKeyDrag && !mRubberBand && !mBarDrag && !(renaming && editor);
    if (!steady) {
        // The kept picture is dropped, so the first paint after the drag or rename draws
        // everything afresh.
        mKept.Forget();
        PaintState s = state(dc);
        Paint(s);
    } else if (!mKept.Reuse(dc, client, key)) {
        PaintState s = state(mKept.Begin(client));
        Paint(s);
        // unsteady is known only once Paint has visited the rows, so it is read here and not when
        // the state is built.
        mKept.End(dc, key, !s.unsteady);
    }
    // Stroked, so drawn onto the panel itself: edges of strokes come out
    // differently on a bitmap.
    DrawCurrentTime(dc, probe.sashX);
}

// Paints the whole list onto s.dc, which is the panel or the kept bitmap. The colours and font
// that the rows share are fetched once here, and the pen and brush set before the loop are the
// ones AddLabel relies on.
void TimelineParam_cls::Paint(PaintState& s) {
    wxDC& dc = s.dc;
    if (mKeyDrag) s.dragOffset = ClampedDragDelta();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(UiFont(s.font));
    // The measuring DC is given the same font as the drawing one, so widths measured on it match
    // the text drawn.
    mTimeline->mMeasureDC.SetFont(UiFont(s.font));
    s.labelFont = dc.GetFont();
    s.ground = GetBackgroundColour();
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    s.highlight = colours.GetColour("Active");
    s.text = colours.GetColour("Text");
    s.selected = colours.GetColour("Selected");
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBackground(wxBrush(s.ground));
    dc.Clear();
    dc.SetBrush(wxBrush(s.highlight));

    // Only the rows in sight are drawn; the others get their hit rectangles.
    for (int r = 0; r < mRowCount; ++r)
        DrawRow(s, r);
    // Counts every row, in sight or not: 40 rows of 18 pixels make 720.
    mContentH = s.rowH * mRowCount;

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(mSashDrag ? wxColour(240, 255, 255) : *wxBLACK));
    dc.DrawRectangle(s.sashX, 0, 1, s.height);
    DrawScrollBar(dc, mRubberBand);
    if (mRubberBand) {
        wxRect band(mPress, mCurrent);
        // Cuts the band to the key area, so it never covers the names left of the sash. Its
        // corners may come in either order, as the band can be dragged in any direction.
        band.Intersect(wxRect(wxPoint(s.sashX + 2, 0), wxPoint(s.width - 14, s.height - 1)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(REQUIRE_GLOBAL(gGreyPenPair).penLong);
        dc.DrawRectangle(band);
    }
}

// Walks the object tree depth first and adds a row for each object that passes the view flags. The
// tests add up: with all three flags set, an object must be not shy, animated and selected.
void TimelineParam_cls::LayOutObjectRows(const PaintState& s, const ParentObj_cls& parent) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        SceneObj_cls& object = *parent.GetChild(i);
        bool hidden = s.kilroy && object.mShy.GetInt() != 0;
        if (!hidden && s.timeDepend) {
            bool animated = object.HasAnimatedAttributes();
            for (int g = 0; g < object.GetGroupCount() && !animated; ++g)
                animated = object.GetGroup(g)->IsTimeDependent();
            hidden = !animated;
        }
        if (!hidden && s.selectOnly) hidden = !REQUIRE_GLOBAL(gSceneObjCtrl).IsSelected(&object);
        if (!hidden) LayOutObjectRow(s, object);
        // Children are visited even when their parent is hidden or closed, so an animated child of
        // a still parent keeps its row. Objects at any depth get indent 0.
        LayOutObjectRows(s, object);
    }
}

// An object's path is just its name, and the paths of the rows below it start with that name.
// Nothing below a closed object is laid out.
void TimelineParam_cls::LayOutObjectRow(const PaintState& s, SceneObj_cls& object) {
    const wxString path = object.GetName();
    AddRow(path, ListRow{RowKind_Object, 0, &object, nullptr, nullptr, nullptr});
    if (!IsOpen(path)) return;
    for (int g = 0; g < object.GetGroupCount(); ++g)
        LayOutGroupRow(s, *object.GetGroup(g), path, 16);
    for (int a = 0; a < object.GetAttributeCount(); ++a)
        LayOutAttributeRow(s, *object.GetAttributeAt(a), path, 16);
    for (int d = 0; d < object.GetDataProcCount(); ++d)
        LayOutAttributeRow(s, *object.GetDataProcAt(d), path, 16);
}

// Serves attributes, data processors and scene filters alike. Returning before AddRow leaves out
// the attribute's groups and channels too, so a shy attribute hides all that is under it.
void TimelineParam_cls::LayOutAttributeRow(const PaintState& s, Attribute_cls& attribute,
                                           const wxString& parentPath, int indent) {
    const wxString path = parentPath + "::" + attribute.GetName();
    if (s.kilroy && attribute.mShy.GetInt() != 0) return;
    if (s.timeDepend) {
        bool animated = false;
        for (int g = 0; g < attribute.GetGroupCount() && !animated; ++g)
            animated = attribute.GetGroup(g)->IsTimeDependent();
        if (!animated) return;
    }
    AddRow(path, ListRow{RowKind_Attribute, indent, nullptr, &attribute, nullptr, nullptr});
    if (!IsOpen(path)) return;
    for (int g = 0; g < attribute.GetGroupCount(); ++g)
        LayOutGroupRow(s, *attribute.GetGroup(g), path, indent + 16);
}

void TimelineParam_cls::LayOutGroupRow(const PaintState& s, ParamGroup& group, const wxString& parentPath,
                                       int indent) {
    const wxString path = parentPath + "::" + group.GetName();
    if (s.kilroy && group.mShy.GetInt() != 0) return;
    if (s.timeDepend && !group.IsTimeDependent()) return;
    AddRow(path, ListRow{RowKind_Group, indent, nullptr, nullptr, &group, nullptr});
    if (!IsOpen(path)) return;
    // Once the group has passed the flags, all its channels are listed, animated or not. The row
    // keeps the channel's address inside mDims, valid only until that list changes.
    for (Param& channel : group.mDims)
        AddRow(path + "::" + channel.GetName(),
               ListRow{RowKind_Channel, indent, nullptr, nullptr, &group, &channel});
}

// With no filters there is no heading row either. Paths start with kSceneFilter, the prefix by
// which RowPathToCommandPath tells filter rows from object rows.
void TimelineParam_cls::LayOutFilterRows(const PaintState& s) {
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    if (filters.GetCount() == 0) return;
    AddRow(kSceneFilter, ListRow{RowKind_Filters, 0, nullptr, nullptr, nullptr, nullptr});
    if (!IsOpen(kSceneFilter)) return;
    for (int i = 0; i < filters.GetCount(); ++i)
        LayOutAttributeRow(s, *filters.GetFilter(i), kSceneFilter, 16);
}

void TimelineParam_cls::DrawRow(PaintState& s, int row) {
    const size_t r = static_cast<size_t>(row);
    const ListRow& entry = mRows[r];
    s.top = RowTop(row);
    // A row partly in sight counts as shown: an 18 pixel row at -10 still has 8 pixels on the
    // panel, while one starting exactly at the panel's height has none.
    s.shown = s.top + s.rowH > 0 && s.top < s.height;
    // Everything is emptied first because a row does not set every rectangle. Without this, a text
    // button that is no longer drawn would keep its old place for hit tests.
    mNameRects[r] = mValueRects[r] = wxRect();
    for (auto& column : mButtons)
        column[r] = wxRect();
    mKeyRects[r].clear();
    mKeyIndices[r].clear();
    mDataFigures[r].clear();
    switch (entry.kind) {
    case RowKind_Object:
        DrawObjectRow(s, r, *entry.object);
        break;
    case RowKind_Attribute:
        DrawAttributeRow(s, r, *entry.attribute);
        break;
    case RowKind_Group:
        DrawGroupRow(s, r, *entry.group, entry.indent);
        break;
    case RowKind_Channel:
        DrawChannelRow(s, r, *entry.channel);
        break;
    case RowKind_Filters:
        AddLabel(s, kSceneFilter, 16, s.text, false, mNameRects[r]);
        AddButton(s, r, TLRowButton_Group, IsOpen(kSceneFilter) ? "GROUP_OPEN" : "GROUP_CLOSE",
                  static_cast<int>(14 - 0.5 * s.rowH), static_cast<int>(0.2 * s.rowH + s.top));
        break;
    }
}

// Draws the name, the two buttons and, for an object with a data sequence, its load state over
// time. Selection sets the text colour and being the active object sets the highlight, so a row
// can show both. While its rename box is open, the name rectangle stays empty.
void TimelineParam_cls::DrawObjectRow(PaintState& s, size_t r, SceneObj_cls& object) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    const wxString& path = mRowPaths[r];
    const wxColour& fore = scene.IsSelected(&object) ? s.selected : s.text;
    s.dc.SetTextForeground(fore);
    // The rename box is the only text on the row it is open over.
    if (!(renaming && editor && mRenameTarget == path))
        AddLabel(s, path, s.rowH + 16, fore, scene.GetActiveObject() == &object, mNameRects[r]);
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, r, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(14 - 0.5 * s.rowH), y);
    AddButton(s, r, TLRowButton_Shy, object.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", 16, y);

    // Leaves before the sequence part, so a sequence out of sight neither costs drawing time nor
    // marks the picture as unsteady.
    if (!s.shown) return;
    if (DataSequence_cls* sequence = object.GetDataSequence()) {
        s.unsteady = true; // files load meanwhile
        ParamGroup* remap = nullptr;
        bool loop = false;
        for (int i = 0; i < object.GetDataProcCount(); ++i) {
            Attribute_cls* proc = object.GetDataProcAt(i);
            const ConfItem* valid = proc->FindItem("Validity=");
            // Skips processors that are not sequence remaps and those switched off; one without a
            // "Validity=" item counts as valid. The first that passes is used and later ones are
            // ignored. With none, remap stays null and loop false.
            if (!dynamic_cast<SequenceRemap_cls*>(proc) || (valid && valid->GetInt() == 0)) continue;
            remap = proc->FindParamGroup("Remap");
            if (const ConfItem* repeat = proc->FindItem("Repeat=")) loop = repeat->GetInt() != 0;
            break;
        }
        // Uses this panel's margins and visible range, so the sequence's frames line up with the
        // keys in the rows below.
        TimelineGeometry geometry;
        geometry.leftInset = mLeftMargin;
        geometry.rightInset = mRightMargin;
        geometry.panelWidth = s.width;
        geometry.visibleStart = mVisibleStart;
        geometry.visibleEnd = mVisibleEnd;
        // The object's own count, as the status bar sums it.
        mDataFigures[r] =
            wxString::Format("%lld", static_cast<long long>(MemoryAccount::HeldMB(object.DataBytes())));
        sequence->DrawLoadState(s.dc, geometry, mTimeline->mOffscreen, s.sashX, s.top, s.width - 12, s.rowH,
                                s.waStart, s.waEnd, remap, loop, mDataFigures[r]);
    }
}

// The fixed positions assume the indent of 16 that attribute rows are laid out with. A deeper
// nesting of attributes would need the indent passed in, as DrawGroupRow has it.
void TimelineParam_cls::DrawAttributeRow(PaintState& s, size_t r, Attribute_cls& attribute) {
    const wxString& path = mRowPaths[r];
    AddLabel(s, attribute.GetName(), s.rowH + 32, *wxBLACK, false, mNameRects[r]);
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, r, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(30 - 0.5 * s.rowH), y);
    AddButton(s, r, TLRowButton_Shy, attribute.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", 32, y);
}

// Groups sit at two depths: directly under an object the indent is 16 and b is 32; under an
// attribute they are 32 and 48.
void TimelineParam_cls::DrawGroupRow(PaintState& s, size_t r, ParamGroup& group, int indent) {
    const int b = indent + 16;
    const wxString& path = mRowPaths[r];
    const int textW = AddLabel(s, group.GetName(), s.rowH + b, *wxBLACK, false, mNameRects[r]);
    // Buttons after the name start 4 pixels past its end. With b 32, rows of 20 and a name 50
    // wide, the text runs from 52 to 102 and a is 106; at font index 3 the expression button is
    // then at 126.
    const int a = b + textW + s.rowH + 4;
    const int y = static_cast<int>(0.2 * s.rowH + s.top);
    AddButton(s, r, TLRowButton_Group, IsOpen(path) ? "GROUP_OPEN" : "GROUP_CLOSE",
              static_cast<int>(b - 2 - 0.5 * s.rowH), y);
    AddButton(s, r, TLRowButton_Shy, group.mShy.GetInt() != 0 ? "KILROY_P" : "KILROY_N", b, y);
    AddButton(s, r, TLRowButton_Link, group.IsLinked() ? "LINK" : "UNLINK", a, y);
    if (group.mUseExpr.GetInt() != 0) {
        if (s.shown) s.unsteady = true; // an expression's values may change meanwhile
        AddButton(s, r, TLRowButton_Expression, group.mExprHost ? "EXPRESSION_P" : "EXPRESSION_E",
                  a + 2 * s.font + 14, y);
        // Only groups that use an expression get this button; for the others its rectangle stays
        // empty, as DrawRow left it.
        AddButton(s, r, TLRowButton_TextButton, "TEXT_BTN_N", a + 3 * s.font + 28, y);
    } else
        AddButton(s, r, TLRowButton_Expression, "EXPRESSION_N", a + 2 * s.font + 14, y);

    if (s.shown && s.width - 12 > s.sashX) {
        // Straight onto the list, cut to the key area as the row bitmap
        // would be: a memory DC per row costs more than the row's fills.
        const int w = s.width - 12;
        s.dc.SetPen(*wxTRANSPARENT_PEN);
        s.dc.SetBrush(wxBrush(group.mColors.mBackground));
        s.dc.DrawRectangle(s.sashX, s.top, w - s.sashX, s.rowH);
        // Both ends are cut to the key area, so a work area that starts left of the visible range
        // does not paint over the names. One wholly outside gives xb <= xa and no fill.
        const int xa = std::max(TimeToX(s.waStart, s.sashX), s.sashX);
        const int xb = std::min(TimeToX(s.waEnd, s.sashX), w);
        if (xb > xa) {
            s.dc.SetBrush(wxBrush(group.mColors.mSpan, wxBRUSHSTYLE_SOLID));
            s.dc.DrawRectangle(xa, s.top, xb - xa, s.rowH);
        }
        // Puts back the brush that AddLabel expects: without it, the next active object's
        // highlight would come out in this group's colour.
        s.dc.SetBrush(wxBrush(s.highlight));
    }
}

// Shows the channel's name, its value at the current time, the key buttons and the keys. Out of
// sight it still measures and places everything for hit tests, but draws nothing.
void TimelineParam_cls::DrawChannelRow(PaintState& s, size_t r, Param& channel) {
    const int F = s.font;
    const wxColour nameColour = s.shown && channel.HasSelectedKey() ? wxColour(255, 255, 0) : *wxBLACK;
    AddLabel(s, channel.GetName(), 30, nameColour, false, mNameRects[r]);

    const bool animated = channel.IsTimeDependent();
    const bool keyHere = KeyAtTime(channel, s.now);
    // Dark grey means the channel is not animated, black that a key sits at the current time, and
    // green that it is animated with no key there.
    const wxColour valueColour =
        !animated ? wxColour(64, 64, 64) : (keyHere ? *wxBLACK : wxColour(0, 128, 0));
    const wxString value = wxString::Format("%g", channel.ValueAt(s.now));
    AddLabel(s, value, 2 * F + 58, valueColour, false, mValueRects[r]);

    // The key buttons move with the sash until it is under 180 pixels, then stay put. With the
    // sash at 300, rows of 18 and font index 3, c0 is 120 + 154 - 18 - 6 = 250 and b is 14, so the
    // buttons stand at 250, 264 and 278.
    const int c0 = static_cast<int>(std::max(s.sashX - 180, 0) + 154 - s.rowH - 2 * F);
    const int b = static_cast<int>(0.8 * s.rowH);
    AddButton(s, r, TLRowButton_Time, animated ? "TIME_P" : "TIME_N", 15 - 2 * F, s.top);
    AddButton(s, r, TLRowButton_PrevKey, animated ? "LEFT_P" : "LEFT_N", c0, s.top);
    AddButton(s, r, TLRowButton_KeyToggle, animated && keyHere ? "CHECK" : "UNCHECK", c0 + b, s.top);
    AddButton(s, r, TLRowButton_NextKey, animated ? "RIGHT_P" : "RIGHT_N", c0 + 2 * b, s.top);
    if (!s.shown) {
        // Rows out of sight still get their key rectangles, along with the index of the key each
        // one belongs to. DrawChannelKeys fills the same two arrays for a row in sight.
        if (s.width - 12 > 0 && s.rowH > 0)
            ChannelKeyRects(channel, *this, s.sashX, s.top, s.rowH, mKeyRects[r], mKeyIndices[r]);
        return;
    }
    // The owning group's expression can change these values without any count in the key changing,
    // so the picture must not be kept.
    if (channel.mOwner && channel.mOwner->mUseExpr.GetInt() != 0) s.unsteady = true;
    if (animated && channel.IsExtrapolated())
        mLabels.Draw(s.dc, "E", c0 - 12, s.top, s.labelFont, *wxBLACK, s.ground);
    DrawChannelKeys(channel, s.dc, *this, mTimeline->mOffscreen, s.dragOffset, s.sashX, s.top, s.width - 12,
                    s.rowH, s.waStart, s.waEnd, mKeyRects[r], mKeyIndices[r]);
}

// Finds the row under the pointer, then tests that row's buttons column by column; returns an
// empty string away from them. The texts must stand in the order of the TLRowButton values,
// because the column number is the index. They are only marked for translation in the table and
// translated when asked for.
wxString TimelineParam_cls::ButtonTipAt(const wxPoint& p) const {
    // Buttons that only show a state say what the state is.
    static const char* const kTips[TLRowButton_Count] = {
        wxTRANSLATE("Open or close the row"),
        wxTRANSLATE("Linked: the group's channels are keyed together"),
        wxTRANSLATE("Shy: the row hides while shy items are hidden"),
        wxTRANSLATE("Expression: the values come from an expression"),
        wxTRANSLATE("The expression's text"),
        wxTRANSLATE("Key this channel over time"),
        wxTRANSLATE("Previous key"),
        wxTRANSLATE("Next key"),
        wxTRANSLATE("Add or delete a key at the current time"),
    };
    const int row = RowAt(p.y);
    if (row < 0) return wxString();
    for (int column = 0; column < TLRowButton_Count; ++column) {
        const std::vector<wxRect>& rects = mButtons[column];
        if (static_cast<size_t>(row) < rects.size() && rects[static_cast<size_t>(row)].Contains(p))
            return wxGetTranslation(kTips[column]);
    }
    return wxString();
}

void TimelineParam_cls::OnMouse(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // The wheel is dealt with before everything else and goes no further; the list is redrawn
        // only if OnWheel reports a change.
        if (OnWheel(event)) Refresh(false);
        return;
    }
    if (event.Moving()) {
        // The row buttons are drawn, not windows: the tip follows the pointer.
        const wxString tip = ButtonTipAt(event.GetPosition());
        // The tip is touched only when its text changes, not on every small move over the same
        // button.
        if (tip != GetToolTipText()) {
            if (tip.empty())
                UnsetToolTip();
            else
                SetToolTip(tip);
        }
    }
    // No further motion arrives once the pointer has left, so the bar's hover look has to be
    // cleared here.
    if (event.Leaving() && mBarHover) {
        mBarHover = false;
        Refresh(false);
    }
    if (event.LeftDown())
        OnLeftDown(event);
    else if (event.LeftUp())
        OnLeftUp(event);
    else if (event.RightDown())
        OnRightDown(event);
    else if (event.LeftDClick())
        OnLeftDClick(event);
    else if (event.Moving() || event.Dragging())
        OnMotion(event);
    else
        event.Skip();
}

// Keeps mOpenRows in step with the scene, so a renamed object stays open. For a rename, arg holds
// the old and new names joined by "::"; for a deletion it is the row's path.
void TimelineParam_cls::OnNotify(const wxString& message, const wxString& arg) {
    if (message == "RenameObject") {
        wxString rest = arg;
        const wxString oldName = TakeFirstToken(rest, "::");
        const wxString newName = rest;
        // The separator is part of the prefix, so renaming "Box" to "Crate" turns "Box::Position"
        // into "Crate::Position" but leaves "Box2::Position" alone. The object's own entry has no
        // separator and is handled after the loop.
        const wxString oldPrefix = oldName + "::";
        for (size_t i = 0; i < mOpenRows.size(); ++i)
            if (mOpenRows[i].StartsWith(oldPrefix)) mOpenRows[i].Replace(oldPrefix, newName + "::");
        const int exact = mOpenRows.Index(oldName);
        if (exact != wxNOT_FOUND) {
            mOpenRows.RemoveAt(static_cast<size_t>(exact));
            mOpenRows.Add(newName);
        }
    } else if (message == "DeleteObject" || message == "DeleteModifier") {
        const int exact = mOpenRows.Index(arg);
        if (exact != wxNOT_FOUND) mOpenRows.RemoveAt(static_cast<size_t>(exact));
    }
    mKept.Forget(); // the scene changed in a way the rows may not count
}
