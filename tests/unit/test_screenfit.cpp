// Fitting pop-ups and dialogs onto the display, and the file dialog's
// wildcard rules: pure functions of their inputs.
#include <gtest/gtest.h>

#include "widgetctrl/clsuifonts.h"
#include "widgetctrl/clsdialogbase.h"
#include "widgetctrl/clsfiledialogex.h"

namespace {

TEST(FitRectOnScreen, Table) {
    const wxRect area(0, 0, 1920, 1040);
    struct Case {
        wxRect in, want;
    } cases[] = {
        {{1800, 100, 300, 200}, {1620, 100, 300, 200}},
        {{-50, 100, 300, 200}, {0, 100, 300, 200}},
        {{100, 1000, 300, 200}, {100, 840, 300, 200}},
        {{100, 100, 2000, 200}, {80, 100, 1840, 200}},
        {{200, 200, 300, 200}, {200, 200, 300, 200}},
        // Above the top edge and not reaching its bottom: y is kept.
        {{200, -80, 300, 200}, {200, -80, 300, 200}},
        // Taller than the area: moved to the top, then shrunk about its middle.
        {{10, 50, 300, 1200}, {10, 160, 300, 880}},
        // Far wider than the area: the width collapses, x moves by half of it.
        {{0, 0, 5000, 100}, {2500, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.in.x << "," << c.in.y << "," << c.in.width << "," << c.in.height);
        EXPECT_EQ(FitRectInArea(c.in, area), c.want);
    }
}

TEST(FitRectOnScreen, ReportsTheVerticalOffset) {
    testing::internal::CaptureStdout();
    FitRectInArea(wxRect(100, 1000, 300, 200), wxRect(0, 0, 1920, 1040));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("offsetY = 160"), std::string::npos) << out;
}

TEST(KeepWindowOnScreen, Table) {
    const wxRect area(0, 0, 1600, 1200);
    struct Case {
        wxRect in, want;
    } cases[] = {
        {{900, 10, 1000, 300}, {600, 10, 1000, 300}}, {{100, 10, 1000, 300}, {100, 10, 1000, 300}},
        {{50, 10, 2000, 300}, {400, 10, 1200, 300}},  {{10, 1100, 300, 400}, {10, 800, 300, 400}},
        {{10, 50, 300, 3000}, {10, 1500, 300, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepRectInArea(c.in, area), c.want) << c.in.x << " " << c.in.width;
}

TEST(FileDialogWildcard, Table) {
    const wxString image =
        "image (*.png, *.jpg, *.tiff, *.tga, *.bmp)|"
        "*.png;*.PNG;*.jpg;*.JPG;*.jpeg;*.JPEG;*.tif;*.TIF;*.tga;*.TGA;*.bmp;*.BMP;"
        "|png (*.png)|*.png;*.PNG|jpg (*.jpg)|*.jpg;*.JPG;*.jpeg;*.JPEG"
        "|tiff (*.tiff)|*.tif;*.TIF;*.tiff;*.TIFF|tga (*.tga)|*.tga;*.TGA|bmp (*.bmp)|*.bmp;*.BMP"
        "|all|*";
    const wxString imageExr =
        "image (*.png, *.jpg, *.tiff, *.tga, *.bmp, *.exr)|"
        "*.png;*.PNG;*.jpg;*.JPG;*.jpeg;*.JPEG;*.tif;*.TIF;*.tga;*.TGA;*.bmp;*.BMP;*.exr;*.EXR;"
        "|png (*.png)|*.png;*.PNG|jpg (*.jpg)|*.jpg;*.JPG;*.jpeg;*.JPEG"
        "|tiff (*.tiff)|*.tif;*.TIF;*.tiff;*.TIFF|tga (*.tga)|*.tga;*.TGA|bmp (*.bmp)|*.bmp;*.BMP"
        "|exr (*.exr)|*.exr;*.EXR|all|*";
    struct Case {
        wxString in, want;
    } cases[] = {
        {"IMAGE", image},   {"IMAGE|EXR", imageExr}, {"text|*.txt|*|*", "text|*.txt|*|*"},
        {"image", "image"}, // the keywords are case-sensitive
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogEX::BuildWildcard(c.in), c.want) << c.in;
    // Six entries plus "all" for "IMAGE": label|patterns pairs.
    EXPECT_EQ(wxSplit(image, '|').size(), 14u);
    EXPECT_EQ(wxSplit(imageExr, '|').size(), 16u);
}

} // namespace
