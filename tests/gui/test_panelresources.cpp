// Interface fonts at a fixed 96 dpi, the icon provider with its resize, and
// the row icon set, under Xvfb with the real strips beside the test binary.
#include <cstring>

#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "common/globalsfixture.h"
#include "panel/clsiconset.h"
#include "panel/clsmyartprovider.h"
#include "widgetctrl/clsuifonts.h"

namespace {

// One expected result: the id to ask wxArtProvider for, and the width and height its bitmap must
// have when no size is asked for. The table is compared with the provider by row count as well as
// by lookup, so a new art entry needs a new row here.
struct ArtSize {
    const char* id;
    int w, h;
};

// Every art id with the size of its cell (whole-image ids: the drawn 48 x 48).
const ArtSize kArtSizes[] = {
    {"wxART_STARTPOINT", 16, 16},
    {"wxART_PLAY_BACK", 16, 16},
    {"wxART_STEP_BACKWARD", 16, 16},
    {"wxART_STEP_FORWARD", 16, 16},
    {"wxART_PLAY", 16, 16},
    {"wxART_ENDPOINT", 16, 16},
    {"wxART_REPEAT", 24, 16},
    {"wxART_OPEN_FILE", 48, 48},
    {"wxART_OPEN_HISTORY", 48, 48},
    {"wxART_UNDO", 48, 48},
    {"wxART_REDO", 48, 48},
    {"wxART_SAVE_FILE", 48, 48},
    {"wxART_SAVE_FILE_AS", 48, 48},
    {"wxART_SAVE_IMAGE", 48, 48},
    {"wxART_HELP", 48, 48},
    {"wxART_INFO", 48, 48},
    {"wxART_TIPS", 48, 48},
    {"wxART_PREFERENCE", 48, 48},
    {"wxART_SCENE", 48, 48},
    {"wxART_MEMORY", 48, 48},
    {"wxART_CLEAR", 48, 48},
    {"wxART_TEXT_APPLY", 48, 48},
    {"wxART_TEXT_COPY", 48, 48},
    {"wxART_TEXT_CUT", 48, 48},
    {"wxART_TEXT_PASTE", 48, 48},
    {"wxART_NEW_OBJ", 48, 48},
    {"wxART_BOX", 48, 48},
    {"wxART_SPHERE", 48, 48},
    {"wxART_PLANE", 48, 48},
    {"wxART_DUPLICATE", 48, 48},
    {"wxART_MESH", 48, 48},
    {"wxART_CONE", 48, 48},
    {"wxART_CYLINDER", 48, 48},
    {"wxART_GRID_OBJ", 48, 48},
    {"wxART_VOLUMEBOX", 48, 48},
    {"wxART_PARTICLE", 48, 48},
    {"wxART_HEIGHTFIELD", 48, 48},
    {"wxART_STREAMLINE", 48, 48},
    {"wxART_ISOSURFACE", 48, 48},
    {"wxART_RENDER", 48, 48},
    {"wxART_OBJECT_SQUARE", 48, 48},
    {"wxART_TEXTURE", 48, 48},
    {"wxART_MODIFIER", 48, 48},
    {"wxART_EXECUTE", 48, 48},
    {"wxART_FILTER", 48, 48},
    {"wxART_TEXT_ICON", 48, 48},
    {"wxART_HANDLE", 36, 18},
    {"wxART_HANDLE_P", 36, 18},
    {"wxART_EYE_N", 18, 18},
    {"wxART_EYE_P", 18, 18},
    {"wxART_KILROY_N", 18, 18},
    {"wxART_KILROY_P", 18, 18},
    {"wxART_EXPRESSION_N", 18, 18},
    {"wxART_EXPRESSION_P", 18, 18},
    {"wxART_EXPRESSION_E", 18, 18},
    {"wxART_TEXT_BTN_N", 18, 18},
    {"wxART_TEXT_BTN_P", 18, 18},
    {"wxART_ARROW", 18, 18},
    {"wxART_ARROW_UP", 18, 18},
    {"wxART_ARROW_UP_P", 18, 18},
    {"wxART_ARROW_UP_D", 18, 18},
    {"wxART_ARROW_DOWN", 18, 18},
    {"wxART_ARROW_DOWN_P", 18, 18},
    {"wxART_ARROW_DOWN_D", 18, 18},
    {"wxART_WARNING", 18, 18},
    {"wxART_EYE_S_N", 14, 14},
    {"wxART_EYE_S_P", 14, 14},
    {"wxART_KILROY_S_N", 12, 12},
    {"wxART_KILROY_S_P", 12, 12},
    {"wxART_LINK_N", 18, 18},
    {"wxART_LINK_P", 18, 18},
    {"wxART_LINK_D", 18, 18},
    {"wxART_LOCK_N", 18, 18},
    {"wxART_LOCK_P", 18, 18},
    {"wxART_LOCK_D", 18, 18},
    {"wxART_SELECTOR_N", 14, 14},
    {"wxART_SELECTOR_P", 14, 14},
    {"wxART_TIME_N", 18, 18},
    {"wxART_TIME_P", 18, 18},
    {"wxART_ARROW_N", 18, 18},
    {"wxART_ARROW_P", 18, 18},
    {"wxART_UNPIN_N", 20, 20},
    {"wxART_UNPIN_P", 20, 20},
    {"wxART_PIN_N", 20, 20},
    {"wxART_PIN_P", 20, 20},
    {"wxART_OPEN", 18, 18},
    {"wxART_CLOSE", 18, 18},
    {"wxART_DROPDOWN", 18, 18},
    {"wxART_LEFT_P", 18, 18},
    {"wxART_LEFT_N", 18, 18},
    {"wxART_RIGHT_P", 18, 18},
    {"wxART_RIGHT_N", 18, 18},
    {"wxART_CHECK", 18, 18},
    {"wxART_UNCHECK", 18, 18},
    {"wxART_NAVI_N", 18, 18},
    {"wxART_NAVI_P", 18, 18},
    {"wxART_NAVI_H_N", 18, 18},
    {"wxART_NAVI_H_P", 18, 18},
    {"wxART_GRID_N", 18, 18},
    {"wxART_GRID_P", 18, 18},
    {"wxART_GRID_H_N", 18, 18},
    {"wxART_GRID_H_P", 18, 18},
    {"wxART_GUIDE_N", 18, 18},
    {"wxART_GUIDE_P", 18, 18},
    {"wxART_GUIDE_H_N", 18, 18},
    {"wxART_GUIDE_H_P", 18, 18},
    {"wxART_LIGHT_N", 18, 18},
    {"wxART_LIGHT_P", 18, 18},
    {"wxART_LIGHT_H_N", 18, 18},
    {"wxART_LIGHT_H_P", 18, 18},
    {"wxART_LOUPE_N", 18, 18},
    {"wxART_LOUPE_P", 18, 18},
    {"wxART_LOUPE_H_N", 18, 18},
    {"wxART_LOUPE_H_P", 18, 18},
    {"wxART_PIVOT_N", 18, 18},
    {"wxART_PIVOT_P", 18, 18},
    {"wxART_PIVOT_H_N", 18, 18},
    {"wxART_PIVOT_H_P", 18, 18},
    {"wxART_SPLITTER_H", 18, 18},
    {"wxART_SPLITTER_V", 18, 18},
    {"wxART_SPLITTER_D", 18, 18},
    {"wxART_SPLITTER_H_P", 18, 18},
    {"wxART_SPLITTER_V_P", 18, 18},
    {"wxART_SPLITTER_D_P", 18, 18},
    {"wxART_ZOOM_P", 18, 18},
    {"wxART_ZOOM_M", 18, 18},
    {"wxART_ZOOM_P_P", 18, 18},
    {"wxART_ZOOM_M_P", 18, 18},
    {"wxART_SEARCH", 54, 54},
    {"wxART_ZOOM_PLUS", 54, 54},
    {"wxART_ZOOM_MINUS", 54, 54},
    {"wxART_ZOOM_AUTO", 54, 54},
    {"wxART_HIDE", 18, 18},
    {"wxART_SHOW", 18, 18},
    {"wxART_HIDE_P", 18, 18},
    {"wxART_SHOW_P", 18, 18},
    {"wxART_HIDE_GL", 18, 18},
    {"wxART_SHOW_GL", 18, 18},
    {"wxART_CLOSE_PANEL", 18, 18},
    {"wxART_CLOSE_PANEL_P", 18, 18},
    {"wxART_CLOSE_PANEL_D", 18, 18},
    {"wxART_CLEAR_PANEL", 18, 18},
    {"wxART_CLEAR_PANEL_P", 18, 18},
    {"wxART_CLEAR_PANEL_D", 18, 18},
    {"wxART_FONT", 18, 18},
    {"wxART_FONT_P", 18, 18},
    {"wxART_FONT_D", 18, 18},
    {"wxART_ABORT", 18, 18},
    {"wxART_NEW_LAMP", 48, 48},
    {"wxART_LIGHT_0", 48, 48},
    {"wxART_LIGHT_1", 48, 48},
    {"wxART_LIGHT_2", 48, 48},
    {"wxART_NEW_CAMERA", 48, 48},
    {"wxART_NEW_WORLD", 48, 48},
    {"wxART_NEW_TEXT", 48, 48},
    {"wxART_NEW_EMPTY", 48, 48},
    {"wxART_TIMESLIDER_SMALL", 9, 11},
    {"wxART_MIN_SMALL", 6, 15},
    {"wxART_MAX_SMALL", 6, 15},
    {"wxART_REGION", 21, 7},
    {"wxART_TIMESLIDER", 15, 18},
    {"wxART_MIN", 6, 22},
    {"wxART_MAX", 6, 22},
    {"wxART_NAVISLIDER", 15, 18},
    {"wxART_TLICON_LINEAR_N", 9, 9},
    {"wxART_TLICON_LINEAR_P", 9, 9},
    {"wxART_TLICON_LINEAR_D", 9, 9},
    {"wxART_TLICON_STEP_N", 9, 9},
    {"wxART_TLICON_STEP_P", 9, 9},
    {"wxART_TLICON_STEP_D", 9, 9},
    {"wxART_TLICON_HERMITE_AUTO_N", 9, 9},
    {"wxART_TLICON_HERMITE_AUTO_P", 9, 9},
    {"wxART_TLICON_HERMITE_AUTO_D", 9, 9},
    {"wxART_TLICON_HERMITE_EASE_N", 9, 9},
    {"wxART_TLICON_HERMITE_EASE_P", 9, 9},
    {"wxART_TLICON_HERMITE_EASE_D", 9, 9},
    {"wxART_TLICON_AUTO", 9, 9},
    {"wxART_TIMELINE", 14, 14},
    {"wxART_OUTLINER", 14, 14},
    {"wxART_GRAPH", 14, 14},
    {"wxART_VIEW3D", 14, 14},
    {"wxART_PROPERTY", 14, 14},
    {"wxART_COLOR_CURVE", 14, 14},
    {"wxART_CONSOLE", 14, 14},
    {"wxART_TEXT", 14, 14},
    {"wxART_ALPHA_OFF", 22, 22},
    {"wxART_ALPHA_ON", 22, 22},
};

// Adds nothing to GlobalsFixture; it gives these tests a suite name of their own. Tests that work
// on plain images, or that set up the one global they need, use TEST instead.
class PanelResourcesTest : public testutil::GlobalsFixture {};

// Walks the seven font levels, where level n is expected at 8 + n points: level 0 gives 8 and
// level 6 gives 14. Null set, wrong density and invalid font are ASSERTs, because the later
// numbers mean nothing without them.
TEST_F(PanelResourcesTest, FontsFollowTheScreenDensity) {
    ASSERT_NE(gUiFontSet, nullptr);
    // Index 7 lies past the seven font levels and must answer 96, the dpi the other expectations
    // are written for.
    ASSERT_EQ(UiRowHeight(7), 96);
    for (int level = 0; level < 7; ++level) {
        SCOPED_TRACE(level);
        const wxFont& font = gUiFontSet->fonts[level];
        ASSERT_TRUE(font.IsOk());
        // Addresses are compared, so UiFont has to hand out the element of the set itself and not
        // an equal copy.
        EXPECT_EQ(&UiFont(level), &font);
        EXPECT_EQ(font.GetPointSize(), 8 + level);
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_GT(UiRowHeight(level), 0);
        if (level > 0) {
            // Equal heights are accepted, since two neighbouring point sizes can round to the same
            // number of pixels.
            EXPECT_GE(UiRowHeight(level), UiRowHeight(level - 1));
        }
    }
    EXPECT_EQ(MeasureTextWidth(""), 0);
    EXPECT_GT(MeasureTextWidth("shift"), 0);
    // Widths are compared with each other and not with pixel counts, which depend on the font
    // installed on the machine.
    EXPECT_LT(MeasureTextWidth("i"), MeasureTextWidth("iiiiiiii"));
    EXPECT_EQ(ButtonHeightForDensity(), 24);
}

// The two checks complement each other: the count finds a provider entry without a row in the
// table, and the loop finds a row the provider can't answer or answers at another size.
TEST_F(PanelResourcesTest, EveryArtIdResolvesAtItsListedSize) {
    const MyArtProvider* provider = MyArtProvider::GetInstalled();
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(provider->GetEntries().size(), std::size(kArtSizes));
    for (const ArtSize& a : kArtSizes) {
        SCOPED_TRACE(a.id);
        // With wxDefaultSize the provider chooses the size, so the bitmap shows the natural cell
        // size and not the result of a rescale.
        wxBitmap bmp = wxArtProvider::GetBitmap(a.id, wxART_OTHER, wxDefaultSize);
        ASSERT_TRUE(bmp.IsOk());
        EXPECT_EQ(bmp.GetWidth(), a.w);
        EXPECT_EQ(bmp.GetHeight(), a.h);
    }
    // An unknown id must end in an invalid bitmap and not in some substitute picture.
    EXPECT_FALSE(wxArtProvider::GetBitmap("wxART_NO_SUCH_ICON_OF_OURS", wxART_OTHER, wxDefaultSize).IsOk());
}

TEST_F(PanelResourcesTest, CellsAreCutAndResizedOnlyWhenAsked) {
    // The strip is loaded straight from disk, so the expected pixels don't pass through the
    // provider under test.
    wxImage strip(MyArtProvider::GetInstalled()->GetBaseDir() + "/Resource/ICONS/PlayCtrls.png",
                  wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(strip.IsOk());
    // Cells are 16 wide, so x = 64 is the fifth cell (64 / 16 = 4, counted from 0).
    wxImage cell = strip.GetSubImage(wxRect(64, 0, 16, 16));
    // Asked at its own size the cell comes unresized: the same pixels.
    wxImage play = wxArtProvider::GetBitmap("wxART_PLAY", wxART_OTHER, wxSize(16, 16)).ConvertToImage();
    // Must hold before the loops, which read both images up to pixel (15, 15).
    ASSERT_EQ(play.GetSize(), wxSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // ASSERT leaves at the first differing pixel; EXPECT could report up to 256 of them.
            ASSERT_EQ(play.GetRed(x, y), cell.GetRed(x, y));
            ASSERT_EQ(play.GetAlpha(x, y), cell.GetAlpha(x, y));
        }
    // The cell is 18 x 18 by the table, so this request has to go through a resize.
    EXPECT_EQ(wxArtProvider::GetBitmap("wxART_OPEN", wxART_OTHER, wxSize(12, 12)).GetSize(), wxSize(12, 12));
    EXPECT_EQ(wxArtProvider::GetBitmap("wxART_CLEAR", wxART_OTHER, wxDefaultSize).GetSize(), wxSize(48, 48));
    // The frame-icon client is answered at the frame-icon size (the library
    // rescales an answer to an explicitly asked size on its own).
    const int side = MyArtProvider::GetInstalled()->GetFrameIconSize();
    // Without a positive frame-icon size there is nothing to compare with, and the check is
    // skipped.
    if (side > 0) {
        EXPECT_EQ(wxArtProvider::GetBitmap("wxART_PLAY", wxART_FRAME_ICON, wxDefaultSize).GetSize(),
                  wxSize(side, side));
    }
}

// Icons of one strip share its decoded pixels: resizing one icon (which
// turns a mask into alpha in place) must leave every other icon's pixels as
// the file holds them, and each id keeps its own cell.
TEST_F(PanelResourcesTest, IconsOfAStripKeepTheirPixelsAfterOthersAreResized) {
    const MyArtProvider* provider = MyArtProvider::GetInstalled();
    ASSERT_NE(provider, nullptr);
    // A client of this test only, so the library's bitmap cache answers nothing.
    const wxArtClient client("wxART_STRIP_TEST_C");
    // First pass: each icon is resized to 7 x 5, a size no row of the table has. The pass runs
    // over all entries before any pixels are compared, so damage done by one icon's resize would
    // show in another icon of its strip, whichever of the two comes first.
    for (const ArtEntry& e : provider->GetEntries())
        ASSERT_TRUE(wxArtProvider::GetBitmap(e.id, client, wxSize(7, 5)).IsOk()) << e.id;
    for (const ArtEntry& e : provider->GetEntries()) {
        SCOPED_TRACE(e.id);
        wxImage file(provider->GetBaseDir() + "/Resource/ICONS/" + e.file, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(file.IsOk());
        // A width of -1 marks an entry that uses the whole image; other entries name a rectangle
        // within the strip.
        const wxImage expected = e.width == -1 ? file : file.GetSubImage(wxRect(e.x, e.y, e.width, e.height));
        // Asking for exactly the cell's own size avoids a resize, which makes a byte-for-byte
        // comparison possible.
        const wxImage got = wxArtProvider::GetBitmap(e.id, client, expected.GetSize()).ConvertToImage();
        // Equal sizes are a precondition of the memcmp calls below, which would otherwise read
        // past the smaller buffer.
        ASSERT_EQ(got.GetSize(), expected.GetSize());
        const int w = expected.GetWidth(), h = expected.GetHeight();
        // wxImage keeps three colour bytes per pixel, so an 18 x 18 cell compares 18 * 18 * 3 =
        // 972 bytes. The cast makes the product a size_t before it is multiplied.
        ASSERT_EQ(0, memcmp(got.GetData(), expected.GetData(), static_cast<size_t>(w) * h * 3));
        if (expected.HasAlpha()) {
            // Alpha is a separate plane of one byte per pixel, 324 bytes for 18 x 18. GetAlpha()
            // returns null when an image has none, so this has to be checked before the compare.
            ASSERT_TRUE(got.HasAlpha());
            ASSERT_EQ(0, memcmp(got.GetAlpha(), expected.GetAlpha(), static_cast<size_t>(w) * h));
        }
    }
}

// A square picture in a target twice as wide as high fills 4 / 2 = 2 of the 4 rows, over the full
// width. The remaining two rows become padding, one above and one below, black and fully
// transparent.
TEST(AreaAverageResize, WiderTargetKeepsFullWidthAndPadsRowsBlack) {
    // 18 x 18 white, opaque cell resized to 8 x 4: the aspect ratio k = 2.
    wxImage src(18, 18);
    src.SetRGB(wxRect(0, 0, 18, 18), 255, 255, 255);
    // SetAlpha needs an existing alpha channel, so the channel is created before the loop fills
    // it.
    src.InitAlpha();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            src.SetAlpha(x, y, 255);
    // Source rows 9..17 darker, so the middle rows show which half they took.
    src.SetRGB(wxRect(0, 9, 18, 9), 100, 100, 100);
    wxImage out = AreaAverageResize(src, wxSize(8, 4));
    ASSERT_EQ(out.GetSize(), wxSize(8, 4));
    ASSERT_TRUE(out.HasAlpha());
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        // Rows 0 and 3 are the padding. They are compared exactly, because no averaging takes part
        // in them.
        EXPECT_EQ(out.GetRed(x, 0), 0);
        EXPECT_EQ(out.GetAlpha(x, 0), 0);
        EXPECT_EQ(out.GetRed(x, 3), 0);
        EXPECT_EQ(out.GetAlpha(x, 3), 0);
        // Box averages of equal values, within single-precision rounding.
        EXPECT_NEAR(out.GetRed(x, 1), 255, 1);
        EXPECT_NEAR(out.GetAlpha(x, 1), 255, 1);
        // Row 1 must show the white upper half and row 2 the grey lower half. A picture taken
        // upside down or from one half alone would fail one of the two.
        EXPECT_NEAR(out.GetRed(x, 2), 100, 1);
    }
}

// Columns 0 and 1 carry the mask colour and columns 2 and 3 are green. At 2 x 2 each target pixel
// averages one 2 x 2 block, so (0, 0) sees only masked pixels and (1, 1) only green ones.
TEST(AreaAverageResize, MaskBecomesAlpha) {
    wxImage src(4, 4);
    src.SetRGB(wxRect(0, 0, 4, 4), 10, 200, 10);
    src.SetRGB(wxRect(0, 0, 2, 4), 255, 0, 255);
    src.SetMaskColour(255, 0, 255);
    wxImage out = AreaAverageResize(src, wxSize(2, 2));
    // The conversion happens in the source image itself: after the call src has lost its mask, and
    // the calls below start from its alpha channel. A caller that still needs the mask has to pass
    // a copy.
    EXPECT_FALSE(src.HasMask());
    ASSERT_TRUE(out.HasAlpha());
    EXPECT_EQ(out.GetAlpha(0, 0), 0);
    EXPECT_NEAR(out.GetAlpha(1, 1), 255, 1);
    EXPECT_NEAR(out.GetGreen(1, 1), 200, 1);
    // Averaging a 2 x 2 block of 0 and 255 in alpha: half transparent.
    wxImage half = AreaAverageResize(src, wxSize(1, 1));
    // All sixteen source pixels fall into the single target pixel: eight with alpha 0 and eight
    // with 255 average 127.5, so 127 and 128 both pass.
    EXPECT_NEAR(half.GetAlpha(0, 0), 127, 1);
    // A target without area gives an invalid image, which callers have to check for.
    EXPECT_FALSE(AreaAverageResize(src, wxSize(0, 3)).IsOk());
}

TEST_F(PanelResourcesTest, IconSetScalesWithTheRowHeights) {
    ASSERT_NE(gIconSet, nullptr);
    // The count is asserted before the icons are used, since icons are also found by their place
    // in mBitmaps.
    ASSERT_EQ(gIconSet->mBitmaps.size(), 166u);
    for (int level = 0; level < 7; ++level) {
        SCOPED_TRACE(level);
        // The cast cuts the fraction off: a row height of 21 gives 12.6 and so 12 here, and 16.8
        // and so 16 below. Code that rounds up would fail at such heights.
        const int s60 = static_cast<int>(UiRowHeight(level) * 0.6);
        const int s80 = static_cast<int>(UiRowHeight(level) * 0.8);
        EXPECT_EQ(GetPCIcon("GROUP_OPEN", level).GetSize(), wxSize(s60, s60));
        EXPECT_EQ(GetPCIcon("EYE_P", level).GetSize(), wxSize(s80, s80));
        EXPECT_EQ(GetPCIcon("ARROW", level).GetSize(), wxSize(s80, s80));
    }
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(GetPCIcon("TL_HEMITE_AUTO", v).GetSize(), wxSize(9, 9));
    // An unknown name answers with the open icon of level 0.
    EXPECT_TRUE(GetPCIcon("NO_SUCH_FAMILY", 4).IsSameAs(GetPCIcon("GROUP_OPEN", 0)));
    // IsSameAs compares the shared bitmap data and not the pixels. GROUP_OPEN comes first in
    // mBitmaps, so its level 3 is element 3.
    EXPECT_TRUE(GetPCIcon("GROUP_OPEN", 3).IsSameAs(gIconSet->mBitmaps[3]));
}

// A row height of 0 is replaced by 20, which gives 20 * 0.6 = 12 and 20 * 0.8 = 16, so no icon
// ends up with a side of 0.
TEST(IconSide, UnknownRowHeightCountsAsTwenty) {
    UiFontSet fonts;
    UiFontSet* const saved = gUiFontSet;
    gUiFontSet = &fonts;
    fonts.rowHeights[5] = 0;
    EXPECT_EQ(IconSideForLevel(5, 0.6), 12);
    EXPECT_EQ(IconSideForLevel(5, 0.8), 16);
    // The local set dies with this test, so the global pointer has to be put back. The checks
    // above are EXPECTs, which don't return early and skip this line.
    gUiFontSet = saved;
}

} // namespace
