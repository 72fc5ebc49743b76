// Frames leaving the 3D canvas under Xvfb: every stereo mode's saved eye
// images, numbered PNG and EXR sequences from output mode, a save into a
// missing folder, and the wide-angle compositions read back by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <OpenEXR/ImfRgbaFile.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/clsmaincontroller.h"
#include "common/canvasfixture.h"
#include "common/glfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "misc/clsglobalobjects.h"
#include "core/clsdirframe.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clswidecamera.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

using Image = std::vector<unsigned char>;

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

using glfixture::ReadTarget;

// An image file read back as RGB rows bottom-up, like a GL read-back.
struct Loaded {
    // Both stay 0 when the load fails, so a test compares the width with the expected one before
    // it calls At.
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Points at three bytes, red, green and blue, of the pixel in column x and row y, with row 0
    // at the bottom. The indices are not checked against w and h.
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// wxImage keeps its top row first, so row y is filled from row h - 1 - y: in an image 100 high,
// row 0 comes from row 99. A file that cannot be loaded gives an empty Loaded with zero size.
Loaded LoadBottomUp(const std::string& path) {
    Loaded out;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) return out;
    out.w = image.GetWidth();
    out.h = image.GetHeight();
    out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int c = 0; c < 3; ++c)
                out.rgb[(static_cast<size_t>(y) * out.w + x) * 3 + c] =
                    image.GetData()[(static_cast<size_t>(out.h - 1 - y) * out.w + x) * 3 + c];
    return out;
}

// Mean absolute difference of chosen channels between a file and the
// expected value computed per pixel.
template <class Expect> double MeanDifference(const Loaded& file, const bool channels[3], Expect expect) {
    double sum = 0.0;
    long n = 0;
    for (int y = 0; y < file.h; ++y)
        for (int x = 0; x < file.w; ++x) {
            const unsigned char* p = file.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (!channels[c]) continue;
                sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(expect(x, y, c)));
                ++n;
            }
        }
    return n ? sum / n : 1e9;
}

// Standard deviation of R + G + B over the pixels, with alpha left out. A picture of one flat
// colour gives 0, so a lower limit on it tells a drawn scene from an empty clear. The image must
// hold at least one RGBA pixel, since the pixel count is the divisor.
double Spread(const Image& px) {
    double mean = 0.0;
    for (size_t i = 0; i < px.size(); i += 4)
        mean += px[i] + px[i + 1] + px[i + 2];
    mean /= static_cast<double>(px.size() / 4);
    double var = 0.0;
    for (size_t i = 0; i < px.size(); i += 4) {
        const double d = px[i] + px[i + 1] + px[i + 2] - mean;
        var += d * d;
    }
    return std::sqrt(var / static_cast<double>(px.size() / 4));
}

// Fixture for frames that go through output mode to disk. A test names the files with OutputTo,
// changes settings, calls RenderOutputFrame, and can then read both the files and the canvas
// buffers of that same frame.
class FrameOutputTest : public glfixture::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas->Settings().dispGrid = true;
        // The size fields take text. 256 by 256 is the default for these tests; a test that needs
        // another shape sets both fields before it renders.
        gRenderOutputSettings->mWidth.SetValue("256");
        gRenderOutputSettings->mHeight.SetValue("256");
    }
    void TearDown() override {
        // Pending saves write into dir, so they have to end before the base class tears down and
        // before the member dir is destroyed.
        gImageSaveRing->WaitAll();
        gTimeCtrl->mOutputMode = false;
        CanvasTest::TearDown();
    }
    // Names frames in the temporary folder.
    void OutputTo(const std::string& pattern) {
        gRenderOutputSettings->mFileFormat.SetValue(wxString::FromUTF8(dir.Path(pattern)));
        // A failed ASSERT leaves only this helper: the failure is recorded, and the calling test
        // goes on with its next line.
        ASSERT_TRUE(gRenderOutputSettings->CheckOutputFolder());
    }
    // One frame in output mode, its saves finished.
    void RenderOutputFrame() {
        // The context must be current before the draw, as the frame and the read-backs after it
        // make GL calls.
        canvas->SetGLContext();
        gTimeCtrl->mOutputMode = true;
        canvas->SetNeedsRender(true);
        canvas->DrawFrame();
        // The files can be opened as soon as this returns. Output mode is switched off only
        // afterwards, so later draws in the same test are not output frames.
        gImageSaveRing->WaitAll();
        gTimeCtrl->mOutputMode = false;
    }

    // googletest builds a new fixture object for each test, so tests do not share this folder or
    // the files in it.
    testutil::TempDir dir;
};

