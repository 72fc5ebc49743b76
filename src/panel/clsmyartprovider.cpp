/*
 * Serves the program's icons to wxWidgets as an art provider, by art id. A table of id, file and
 * cell rectangle is loaded into the provider when it is built. A bitmap request then looks up the
 * id, decodes the PNG strip on first use and keeps it, cuts the cell out and resizes it if another
 * size is asked for. Install must come before icons are requested: it creates the single provider
 * and hands it to wx, while a file-level pointer keeps a view of it. The two free functions at the
 * end do the resizing, and turn a colour mask into alpha first so that it can be blended.
 */
#include "panel/clsmyartprovider.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/bitmap.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"

namespace {

// Literal form of one registered icon; the constructor copies the rows into the provider. An id
// that wx also uses itself, such as wxART_UNDO, replaces the stock picture wherever it is
// requested through wxArtProvider, because this provider is pushed in front of the others.
struct ArtRow {
    // Name below Resource/ICONS, and also the key under which the decoded strip is kept. Rows
    // share one decoded image only if they spell the name identically; eye.png and eyes.png are
    // two separate strips.
    const char* file;
    const char* id;
    // Cell in pixels from the strip's top left corner. A width and height of -1 mean the whole
    // file, and x and y are then ignored.
    int x, y, w, h;
};

// Art ids in registration order: file by file, ids in order within a file.
const ArtRow kArtTable[] = {
    {"PlayCtrls.png", "wxART_STARTPOINT", 0, 0, 16, 16},
    {"PlayCtrls.png", "wxART_PLAY_BACK", 16, 0, 16, 16},
    {"PlayCtrls.png", "wxART_STEP_BACKWARD", 32, 0, 16, 16},
    {"PlayCtrls.png", "wxART_STEP_FORWARD", 48, 0, 16, 16},
    {"PlayCtrls.png", "wxART_PLAY", 64, 0, 16, 16},
    {"PlayCtrls.png", "wxART_ENDPOINT", 80, 0, 16, 16},
    {"PlayCtrls.png", "wxART_REPEAT", 96, 0, 24, 16},
    {"OpenFile.png", "wxART_OPEN_FILE", 0, 0, 48, 48},
    {"OpenFile.png", "wxART_OPEN_HISTORY", 48, 0, 48, 48},
    {"Do.png", "wxART_UNDO", 0, 0, 48, 48},
    {"Do.png", "wxART_REDO", 48, 0, 48, 48},
    {"Save.png", "wxART_SAVE_FILE", 0, 0, 48, 48},
    {"Save.png", "wxART_SAVE_FILE_AS", 48, 0, 48, 48},
    {"Save.png", "wxART_SAVE_IMAGE", 96, 0, 48, 48},
    {"Helps.png", "wxART_HELP", 0, 0, 48, 48},
    {"Helps.png", "wxART_INFO", 48, 0, 48, 48},
    {"Helps.png", "wxART_TIPS", 96, 0, 48, 48},
    {"Dialogs.png", "wxART_PREFERENCE", 0, 0, 48, 48},
    {"Dialogs.png", "wxART_SCENE", 48, 0, 48, 48},
    {"Dialogs.png", "wxART_MEMORY", 96, 0, 48, 48},
    {"Clear.png", "wxART_CLEAR", -1, -1, -1, -1},
    {"Text.png", "wxART_TEXT_APPLY", 0, 0, 48, 48},
    {"Text.png", "wxART_TEXT_COPY", 48, 0, 48, 48},
    {"Text.png", "wxART_TEXT_CUT", 96, 0, 48, 48},
    {"Text.png", "wxART_TEXT_PASTE", 144, 0, 48, 48},
    {"Objects.png", "wxART_NEW_OBJ", 0, 0, 48, 48},
    {"Objects.png", "wxART_BOX", 48, 0, 48, 48},
    {"Objects.png", "wxART_SPHERE", 96, 0, 48, 48},
    {"Objects.png", "wxART_PLANE", 144, 0, 48, 48},
    {"Objects.png", "wxART_DUPLICATE", 0, 48, 48, 48},
    {"Objects.png", "wxART_MESH", 48, 48, 48, 48},
    {"Objects.png", "wxART_CONE", 96, 48, 48, 48},
    {"Objects.png", "wxART_CYLINDER", 144, 48, 48, 48},
    {"Objects.png", "wxART_GRID_OBJ", 192, 0, 48, 48},
    {"Data.png", "wxART_VOLUMEBOX", 96, 0, 48, 48},
    {"Data.png", "wxART_PARTICLE", 0, 0, 48, 48},
    {"Data.png", "wxART_HEIGHTFIELD", 48, 0, 48, 48},
    {"Data.png", "wxART_STREAMLINE", 0, 48, 48, 48},
    {"Data.png", "wxART_ISOSURFACE", 48, 48, 48, 48},
    {"Properties.png", "wxART_RENDER", 0, 0, 48, 48},
    {"Properties.png", "wxART_OBJECT_SQUARE", 48, 0, 48, 48},
    {"Properties.png", "wxART_TEXTURE", 96, 0, 48, 48},
    {"Properties.png", "wxART_MODIFIER", 144, 0, 48, 48},
    {"Properties.png", "wxART_EXECUTE", 192, 0, 48, 48},
    {"Properties.png", "wxART_FILTER", 0, 48, 48, 48},
    {"Properties.png", "wxART_TEXT_ICON", 48, 48, 48, 48},
    {"Handle.png", "wxART_HANDLE", 0, 0, 36, 18},
    {"Handle.png", "wxART_HANDLE_P", 0, 18, 36, 18},
    {"eye.png", "wxART_EYE_N", 0, 0, 18, 18},
    {"eye.png", "wxART_EYE_P", 18, 0, 18, 18},
    {"Kilroy.png", "wxART_KILROY_N", 0, 0, 18, 18},
    {"Kilroy.png", "wxART_KILROY_P", 18, 0, 18, 18},
    {"Expressions.png", "wxART_EXPRESSION_N", 0, 0, 18, 18},
    {"Expressions.png", "wxART_EXPRESSION_P", 18, 0, 18, 18},
    {"Expressions.png", "wxART_EXPRESSION_E", 36, 0, 18, 18},
    {"Expressions.png", "wxART_TEXT_BTN_N", 0, 18, 18, 18},
    {"Expressions.png", "wxART_TEXT_BTN_P", 18, 18, 18, 18},
    {"Arrow.png", "wxART_ARROW", 0, 0, 18, 18},
    {"Arrow.png", "wxART_ARROW_UP", 18, 0, 18, 18},
    {"Arrow.png", "wxART_ARROW_UP_P", 18, 18, 18, 18},
    {"Arrow.png", "wxART_ARROW_UP_D", 18, 36, 18, 18},
    {"Arrow.png", "wxART_ARROW_DOWN", 36, 0, 18, 18},
    {"Arrow.png", "wxART_ARROW_DOWN_P", 36, 18, 18, 18},
    {"Arrow.png", "wxART_ARROW_DOWN_D", 36, 36, 18, 18},
    {"Status.png", "wxART_WARNING", 0, 0, 18, 18},
    {"eyes.png", "wxART_EYE_S_N", 0, 0, 14, 14},
    {"eyes.png", "wxART_EYE_S_P", 14, 0, 14, 14},
    {"Kilroys.png", "wxART_KILROY_S_N", 0, 0, 12, 12},
    {"Kilroys.png", "wxART_KILROY_S_P", 12, 0, 12, 12},
    {"ParameterIcon.png", "wxART_LINK_N", 0, 0, 18, 18},
    {"ParameterIcon.png", "wxART_LINK_P", 18, 0, 18, 18},
    {"ParameterIcon.png", "wxART_LINK_D", 36, 0, 18, 18},
    {"ParameterIcon.png", "wxART_LOCK_N", 0, 18, 18, 18},
    {"ParameterIcon.png", "wxART_LOCK_P", 18, 18, 18, 18},
    {"ParameterIcon.png", "wxART_LOCK_D", 36, 18, 18, 18},
    {"Selector.png", "wxART_SELECTOR_N", 0, 0, 14, 14},
    {"Selector.png", "wxART_SELECTOR_P", 14, 0, 14, 14},
    {"Times.png", "wxART_TIME_N", 0, 0, 18, 18},
    {"Times.png", "wxART_TIME_P", 18, 0, 18, 18},
    {"Times.png", "wxART_ARROW_N", 0, 18, 18, 18},
    {"Times.png", "wxART_ARROW_P", 18, 18, 18, 18},
    {"Pin.png", "wxART_UNPIN_N", 0, 0, 20, 20},
    {"Pin.png", "wxART_UNPIN_P", 20, 0, 20, 20},
    {"Pin.png", "wxART_PIN_N", 0, 20, 20, 20},
    {"Pin.png", "wxART_PIN_P", 20, 20, 20, 20},
    {"OpenClose.png", "wxART_OPEN", 0, 0, 18, 18},
    {"OpenClose.png", "wxART_CLOSE", 18, 0, 18, 18},
    {"OpenClose.png", "wxART_DROPDOWN", 36, 0, 18, 18},
    {"ParamButtons.png", "wxART_LEFT_P", 0, 0, 18, 18},
    {"ParamButtons.png", "wxART_LEFT_N", 0, 18, 18, 18},
    {"ParamButtons.png", "wxART_RIGHT_P", 18, 0, 18, 18},
    {"ParamButtons.png", "wxART_RIGHT_N", 18, 18, 18, 18},
    {"ParamButtons.png", "wxART_CHECK", 36, 0, 18, 18},
    {"ParamButtons.png", "wxART_UNCHECK", 36, 18, 18, 18},
    {"Navigator.png", "wxART_NAVI_N", 0, 0, 18, 18},
    {"Navigator.png", "wxART_NAVI_P", 0, 18, 18, 18},
    {"Navigator.png", "wxART_NAVI_H_N", 18, 0, 18, 18},
    {"Navigator.png", "wxART_NAVI_H_P", 18, 18, 18, 18},
    {"Navigator.png", "wxART_GRID_N", 36, 0, 18, 18},
    {"Navigator.png", "wxART_GRID_P", 36, 18, 18, 18},
    {"Navigator.png", "wxART_GRID_H_N", 54, 0, 18, 18},
    {"Navigator.png", "wxART_GRID_H_P", 54, 18, 18, 18},
    {"Navigator.png", "wxART_GUIDE_N", 72, 0, 18, 18},
    {"Navigator.png", "wxART_GUIDE_P", 72, 18, 18, 18},
    {"Navigator.png", "wxART_GUIDE_H_N", 90, 0, 18, 18},
    {"Navigator.png", "wxART_GUIDE_H_P", 90, 18, 18, 18},
    {"Navigator.png", "wxART_LIGHT_N", 108, 0, 18, 18},
    {"Navigator.png", "wxART_LIGHT_P", 108, 18, 18, 18},
    {"Navigator.png", "wxART_LIGHT_H_N", 126, 0, 18, 18},
    {"Navigator.png", "wxART_LIGHT_H_P", 126, 18, 18, 18},
    {"Navigator.png", "wxART_LOUPE_N", 144, 0, 18, 18},
    {"Navigator.png", "wxART_LOUPE_P", 144, 18, 18, 18},
    {"Navigator.png", "wxART_LOUPE_H_N", 162, 0, 18, 18},
    {"Navigator.png", "wxART_LOUPE_H_P", 162, 18, 18, 18},
    {"Navigator.png", "wxART_PIVOT_N", 180, 0, 18, 18},
    {"Navigator.png", "wxART_PIVOT_P", 180, 18, 18, 18},
    {"Navigator.png", "wxART_PIVOT_H_N", 198, 0, 18, 18},
    {"Navigator.png", "wxART_PIVOT_H_P", 198, 18, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_H", 0, 0, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_V", 18, 0, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_D", 36, 0, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_H_P", 0, 18, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_V_P", 18, 18, 18, 18},
    {"Splitter.png", "wxART_SPLITTER_D_P", 36, 18, 18, 18},
    {"Zoom.png", "wxART_ZOOM_P", 0, 0, 18, 18},
    {"Zoom.png", "wxART_ZOOM_M", 18, 0, 18, 18},
    {"Zoom.png", "wxART_ZOOM_P_P", 0, 18, 18, 18},
    {"Zoom.png", "wxART_ZOOM_M_P", 18, 18, 18, 18},
    {"SearchZoom.png", "wxART_SEARCH", 0, 0, 54, 54},
    {"SearchZoom.png", "wxART_ZOOM_PLUS", 54, 0, 54, 54},
    {"SearchZoom.png", "wxART_ZOOM_MINUS", 108, 0, 54, 54},
    {"SearchZoom.png", "wxART_ZOOM_AUTO", 162, 0, 54, 54},
    {"HideShow.png", "wxART_HIDE", 0, 0, 18, 18},
    {"HideShow.png", "wxART_SHOW", 18, 0, 18, 18},
    {"HideShow.png", "wxART_HIDE_P", 0, 18, 18, 18},
    {"HideShow.png", "wxART_SHOW_P", 18, 18, 18, 18},
    {"HideShow.png", "wxART_HIDE_GL", 0, 36, 18, 18},
    {"HideShow.png", "wxART_SHOW_GL", 18, 36, 18, 18},
    {"SmallButtons.png", "wxART_CLOSE_PANEL", 0, 0, 18, 18},
    {"SmallButtons.png", "wxART_CLOSE_PANEL_P", 0, 18, 18, 18},
    {"SmallButtons.png", "wxART_CLOSE_PANEL_D", 0, 36, 18, 18},
    {"SmallButtons.png", "wxART_CLEAR_PANEL", 18, 0, 18, 18},
    {"SmallButtons.png", "wxART_CLEAR_PANEL_P", 18, 18, 18, 18},
    {"SmallButtons.png", "wxART_CLEAR_PANEL_D", 18, 36, 18, 18},
    {"SmallButtons.png", "wxART_FONT", 36, 0, 18, 18},
    {"SmallButtons.png", "wxART_FONT_P", 36, 18, 18, 18},
    {"SmallButtons.png", "wxART_FONT_D", 36, 36, 18, 18},
    {"Cancel.png", "wxART_ABORT", 0, 0, 18, 18},
    {"Lights.png", "wxART_NEW_LAMP", 0, 0, 48, 48},
    {"Lights.png", "wxART_LIGHT_0", 48, 0, 48, 48},
    {"Lights.png", "wxART_LIGHT_1", 96, 0, 48, 48},
    {"Lights.png", "wxART_LIGHT_2", 144, 0, 48, 48},
    {"NewItems.png", "wxART_NEW_CAMERA", 0, 0, 48, 48},
    {"NewItems.png", "wxART_NEW_WORLD", 48, 0, 48, 48},
    {"NewItems.png", "wxART_NEW_TEXT", 96, 0, 48, 48},
    {"EmptyNew.png", "wxART_NEW_EMPTY", -1, -1, -1, -1},
    {"TimeSliderSmall.png", "wxART_TIMESLIDER_SMALL", 0, 2, 9, 11},
    {"TimeSliderSmall.png", "wxART_MIN_SMALL", 9, 0, 6, 15},
    {"TimeSliderSmall.png", "wxART_MAX_SMALL", 15, 0, 6, 15},
    {"TimeSliderSmall.png", "wxART_REGION", 21, 8, 21, 7},
    {"TimeSlider.png", "wxART_TIMESLIDER", 0, 2, 15, 18},
    {"TimeSlider.png", "wxART_MIN", 15, 0, 6, 22},
    {"TimeSlider.png", "wxART_MAX", 21, 0, 6, 22},
    {"TimeSlider.png", "wxART_NAVISLIDER", 27, 2, 15, 18},
    {"TimelineIcon.png", "wxART_TLICON_LINEAR_N", 0, 0, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_LINEAR_P", 0, 9, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_LINEAR_D", 0, 18, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_STEP_N", 9, 0, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_STEP_P", 9, 9, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_STEP_D", 9, 18, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_AUTO_N", 18, 0, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_AUTO_P", 18, 9, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_AUTO_D", 18, 18, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_EASE_N", 27, 0, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_EASE_P", 27, 9, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_HERMITE_EASE_D", 27, 18, 9, 9},
    {"TimelineIcon.png", "wxART_TLICON_AUTO", 36, 0, 9, 9},
    {"Panels.png", "wxART_TIMELINE", 0, 0, 14, 14},
    {"Panels.png", "wxART_OUTLINER", 14, 0, 14, 14},
    {"Panels.png", "wxART_GRAPH", 28, 0, 14, 14},
    {"Panels.png", "wxART_VIEW3D", 42, 0, 14, 14},
    {"Panels.png", "wxART_PROPERTY", 56, 0, 14, 14},
    {"Panels.png", "wxART_COLOR_CURVE", 70, 0, 14, 14},
    {"Panels.png", "wxART_CONSOLE", 84, 0, 14, 14},
    {"Panels.png", "wxART_TEXT", 98, 0, 14, 14},
    {"SelectorAlpha.png", "wxART_ALPHA_OFF", 0, 0, 22, 22},
    {"SelectorAlpha.png", "wxART_ALPHA_ON", 22, 0, 22, 22},
};

// A view, not an owner: Install sets it and the provider's destructor clears it.
MyArtProvider* gInstalledArtProvider = nullptr;

// Floor as the resize steps use it: one less than the number itself for a
// negative whole number.
inline double FloorStep(double v) {
    // Adding 1 to the result gives the end of the pixel that v lies in: 2.25 gives 2, so the pixel
    // ends at 3, and -0.25 gives -1, so it ends at 0.
    return v >= 0 ? std::trunc(v) : -std::trunc(-v) - 1.0;
}

} // namespace

// Registers the table and asks wx for the frame icon size, so wx must be initialised by then. No
// icon file is opened here; a missing one shows up only when one of its icons is first requested.
MyArtProvider::MyArtProvider(const wxString& baseDir) : mBaseDir(baseDir) {
    // CreateBitmap appends a path that starts with a slash, so trailing separators go: "data//"
    // becomes "data". The length test leaves a lone "/" in place and keeps Last() away from an
    // empty string.
    while (mBaseDir.length() > 1 && (mBaseDir.Last() == '/' || mBaseDir.Last() == '\\'))
        mBaseDir.RemoveLast();
    // With -1 the frame icon size equals wxDefaultSize, which CreateBitmap takes as "do not
    // resize", so the member has a usable value until the probe below has answered.
    mFrameIconSize = -1;
    for (const ArtRow& r : kArtTable)
        Register(r.file, r.id, r.x, r.y, r.w, r.h);
    // Asked before this provider is installed, so the library's own answer.
    wxBitmap probe = wxArtProvider::GetBitmap("wxART_WARNING", wxART_FRAME_ICON, wxDefaultSize);
    // Only the width is kept, since frame icons are made square. If the probe gave nothing, the 0
    // makes CreateBitmap return a null bitmap for every frame icon request.
    mFrameIconSize = probe.IsOk() ? probe.GetWidth() : 0;
}

// Once the installed provider is gone, GetInstalled returns null and Install can build a new one.
// A provider that was constructed but never installed leaves the pointer alone.
MyArtProvider::~MyArtProvider() {
    mEntries.clear();
    // The library deletes the providers it holds; the view must not outlive this one.
    if (gInstalledArtProvider == this) gInstalledArtProvider = nullptr;
}

// baseDir counts only in the call that creates the provider; while one is installed, later calls
// return it and ignore their argument.
MyArtProvider* MyArtProvider::Install(const wxString& baseDir) {
    // One provider per process: a second controller (tests make several) reuses it.
    if (gInstalledArtProvider) return gInstalledArtProvider;
    // Construction has to finish before Push. Otherwise the constructor's probe would be answered
    // by this provider instead of the library.
    auto* provider = new MyArtProvider(baseDir);
    wxArtProvider::Push(provider); // the library owns it from here on
    gInstalledArtProvider = provider;
    return provider;
}

// Null before Install and again after the provider is destroyed. The caller must not delete the
// result, as wx owns it.
MyArtProvider* MyArtProvider::GetInstalled() {
    return gInstalledArtProvider;
}

// Appends without checking for duplicates or validating the rectangle. The cell is checked against
// the real image size when the icon is requested.
void MyArtProvider::Register(const wxString& file, const wxString& id, int x, int y, int w, int h) {
    ArtEntry e;
    e.id = id;
    e.file = file;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    mEntries.push_back(e);
}

// Linear, case-sensitive search in registration order, so the first of two entries with the same
// id wins. The pointer refers to the element inside mEntries and must not be kept beyond the
// provider's life.
const ArtEntry* MyArtProvider::FindEntry(const wxString& id) const {
    for (const ArtEntry& e : mEntries)
        if (e.id == id) return &e;
    return nullptr;
}

namespace {
// Icons are opened as regular files only, like every file the program reads.
bool LoadIconImage(wxImage& image, const wxString& path) {
    // Returns null on failure, which is passed on as false so that the caller can log it with the
    // path.
    std::FILE* file = OpenFileForReading(path);
    if (!file) return false;
    wxFFile opened(file); // closes the file
    wxFFileInputStream stream(opened);
    // The type is given explicitly, so the PNG image handler must have been registered with wx
    // beforehand; without it loading fails even for a good file.
    return image.LoadFile(stream, wxBITMAP_TYPE_PNG) && image.IsOk();
}
} // namespace

// Called by wx when a bitmap is requested. A null bitmap means "not from here", and wx goes on to
// the next provider, so unknown ids and failed loads can still get a stock picture.
wxBitmap MyArtProvider::CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& sizeAsked) {
    wxSize size = sizeAsked;
    // The size the caller asked for is dropped for frame icons; they take the library's own size
    // found in the constructor.
    if (client == wxART_FRAME_ICON) size = wxSize(mFrameIconSize, mFrameIconSize);
    const ArtEntry* e = FindEntry(id);
    if (!e) return wxNullBitmap;

    const wxString path = mBaseDir + "/Resource/ICONS/" + e->file;
    // Many icons are cells of one strip: each strip is decoded once. A strip
    // that cannot be read is not kept, so every icon of it reports the failure.
    auto strip = mStrips.find(e->file);
    // Decoding goes into a local image first, so a failed load leaves no empty entry behind in the
    // cache.
    if (strip == mStrips.end()) {
        wxImage decoded;
        if (!LoadIconImage(decoded, path)) {
            wxLogWarning("Icon file cannot be read: %s", RecordText::Path(path));
            return wxNullBitmap;
        }
        // Copying a wxImage shares its pixels by reference count, so keeping the strip does not
        // duplicate them. The iterator now points at the new entry, and both paths continue alike.
        strip = mStrips.emplace(e->file, decoded).first;
    }
    const wxImage& whole = strip->second;
    // The icon's own pixels: resizing turns the mask into alpha in place.
    wxImage image;
    // Only -1 for both width and height selects the whole file. If just one of them is -1, the row
    // is treated as a cell and rejected below.
    if (e->width != -1 || e->height != -1) {
        const wxRect cell(e->x, e->y, e->width, e->height);
        // The whole cell must fit, not just its corner: wxART_LINK_D at x 36 with width 18 needs a
        // strip at least 54 pixels wide. Checking here gives a warning naming the icon before
        // GetSubImage is handed a bad rectangle.
        if (cell.width <= 0 || cell.height <= 0 ||
            !wxRect(0, 0, whole.GetWidth(), whole.GetHeight()).Contains(cell)) {
            wxLogWarning("Icon %s lies outside its file %s", id, RecordText::Path(path));
            return wxNullBitmap;
        }
        image = whole.GetSubImage(cell);
    } else {
        image = whole.Copy();
    }
    // No resizing is needed here, so the mask, if there is one, stays a mask and wxBitmap converts
    // it.
    if (size == wxDefaultSize || (size.x == image.GetWidth() && size.y == image.GetHeight()))
        return wxBitmap(image);
    // Catches a size with only one default side, such as 24 by -1, as well as the 0 by 0 of a
    // failed frame icon probe.
    if (size.x <= 0 || size.y <= 0) return wxNullBitmap;
    wxImage resized = AreaAverageResize(image, size);
    if (!resized.IsOk()) return wxNullBitmap;
    return wxBitmap(resized);
}

// Makes pixels of the mask colour fully transparent and the others fully opaque, then drops the
// mask. The image is changed in place; without a mask it is left as it is, so a second call does
// nothing.
void ConvertMaskToAlpha(wxImage& image) {
    if (!image.IsOk() || !image.HasMask()) return;
    if (image.HasAlpha()) std::printf("!!\n");
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
    // wxImage releases alpha data with free(), so it has to come from malloc. If that fails, the
    // image keeps its mask unchanged.
    auto* alpha = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h)));
    if (!alpha) return;
    const unsigned char* rgb = image.GetData();
    for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i) {
        // All three channels must match exactly. With mask colour 255, 0, 255 a pixel of 255, 0,
        // 254 stays opaque.
        const bool masked = rgb[3 * i] == mr && rgb[3 * i + 1] == mg && rgb[3 * i + 2] == mb;
        alpha[i] = masked ? 0 : 255;
    }
    image.SetAlpha(alpha, false); // the image frees it
    // Transparency now lives in alpha alone. The colour bytes of the masked pixels are not
    // altered.
    image.SetMask(false);
}