// Each case draws one frame, reads the two eye buffers back, and works out from them what every
// pixel of the saved file should be. The reference is therefore the frame itself and not a stored
// picture.
TEST_F(FrameOutputTest, EveryStereoModeSavesTheEyeImagesThatWereDrawn) {
    // Combined puts both eyes into one file, by colour channel or by halves; Separate writes an L
    // file and an R file; Interleaved alternates the rows of one file.
    enum Layout { Combined, Separate, Interleaved };
    struct Case {
        const char* what;
        int mode;
        int separate;
        Layout layout;
        // Channels of the saved file that come from the left eye; the right eye supplies the
        // others. Read only for the two colour-channel modes, so the other cases leave it all
        // false.
        bool leftChannels[3];
    };
    const Case cases[] = {
        {"red-cyan", 4, 0, Combined, {true, false, false}},
        {"yellow-blue", 5, 0, Combined, {true, true, false}},
        {"side by side", 6, 0, Combined, {}},
        {"line by line", 3, 0, Interleaved, {}},
        {"quad buffering", 7, 0, Separate, {}},
        {"red-cyan as two files", 4, 1, Separate, {}},
        {"line by line as two files", 3, 1, Separate, {}},
        {"quad buffering as two files", 7, 1, Separate, {}},
    };
    canvas->Settings().eyeDistance = 3.0;
    int frameIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own stem, s0_, s1_ and so on, so a file left by an earlier case cannot
        // satisfy a later one, nor upset the check that no combined file exists.
        const std::string stem = "s" + std::to_string(frameIndex++) + "_";
        OutputTo(stem + "0000.png");
        canvas->Settings().stereoMode = c.mode;
        gRenderOutputSettings->mStereoOutput.SetValue(c.separate ? "1" : "0");
        RenderOutputFrame();
        const Image left = ReadTarget(*canvas->GetStereoBuffer(0));
        const Image right = ReadTarget(*canvas->GetStereoBuffer(1));
        // Guards the comparisons below: two blank pictures would match each other in every layout.
        ASSERT_GT(Spread(left), 5.0) << "the left eye shows the scene";
        const int side = canvas->GetStereoBuffer(0)->GetWidth();
        // The buffers are read as four bytes per pixel, while Loaded has three, hence the separate
        // index. One side length serves as row width for both eyes.
        auto eye = [&](const Image& px, int x, int y, int ch) {
            return px[(static_cast<size_t>(y) * side + x) * 4 + ch];
        };
        double eyesDiffer = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
            eyesDiffer += std::abs(left[i] - right[i]);
        // Without a real difference between the eyes, swapped or duplicated eyes would pass the
        // checks below. The mean runs over all four bytes of each pixel, alpha included.
        ASSERT_GT(eyesDiffer / left.size(), 0.5) << "the eyes see different pictures";

        const bool all[3] = {true, true, true};
        if (c.layout == Separate) {
            // The eye letter goes in front of the frame digits: the pattern s4_0000.png yields
            // s4_L0000.png and s4_R0000.png.
            const Loaded l = LoadBottomUp(dir.Path(stem + "L0000.png"));
            const Loaded r = LoadBottomUp(dir.Path(stem + "R0000.png"));
            ASSERT_EQ(l.w, side);
            ASSERT_EQ(r.w, side);
            EXPECT_LT(MeanDifference(l, all, [&](int x, int y, int ch) { return eye(left, x, y, ch); }), 2.0);
            EXPECT_LT(MeanDifference(r, all, [&](int x, int y, int ch) { return eye(right, x, y, ch); }),
                      2.0);
            // Two eye files replace the combined one; the plain name must not appear beside them.
            EXPECT_FALSE(FileExists(dir.Path(stem + "0000.png")));
            continue;
        }
        const Loaded f = LoadBottomUp(dir.Path(stem + "0000.png"));
        ASSERT_EQ(f.w, side);
        ASSERT_EQ(f.h, side);
        if (c.layout == Interleaved) {
            // From the bottom: even rows left, odd rows right.
            EXPECT_LT(
                MeanDifference(
                    f, all, [&](int x, int y, int ch) { return eye(y % 2 == 0 ? left : right, x, y, ch); }),
                2.0);
        } else if (c.mode == 6) {
            // Each eye squeezed into its half.
            EXPECT_LT(MeanDifference(f, all,
                                     [&](int x, int y, int ch) {
                                         // The left half of the file belongs to the left eye and
                                         // the right half to the right eye.
                                         const Image& src = x < side / 2 ? left : right;
                                         // Two source columns fall on one saved column. With a
                                         // side of 256, column 130 lies in the right half and maps
                                         // to (130 % 128) * 2 = 4, so columns 4 and 5 of the right
                                         // eye are averaged. This mean is a model of the squeeze,
                                         // and its limit is 6 where the other layouts have 2.
                                         const int sx = (x % (side / 2)) * 2;
                                         return (eye(src, sx, y, ch) + eye(src, sx + 1, y, ch)) / 2;
                                     }),
                      6.0);
        } else {
            // The complement of the left channels: red-cyan leaves green and blue to the right
            // eye, yellow-blue leaves blue alone.
            bool rightChannels[3];
            for (int k = 0; k < 3; ++k)
                rightChannels[k] = !c.leftChannels[k];
            EXPECT_LT(
                MeanDifference(f, c.leftChannels, [&](int x, int y, int ch) { return eye(left, x, y, ch); }),
                2.0);
            EXPECT_LT(
                MeanDifference(f, rightChannels, [&](int x, int y, int ch) { return eye(right, x, y, ch); }),
                2.0);
        }
    }
    canvas->Settings().stereoMode = 0;
}

// Calls the composition directly on two flat colours, so the expected bytes follow by arithmetic,
// without a scene or a file.
TEST_F(FrameOutputTest, RedCyanComposesTheLeftEyeIntoRedAndTheRightIntoGreenAndBlue) {
    GLFrameBuffer a(64, 64, canvas, ""), b(64, 64, canvas, ""), out(64, 64, canvas, "");
    for (GLFrameBuffer* t : {&a, &b, &out}) {
        // The bit depth has to be requested before MakeFBO creates the buffer.
        t->SetRequestedBits(8);
        ASSERT_TRUE(t->MakeFBO(true, false));
    }
    auto fill = [](GLFrameBuffer& t, float r, float g, float bl) {
        t.Begin(true);
        glClearColor(r, g, bl, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        t.End();
    };
    // The colours differ in every channel, so a channel taken from the wrong eye shows. Expected
    // are red 0.8 * 255 = 204 from the left, and green 0.7 * 255 = 178.5 and blue 0.4 * 255 = 102
    // from the right; the wrong eye would give about 26, 51 and 77.
    fill(a, 0.8f, 0.2f, 0.3f);
    fill(b, 0.1f, 0.7f, 0.4f);
    GLFrameBuffer* eyes[2] = {&a, &b};
    canvas->ComposeStereo(eyes, out, 4);
    const Image px = ReadTarget(out);
    // Samples every 97th pixel, 43 of the 4096. As 97 is not a multiple of the row width 64, the
    // samples move through different columns instead of running down one.
    for (size_t i = 0; i < px.size(); i += 4 * 97) {
        EXPECT_NEAR(px[i], 204, 2);
        EXPECT_NEAR(px[i + 1], 178, 2);
        EXPECT_NEAR(px[i + 2], 102, 2);
    }
}

TEST_F(FrameOutputTest, OutputModeWritesNumberedPngAndExrSequences) {
    // Must exist before the failing save near the end, whose message it has to catch.
    testutil::LogCapture log;
    // Twice as wide as high, so the saved picture is a band of the square render, and a mix-up of
    // width and height would show in the file sizes.
    gRenderOutputSettings->mWidth.SetValue("200");
    gRenderOutputSettings->mHeight.SetValue("100");
    gTimeCtrl->mSubFrameMax.SetValue("1"); // one file per frame
    for (const char* ext : {"png", "exr"}) {
        SCOPED_TRACE(ext);
        OutputTo(std::string("frame_%04d.") + ext);
        for (int f = 0; f < 4; ++f) {
            // The frame number fills the %04d of the pattern: frame 2 is saved as frame_0002.png.
            gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", f));
            RenderOutputFrame();
        }
        // Read once, after the last of the four frames, and compared with all four files. This
        // holds as long as the scene shows the same centre in frames 0 to 3.
        const Image eye = ReadTarget(*canvas->GetRenderOut());
        const int side = canvas->GetRenderOut()->GetWidth();
        // The centre of the saved band is the centre of the square render.
        const unsigned char* centre = &eye[(static_cast<size_t>(side / 2) * side + side / 2) * 4];
        for (int f = 0; f < 4; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.%s", f, ext);
            const std::string path = dir.Path(name);
            ASSERT_TRUE(FileExists(path)) << path;
            if (std::string(ext) == "png") {
                const Loaded file = LoadBottomUp(path);
                ASSERT_EQ(file.w, 200);
                ASSERT_EQ(file.h, 100);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(file.At(100, 50)[ch], centre[ch], 6) << ch;
            } else {
                Imf::RgbaInputFile file(path.c_str());
                // Both corners of an EXR data window are inclusive, so the size is max - min + 1.
                const Imath::Box2i dw = file.dataWindow();
                ASSERT_EQ(dw.max.x - dw.min.x + 1, 200);
                ASSERT_EQ(dw.max.y - dw.min.y + 1, 100);
                std::vector<Imf::Rgba> px(200 * 100);
                // The strides count pixels: 1 to the next column, 200 to the next row. The base
                // pointer stands for pixel (0, 0), so the data window is taken to begin there.
                file.setFrameBuffer(px.data(), 1, 200);
                file.readPixels(dw.min.y, dw.max.y);
                // Row 50, column 100 is the middle of the 200 by 100 picture. EXR rows count from
                // the top here, which hardly matters so close to the centre.
                const Imf::Rgba& p = px[50 * 200 + 100];
                // The EXR holds half floats, with 1.0 matching the byte value 255.
                EXPECT_NEAR(float(p.r) * 255.0f, centre[0], 6.0f);
                EXPECT_NEAR(float(p.g) * 255.0f, centre[1], 6.0f);
                EXPECT_NEAR(float(p.b) * 255.0f, centre[2], 6.0f);
            }
        }
    }
    // A save into a folder that does not exist is reported; nothing else is lost.
    const int position = gImageSaveRing->GetPosition();
    // The refused save must return false and leave the ring's position where it was, so it takes
    // up no slot.
    EXPECT_FALSE(gImageSaveRing->SaveFrame(*canvas->GetRenderOut(), 64, 64,
                                           wxString::FromUTF8(dir.Path("missing/frame.png")), false));
    EXPECT_EQ(gImageSaveRing->GetPosition(), position);
    EXPECT_TRUE(log.Contains("does not exist"));
    EXPECT_TRUE(FileExists(dir.Path("frame_0003.png")));
    EXPECT_TRUE(FileExists(dir.Path("frame_0003.exr")));
}

// The outline of the active object helps at work in the view; a saved frame
// is the same whether something is selected or not.
TEST_F(FrameOutputTest, SavedFramesCarryNoSelectionOutline) {
    gTimeCtrl->mSubFrameMax.SetValue("1");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    SceneObjCtrl& scene = *gSceneObjCtrl;
    // Needs an object named Box in the fixture's scene; the assertion after it stops the test if
    // none became active.
    scene.SelectObject("Box", false, false, false);
    ASSERT_NE(scene.GetActiveObject(), nullptr);
    const Image selectedView = Render();
    // An empty name clears the selection, as the next assertion confirms.
    scene.SelectObject("", false, false, false);
    ASSERT_EQ(scene.GetActiveObject(), nullptr);
    // The box is in sight: the view shows its outline.
    ASSERT_NE(selectedView, Render());

    const struct {
        const char* pattern;
        const char* file;
        const char* select;
    } runs[] = {{"selected_%04d.png", "selected_0000.png", "Box"}, {"plain_%04d.png", "plain_0000.png", ""}};
    // Both runs save frame 0 with the same settings; only the selection and the file name differ,
    // so any difference in the pixels comes from the selection.
    for (const auto& run : runs) {
        OutputTo(run.pattern);
        scene.SelectObject(run.select, false, false, false);
        RenderOutputFrame();
    }
    const Loaded selected = LoadBottomUp(dir.Path(runs[0].file));
    const Loaded plain = LoadBottomUp(dir.Path(runs[1].file));
    // Two failed loads would give two empty pictures, which compare equal. The width checks rule
    // that out.
    ASSERT_EQ(selected.w, 256);
    ASSERT_EQ(plain.w, 256);
    // Exact equality, without the tolerance used elsewhere: even a faint trace of the outline
    // counts.
    EXPECT_TRUE(selected.rgb == plain.rgb);
    scene.SelectObject("", false, false, false);
}

// Width of the ink of "Time=0.000000" in the default label font, drawn here
// on a bitmap of ample size.
int InkedLabelWidth() {
    wxBitmap bitmap(1200, 200);
    {
        // The block ends the life of the device context, which releases the bitmap before
        // ConvertToImage reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        wxFont font;
        font.SetNativeFontInfoUserDesc("Sans 24");
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText("Time=0.000000", 10, 10);
    }
    const wxImage image = bitmap.ConvertToImage();
    // The starting values are an empty range: with no ink found the result is -1 - 1200 + 1 =
    // -1200, which the caller's check for more than 100 rejects.
    int left = image.GetWidth(), right = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 128) left = std::min(left, x), right = std::max(right, x);
    return right - left + 1;
}