// Builds a new image in which each pixel is a weighted mean of the source pixels its interval
// touches. The source loses its mask to alpha on the way, so pass an image that may be changed. An
// invalid source, a side of 0 or less, or failed allocation of the colour bytes gives wxNullImage.
wxImage AreaAverageResize(wxImage& source, const wxSize& size) {
    if (!source.IsOk() || size.x <= 0 || size.y <= 0) return wxNullImage;
    ConvertMaskToAlpha(source);
    const int W = size.x, H = size.y;
    const int Ws = source.GetWidth(), Hs = source.GetHeight();
    // Ratio of the target's proportions to the source's. It is 1 when both have the same shape,
    // and the rows of the target then cover exactly the height of the source.
    const float k =
        (static_cast<float>(W) / static_cast<float>(H)) / (static_cast<float>(Ws) / static_cast<float>(Hs));

    const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
    // From malloc because the resulting wxImage takes the buffer over and releases it with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    if (!rgb) return wxNullImage;
    unsigned char* alpha = nullptr;
    // Allocated only if the source has alpha, which includes alpha just made from a mask. If this
    // allocation fails, the result simply comes out without alpha.
    if (source.HasAlpha()) alpha = static_cast<unsigned char*>(std::malloc(count));

    // Both pointers borrow the source's own buffers, so they are fetched after the mask conversion
    // and the source must not be modified while sampling runs.
    const unsigned char* src = source.GetData();
    const unsigned char* srcAlpha = source.HasAlpha() ? source.GetAlpha() : nullptr;

    // One target channel from a source channel (stride 3 for colour, 1 for alpha).
    auto sample = [&](const unsigned char* plane, int stride, int channel, float x0, float x1, float y0,
                      float y1) {
        float weight = 0.0f, value = 0.0f;
        for (float yy = y0; yy < y1; yy += 1.0f) {
            // Height of the step inside the current row, cut at the end of the row or at y1,
            // whichever comes first.
            const float wy = static_cast<float>(std::fmin(y1, FloorStep(yy) + 1.0) - yy);
            const int row = static_cast<int>(yy);
            // A row outside the source adds weight but no value, which pulls the mean towards 0:
            // black in colour, transparent in alpha.
            if (row < 0 || row >= Hs) {
                weight += (x1 - x0) * wy;
                continue;
            }
            for (float xx = x0; xx < x1; xx += 1.0f) {
                // Share of this pixel in the mean. Shrinking 3 columns to 2, the first target
                // pixel spans 0 to 1.5: column 0 gets width 1 and column 1 gets 0.5, and the sum
                // is later divided by 1.5.
                const float w = static_cast<float>(std::fmin(x1, FloorStep(xx) + 1.0) - xx) * wy;
                int col = static_cast<int>(xx);
                // Keeps the read inside the row; a column equal to Ws would address the start of
                // the next one.
                if (col >= Ws) col = Ws - 1;
                weight += w;
                value +=
                    static_cast<float>(plane[(static_cast<size_t>(row) * Ws + col) * stride + channel]) * w;
            }
        }
        // Prevents a division by zero. From -2 to 0, for example, FloorStep gives -3 and then -2;
        // with 1 added, each step ends where it starts and has no height.
        if (weight <= 0.0f) return static_cast<unsigned char>(0);
        // The mean is truncated, not rounded: 0 and 255 at equal weight give 127.5, stored as 127.
        return static_cast<unsigned char>(static_cast<long long>(value / weight) & 0xFF);
    };

    for (int j = 0; j < H; ++j) {
        const float fj0 = static_cast<float>(j) / static_cast<float>(H);
        const float fj1 = static_cast<float>(j + 1) / static_cast<float>(H);
        // The row fraction is scaled by k around the middle of the image, then turned into source
        // rows. From 32 by 32 to 16 by 16, k is 1 and target row 1 covers source rows 2 to 4.
        const float y0 = static_cast<float>(((static_cast<double>(fj0) - 0.5) * k + 0.5) * Hs);
        const float y1 = static_cast<float>(((static_cast<double>(fj1) - 0.5) * k + 0.5) * Hs);
        for (int i = 0; i < W; ++i) {
            // Columns are not scaled by k, so the target's width spans the full source width. From
            // 32 to 16 columns, target column 3 covers 6 to 8; from 16 to 32, columns 0 and 1 each
            // cover half of source column 0 and repeat its value.
            const float x0 = static_cast<float>(i) / static_cast<float>(W) * static_cast<float>(Ws);
            const float x1 = static_cast<float>(i + 1) / static_cast<float>(W) * static_cast<float>(Ws);
            const size_t t = static_cast<size_t>(j) * W + i;
            for (int c = 0; c < 3; ++c)
                rgb[t * 3 + c] = sample(src, 3, c, x0, x1, y0, y1);
            // Alpha is a separate plane with one byte per pixel, hence stride 1 and channel 0.
            if (alpha && srcAlpha) alpha[t] = sample(srcAlpha, 1, 0, x0, x1, y0, y1);
        }
    }
    wxImage out(W, H, rgb, false); // owns the colour bytes
    // The image takes over this buffer too, so nothing is freed here.
    if (alpha) out.SetAlpha(alpha, false);
    return out;
}