// A legend added as the user adds it lays its whole time label into saved
// frames, at the lower left of the saved picture whatever its shape, and
// leaves the rest of the frame as it was.
TEST_F(FrameOutputTest, ALegendFilterShowsItsTimeLabelInSavedFrames) {
    gTimeCtrl->mSubFrameMax.SetValue("1");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    const int expectedInk = InkedLabelWidth();
    ASSERT_GT(expectedInk, 100);
    // A rendered image larger than the saved one, so that the label fits.
    canvas->Settings().bufSizeIdx = 1;
    const struct {
        const char* what;
        int w, h;
    } shapes[] = {{"square", 256, 256}, {"wide", 384, 216}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Removes the legend of the previous shape, so the plain frame really is plain.
        gFilterCtrl->Clear();
        gRenderOutputSettings->mWidth.SetValue(wxString::Format("%d", shape.w));
        gRenderOutputSettings->mHeight.SetValue(wxString::Format("%d", shape.h));
        const std::string plainName = std::string(shape.what) + "_plain_%04d.png";
        const std::string legendName = std::string(shape.what) + "_legend_%04d.png";
        OutputTo(plainName);
        RenderOutputFrame();
        // Added between the two renders, so the legend is the one thing in which the two saved
        // frames differ.
        gFilterCtrl->CommandNew("Legend_cls", "Legend");
        ASSERT_NE(gFilterCtrl->FindByName("Legend"), nullptr);
        OutputTo(legendName);
        RenderOutputFrame();
        const Loaded plain = LoadBottomUp(dir.Path(shape.what + std::string("_plain_0000.png")));
        const Loaded legend = LoadBottomUp(dir.Path(shape.what + std::string("_legend_0000.png")));
        ASSERT_EQ(plain.w, shape.w);
        ASSERT_EQ(legend.w, shape.w);
        ASSERT_EQ(legend.h, shape.h);
        // Pixels that differ, in the lower left third and elsewhere; the
        // label's ink runs from 3 % of the width.
        int label = 0, elsewhere = 0, left = shape.w, right = -1;
        for (int y = 0; y < shape.h; ++y)
            for (int x = 0; x < shape.w; ++x) {
                const unsigned char* a = plain.At(x, y);
                const unsigned char* b = legend.At(x, y);
                // The three channel differences are summed, and up to 30 in total is ignored as
                // noise.
                const bool differs =
                    std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
                if (!differs) continue;
                // Rows count from the bottom, so small y is low in the picture. For the wide shape
                // the region is y below 72 and x below 288.
                if (y < shape.h / 3 && x < shape.w * 3 / 4) {
                    ++label;
                    left = std::min(left, x), right = std::max(right, x);
                } else {
                    ++elsewhere;
                }
            }
        EXPECT_GT(label, 50);
        EXPECT_EQ(elsewhere, 0);
        // The ink may begin one pixel before the 3 % mark: at column 6 or later for width 256, and
        // 10 or later for width 384.
        EXPECT_GE(left, static_cast<int>(shape.w * 0.03) - 1);
        // The label is drawn in the square rendered image and the picture
        // shows its full width: the ink keeps its width in that proportion.
        const double shown = static_cast<double>(expectedInk) * shape.w / Side();
        // One fifth of the width may be lost to scaling and the ink threshold. If the ink were 300
        // wide and the rendered side 512, a picture 256 wide would show 150, and the found range
        // would have to exceed 120.
        EXPECT_GT(right - left + 1, 0.8 * shown) << "the label is cut; rendered side " << Side();
    }
}

// A scene of six differently coloured faces around a camera at the origin
// that looks along +Y with +Z up, each part drawn through the part's own
// camera and projection, composed into a 256 x 256 target.
class WideComposition : public FrameOutputTest {
protected:
    // Face colours by index: ahead (+Y), left (-X), behind (-Y), right (+X),
    // down (-Z), up (+Z).
    static constexpr float kColours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                             {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

    // The three vectors are perpendicular unit vectors, and right is the cross product of target
    // and top.
    static DirFrame Ahead() {
        DirFrame front;
        front.target[0] = 0, front.target[1] = 1, front.target[2] = 0;
        front.top[0] = 0, front.top[1] = 0, front.top[2] = 1;
        front.right[0] = 1, front.right[1] = 0, front.right[2] = 0;
        return front;
    }

    // The inside of a cube of half-size 1 around the origin.
    static void DrawFaces() {
        // Corners of each face: the face's axis fixed, the other two running.
        static const int axis[6] = {1, 0, 1, 0, 2, 2};
        // Together with axis this gives the faces in the order of kColours: face 0 has axis 1 and
        // side 1, the plane y = 1.
        static const float side[6] = {1, -1, -1, 1, -1, 1};
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; ++f) {
            glColor3fv(kColours[f]);
            // The two free axes follow the fixed one in cyclic order. For face 0, a is 1, b is 2
            // and c is 0, so q[0] runs along z and q[1] along x. The winding differs between
            // faces, which is why the caller turns culling off.
            const int a = axis[f], b = (a + 1) % 3, c = (a + 2) % 3;
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& q : corners) {
                float v[3];
                v[a] = side[f];
                v[b] = q[0];
                v[c] = q[1];
                glVertex3fv(v);
            }
        }
        glEnd();
    }

    // Draws the coloured cube once per part of the given type into a 64 by 64 target, lets the
    // wide camera compose the parts, and returns the 256 by 256 result as RGBA bytes. Type 6 is
    // composed as equirectangular, any other type as a 180 degree fisheye.
    Image Compose(int type) {
        WideCamera& wide = *gWideCamera;
        const double angle = WideCamera::PartAngle(type, 180.0);
        // Half the width of the near plane is near * tan(angle / 2); dividing by 360 covers both
        // the halving and the change to radians. An angle of 90 degrees gives 0.05 * tan(45) =
        // 0.05.
        const double nearDist = 0.05, half = nearDist * std::tan(angle * 3.14159265358979 / 360.0);
        const double origin[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < WideCamera::PartCount(type); ++k) {
            GLFrameBuffer& part = wide.PartTarget(k, 64);
            EXPECT_TRUE(part.MakeFBO(true, false));
            part.Begin(true);
            glViewport(0, 0, 64, 64);
            // No face has a grey component, so a spot the cube leaves uncovered is not taken for a
            // face.
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // With no shader program bound the fixed pipeline writes the glColor values unchanged,
            // once lighting and texturing are off. ColourAt depends on these exact colours.
            glUseProgram(0);
            glPushAttrib(GL_ENABLE_BIT);
            // Depth testing is not needed: seen from inside a cube, no face hides another. The
            // attribute push above saves these enable flags, and the matching pop restores them.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_CULL_FACE);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glFrustum(-half, half, -half, half, nearDist, 10.0);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            // Taken afresh for each part, because SetPartCamera turns the frame it is given.
            DirFrame frame = Ahead();
            WideCamera::SetPartCamera(frame, k, type, 0.0);
            ApplyViewMatrix(origin, frame);
            DrawFaces();
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            // The pops need each matrix mode in turn; ending on the modelview leaves that stack
            // current for the code that follows.
            glMatrixMode(GL_MODELVIEW);
            glPopAttrib();
            part.End();
        }
        GLFrameBuffer out(256, 256, canvas, "");
        out.SetRequestedBits(8);
        EXPECT_TRUE(out.MakeFBO(true, false));
        out.Begin(true);
        wide.outputHeight = 256;
        if (type == 6)
            wide.ComposeEquirectangular(256, 256);
        else
            wide.ComposeFisheye(180.0, 256, 256, 4);
        out.End();
        return ReadTarget(out);
    }
    // Which part's colour a pixel shows (-1 the mask colour, -2 neither).
    static int ColourAt(const Image& px, int x, int y) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * 256 + x) * 4];
        // The mask is compared before the faces, so a mask colour equal to a face colour would
        // hide that face. The tests therefore choose grey before they compose. Components are
        // scaled from 0..1 to bytes.
        const std::vector<float> mask = gColorProvider->GetColourRGBA("MaskBG", false);
        if (std::abs(p[0] - mask[0] * 255) < 8 && std::abs(p[1] - mask[1] * 255) < 8 &&
            std::abs(p[2] - mask[2] * 255) < 8)
            return -1;
        for (int k = 0; k < 6; ++k)
            if (std::abs(p[0] - kColours[k][0] * 255) < 8 && std::abs(p[1] - kColours[k][1] * 255) < 8 &&
                std::abs(p[2] - kColours[k][2] * 255) < 8)
                return k;
        // Reached, for example, on a seam where two face colours are blended.
        return -2;
    }
};
// Before C++17 a static constexpr array that is passed by address, as to glColor3fv, needs this
// definition outside the class.
constexpr float WideComposition::kColours[6][3];

TEST_F(WideComposition, EquirectangularPutsEachFaceInItsRegion) {
    gColorProvider->mMaskBG.SetValue("128 128 128");
    const Image px = Compose(6);
    struct Probe {
        const char* what;
        // Both run from -1 to 1 across the square image, and 1 stands for 180 degrees: 0.2 is 36
        // degrees and 0.3 is 54, either side of the cube edge at 45. Latitude ends at 90 degrees,
        // that is 0.5, so 0.75 lies outside the panorama.
        double lon, lat;
        int part;
    };
    const Probe probes[] = {
        {"straight ahead", 0.0, 0.0, 0},
        {"ahead, 36 degrees right", 0.2, 0.0, 0},
        {"54 degrees right", 0.3, 0.0, 3},
        {"ahead, 36 degrees up", 0.0, 0.2, 0},
        {"54 degrees up", 0.0, 0.3, 5},
        {"straight left", -0.5, 0.0, 1},
        {"straight right", 0.5, 0.0, 3},
        {"behind, left edge", -0.95, 0.0, 2},
        {"behind, right edge", 0.95, 0.0, 2},
        {"down", 0.3, -0.45, 4},
        {"up", -0.3, 0.45, 5},
        {"above the band", 0.0, 0.75, -1},
        {"below the band", 0.5, -0.75, -1},
    };
    for (const Probe& p : probes) {
        // Maps -1..1 to pixels 0..255: longitude 0.2 gives 0.6 * 256 = 153.6, so column 153. Row 0
        // is the bottom, so a positive latitude lies in the upper half.
        const int x = static_cast<int>((p.lon + 1.0) / 2.0 * 256);
        const int y = static_cast<int>((p.lat + 1.0) / 2.0 * 256);
        EXPECT_EQ(ColourAt(px, x, y), p.part) << p.what;
    }
    // The parts look where their colours land.
    const DirFrame front = Ahead();
    // Listed in part order, which is also the order of the face colours, so each part must look at
    // the face whose colour it shows.
    const double expected[6][3] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        DirFrame f = front;
        WideCamera::SetPartCamera(f, k, 6, 0.0);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(f.target[a], expected[k][a], 1e-3) << "part " << k << " axis " << a;
    }
}

TEST_F(WideComposition, FisheyeIsARoundDiscWithTheFrontFacesAtItsCentre) {
    gColorProvider->mMaskBG.SetValue("128 128 128");
    const Image px = Compose(2);
    struct Probe {
        const char* what;
        int x, y, face;
    };
    const Probe probes[] = {
        {"centre", 128, 128, 0},
        {"just left of the centre", 120, 128, 0},
        {"just right of the centre", 136, 128, 0},
        {"far left", 20, 128, 1},
        {"far right", 236, 128, 3},
        {"far down", 128, 20, 4},
        {"far up", 128, 236, 5},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ColourAt(px, p.x, p.y), p.face) << p.what;
    // Sixteen directions, offset by half a step to 11.25, 33.75 degrees and so on, which keeps
    // them off the diagonals and the axes.
    for (int i = 0; i < 16; ++i) {
        // Between the cube edges, which blend two face colours.
        const double a = (i + 0.5) / 16.0 * 2.0 * 3.14159265;
        // At 0.93 of the radius, about 119 of 128 pixels, a face colour must show.
        const int xi = static_cast<int>(128 + 0.93 * 128 * std::cos(a)),
                  yi = static_cast<int>(128 + 0.93 * 128 * std::sin(a));
        const int xo = static_cast<int>(128 + 1.06 * 128 * std::cos(a)),
                  yo = static_cast<int>(128 + 1.06 * 128 * std::sin(a));
        EXPECT_GE(ColourAt(px, xi, yi), 0) << "inside the disc at angle " << i;
        // At 1.06 of the radius, about 136 pixels, points near the axes fall outside the image: at
        // 11.25 degrees the column is 261. Those are skipped, while 33.75 degrees gives (240, 203)
        // and is tested.
        if (xo >= 0 && xo < 256 && yo >= 0 && yo < 256) {
            EXPECT_EQ(ColourAt(px, xo, yo), -1) << "outside at " << i;
        }
    }
    EXPECT_EQ(ColourAt(px, 3, 3), -1) << "corner";
    // Taken after the first composition, so it already includes that build; composing again at the
    // same 180 degrees must leave it unchanged.
    const int builds = gWideCamera->fisheyeBuilds();
    Compose(2);
    EXPECT_EQ(gWideCamera->fisheyeBuilds(), builds) << "an unchanged angle does not rebuild";
}

TEST_F(FrameOutputTest, AnEquirectangularFrameKeepsTheMaskAboveAndBelowThePanorama) {
    // Magenta, which isMask recognises with a margin of 10 per channel.
    gColorProvider->mMaskBG.SetValue("255 0 255");
    canvas->Settings().wideCameraType = 6;
    canvas->Settings().partBufSizeIdx = 0;
    // Drawn without output mode: the picture is read from the canvas buffer and no file is
    // involved.
    canvas->SetGLContext();
    canvas->SetNeedsRender(true);
    canvas->DrawFrame();
    const Image px = ReadTarget(*canvas->GetRenderOut());
    const int side = canvas->GetRenderOut()->GetWidth();
    auto isMask = [&](int x, int y) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * side + x) * 4];
        return p[0] > 245 && p[1] < 10 && p[2] > 245;
    };
    int maskOutside = 0, maskInside = 0, total = 0;
    for (int x = 0; x < side; x += 8) {
        // Rows at 1/8 and 7/8 of the height lie at 135 degrees below and above the horizon in this
        // scale, beyond the poles at 90. Each sampled column adds up to 2, hence the expected 2 *
        // total.
        maskOutside += isMask(x, side / 8) + isMask(x, side - side / 8);
        maskInside += isMask(x, side / 2);
        total += 1;
    }
    EXPECT_EQ(maskOutside, 2 * total);
    // The middle row is the horizon, which the panorama fills across the whole width.
    EXPECT_EQ(maskInside, 0);
    canvas->Settings().wideCameraType = 0;
}

} // namespace
