// The image save ring and its save threads without OpenGL: the resampling
// window, 8- and 16-bit files from memory, the slot protocol, EXR layouts
// and their failures, and the render output settings that name the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/log.h>

#include "common/pnghandlerscope.h"
#include "common/logcapture.h"
#include "common/mappingflags.h"
#include "common/tempdir.h"
#include "filter/clsimagesavejob.h"
#include "mygl/clsimagesavering.h"
#include "filter/clspngfile.h"
#include "filter/clsrenderoutputsettings.h"
#include "filter/clsthreadhdrisave.h"
#include "filter/clsthreadimagesave.h"

namespace {

// Hands frames with known pixel values to the save code and reads the written files back to
// compare them. A ring saves on other threads, so the tests call WaitAll, or delete the ring,
// before they look at a file. Pixel rows go in bottom-up while image files start with the top row,
// so the comparisons mirror y as h - 1 - y. Float buffers are moved into the ring and may come
// back from it for a later frame. The window, allocation and settings tests call their functions
// directly and need no ring.
bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

using testutil::PngHandlerScope;

// A w x h RGB image, rows bottom-up, whose pixel (x, y) holds (x, y, x + y).
std::vector<unsigned char> Gradient(int w, int h) {
    // The cast makes the product 64-bit on a 64-bit platform before h and 3 are multiplied in.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            // Values wrap at 256. The 7 x 5 and 64 x 64 images stay below that (at most 126); the
            // 640 x 480 one wraps, but its pixels are not compared.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x + y);
        }
    return px;
}

// Reads a PNG through the program's own reader. A file that cannot be opened gives an image whose
// IsOk is false, so callers check that first. The low bytes of a 16-bit file land in the second
// image and are dropped here.
wxImage LoadImage(const std::string& path) {
    wxImage image;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return image;
    PNGFile_cls reader;
    wxImage low;
    reader.ReadPNGFile(f, image, low);
    std::fclose(f);
    return image;
}

TEST(ImageSaveWindow, CoversTheCentredBandOfTheOutputsAspect) {
    // The source is sw x sh, the output w x h; j is the output column and i the output row. The
    // four doubles are the expected window in source pixels.
    struct Case {
        const char* what;
        int sw, sh, w, h, j, i;
        double x0, y0, x1, y1;
    };
    // Landscape by numbers: 2048 / 640 = 3.2 source pixels per output pixel, so 360 rows cover
    // 1152 source rows and the band starts at (2048 - 1152) / 2 = 448. Portrait: the scale is 1,
    // 50 of 100 columns are used, and the band starts at column 25.
    const Case cases[] = {
        {"same size: one pixel", 4, 4, 4, 4, 2, 1, 2.0, 1.0, 3.0, 2.0},
        {"landscape: full width, centred band", 2048, 2048, 640, 360, 0, 0, 0.0, 448.0, 3.2, 451.2},
        {"portrait: full height, centred band", 100, 100, 50, 100, 0, 99, 25.0, 99.0, 26.0, 100.0},
        {"halving", 8, 8, 4, 4, 3, 3, 6.0, 6.0, 8.0, 8.0},
    };
    for (const Case& c : cases) {
        const SourceWindow win = WindowOfPixel(c.j, c.i, c.sw, c.sh, c.w, c.h);
        EXPECT_NEAR(win.x0, c.x0, 1e-9) << c.what;
        EXPECT_NEAR(win.y0, c.y0, 1e-9) << c.what;
        EXPECT_NEAR(win.x1, c.x1, 1e-9) << c.what;
        EXPECT_NEAR(win.y1, c.y1, 1e-9) << c.what;
    }
    // A window reaching past the last pixel is clamped, not read beyond it.
    const unsigned char grey[4] = {10, 20, 30, 40};
    // The window covers just the last pixel, (1, 1), so the result is its value, 40.
    EXPECT_NEAR(AreaAverage(grey, 2, 2, 1, 0, SourceWindow{1.0, 1.0, 2.0, 2.0}), 40.0, 1e-9);
    // The whole image: (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_NEAR(AreaAverage(grey, 2, 2, 1, 0, SourceWindow{0.0, 0.0, 2.0, 2.0}), 25.0, 0.1);
    // Fractional edges weigh pixels by the area covered: half of 10 and half of 20 give 15.
    EXPECT_NEAR(AreaAverage(grey, 2, 2, 1, 0, SourceWindow{0.5, 0.0, 1.5, 1.0}), 15.0, 1e-9);
}

TEST(ImageSaveWindow, AbsurdBufferSizesAreRefusedInsteadOfWrapping) {
    EXPECT_EQ(AllocatePixels(0, 3), nullptr);
    // 2^63 - 1 pixels of three bytes need more than 64 bits, so the size must be checked before it
    // is multiplied out. The same holds below for that many four-byte floats.
    EXPECT_EQ(AllocatePixels(~0ULL / 2, 3), nullptr);
    EXPECT_NE(AllocatePixels(16, 3), nullptr);
    EXPECT_EQ(AllocateFloatPixels(~0ULL / 2), nullptr);
}

// A frame read back into fresh memory on the main thread faults it in; by
// 4 KiB pages that cost tens of milliseconds per frame-sized buffer, so the
// first save of an output run stalled the view. Frame-sized buffers are
// advised for huge pages; small ones stay plain.
TEST(ImageSaveWindow, FrameSizedBuffersAreAdvisedForHugePages) {
    using testutil::MappingFlags;
    // About 5.9 MiB, in pixels and bytes per pixel; the next line asks for 12 MiB and counts
    // single floats.
    const PixelBuffer frame = AllocatePixels(1920 * 1080, 3);
    const FloatPixels floats = AllocateFloatPixels(1024 * 1024 * 3);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(floats, nullptr);
    // One write to each buffer makes sure that it has at least one page in memory.
    frame.get()[0] = 1;
    floats.get()[0] = 1.0f;
    // "hg" is the flag Linux lists in smaps for a mapping advised for huge pages. The address
    // asked about lies a third of the way into the buffer, not at its start, where an allocation
    // need not begin on a page boundary.
    EXPECT_NE(MappingFlags(frame.get() + 1920 * 1080).find(" hg"), std::string::npos)
        << MappingFlags(frame.get());
    EXPECT_NE(MappingFlags(floats.get() + 1024 * 1024).find(" hg"), std::string::npos);
}

// The fixture's members outlive the locals of a test body. A ring declared in the body is
// therefore destroyed, and its running saves are finished, before the folder they write into is
// deleted.
class ImageSaveRingTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
    PngHandlerScope png;
};

TEST_F(ImageSaveRingTest, RGB8IsWrittenUnchangedApartFromTheVerticalMirror) {
    ImageSaveRing ring;
    const int w = 7, h = 5;
    std::vector<unsigned char> px = Gradient(w, h);
    const std::string path = dir.Path("eight.png");
    ASSERT_TRUE(ring.SaveRGB8(px.data(), w, h, path));
    px.assign(px.size(), 0); // the caller may reuse its buffer at once
    // Without this wait the file could be missing or half written when it is read.
    ring.WaitAll();
    const wxImage image = LoadImage(path);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetHeight(), h);
    // Each channel carries its own coordinate, so a mirrored row or swapped channels would show.
    // Pixel (2, 0) of the file comes from row 4 of the buffer and must read 2, 4, 6.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Top row of the file is the last row handed over.
            const int srcY = h - 1 - y;
            ASSERT_EQ(image.GetRed(x, y), x) << x << "," << y;
            ASSERT_EQ(image.GetGreen(x, y), srcY) << x << "," << y;
            ASSERT_EQ(image.GetBlue(x, y), x + srcY) << x << "," << y;
        }
}

TEST_F(ImageSaveRingTest, RGB16KeepsSixteenBitSamples) {
    ImageSaveRing ring;
    const int w = 3, h = 2;
    std::vector<uint16_t> px(w * h * 3);
    // Sample 0 is 0x0102 and sample 1 is 0x1213. High and low byte differ in the first fifteen
    // samples, so exchanged bytes would be noticed; the last three pass 65535 and wrap.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint16_t>(0x0102 + i * 0x1111);
    const std::string path = dir.Path("sixteen.png");
    ASSERT_TRUE(ring.SaveRGB16(px.data(), w, h, path));
    ring.WaitAll();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    wxImage high, low;
    // The reader splits each sample: the high byte goes to the first image, the low byte to the
    // second. The second image is valid only for a 16-bit file, which is how the depth of the file
    // is tested below.
    ASSERT_TRUE(PNGFile_cls().ReadPNGFile(f, high, low));
    std::fclose(f);
    ASSERT_TRUE(low.IsOk()) << "a 16-bit file";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // The file's first sample comes from the last row handed over: index (1 * 3 + 0) *
                // 3 = 9, value 0x9a9b, so 0x9a is expected in the high image and 0x9b in the low
                // one.
                const uint16_t want = px[(static_cast<size_t>(h - 1 - y) * w + x) * 3 + c];
                const size_t at = (static_cast<size_t>(y) * w + x) * 3 + c;
                EXPECT_EQ(high.GetData()[at], want >> 8);
                EXPECT_EQ(low.GetData()[at], want & 0xff);
            }
}

TEST_F(ImageSaveRingTest, TheFifthSaveWaitsForTheOldestSlotAndEveryFrameLands) {
    // Declared outside the inner scope because the files are looked up after the ring is gone.
    std::vector<std::string> paths;
    {
        ImageSaveRing ring;
        const std::vector<unsigned char> px = Gradient(64, 64);
        for (int i = 0; i < 5; ++i) {
            paths.push_back(dir.Path("ring" + std::to_string(i) + ".png"));
            ASSERT_TRUE(ring.SaveRGB8(px.data(), 64, 64, paths.back()));
            // The position is the slot the next save will use. With four slots it runs 1, 2, 3, 0,
            // 1, so the fifth save had to go into slot 0.
            EXPECT_EQ(ring.GetPosition(), (i + 1) % 4) << i;
        }
        EXPECT_TRUE(ring.IsBusy(0)) << "slot 0 was taken again by the fifth save";
        // Deleting the ring waits for the running saves.
    }
    for (const std::string& p : paths)
        EXPECT_TRUE(FileExists(p)) << p;
}

TEST_F(ImageSaveRingTest, ATransparentPixelIsSavedBlueWithAlphaZero) {
    std::atomic<unsigned char> done{0};
    // Runs one save thread without a ring; the flag takes the place of the slot's own state.
    auto* thread = new ThreadImageSave_cls(SaveSlotLink{&done, nullptr});
    const std::string path = dir.Path("alpha.png");
    // The job's sizes come first, as the buffers are allocated for them. The pixels must be in
    // place before Run, because from then on the thread reads them.
    thread->SetJob(2, 1, 2, 1, path);
    ASSERT_TRUE(thread->AllocateBuffers(true));
    const unsigned char colour[6] = {10, 20, 30, 40, 50, 60};
    const unsigned char alpha[2] = {0, 255};
    std::copy(colour, colour + 6, thread->Job().sourceColour.get());
    std::copy(alpha, alpha + 2, thread->Job().sourceAlpha.get());
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    // The thread is joinable, so it has to be waited for before it is deleted.
    thread->Wait();
    delete thread;
    // The thread stores 1 when its save is over; the acquire load pairs with a releasing store.
    EXPECT_EQ(done.load(std::memory_order_acquire), 1);
    wxImage image;
    // Read with wxImage itself, since this test needs the alpha channel along with the colours.
    ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(image.HasAlpha());
    // The first pixel came in as 10, 20, 30 with alpha 0 and must come out as pure blue. The
    // opaque second pixel keeps its colour. With a single row the vertical mirror changes nothing.
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_EQ(image.GetGreen(0, 0), 0);
    EXPECT_EQ(image.GetBlue(0, 0), 255);
    EXPECT_EQ(image.GetAlpha(1, 0), 255);
    EXPECT_EQ(image.GetRed(1, 0), 40);
}

TEST_F(ImageSaveRingTest, ANonAsciiPathIsWrittenUnderExactlyThatName) {
    ImageSaveRing ring;
    const std::vector<unsigned char> px = Gradient(4, 4);
    // The bytes are UTF-8 for two accented letters; FromUTF8 turns them into a wxString without
    // regard to the locale.
    const std::string png = dir.Path("bild_\xc3\xa4\xc3\xb6.png");
    const std::string exr = dir.Path("tiefe_\xc3\xa9.exr");
    ASSERT_TRUE(ring.SaveRGB8(px.data(), 4, 4, wxString::FromUTF8(png)));
    FloatPixels fp = AllocateFloatPixels(4 * 4 * 3);
    std::fill(fp.get(), fp.get() + 4 * 4 * 3, 0.0f);
    // The move hands the buffer to the ring, so fp must not be used afterwards.
    ASSERT_TRUE(ring.SaveFloatPixels(std::move(fp), 4, 4, 4, 4, wxString::FromUTF8(exr), 3));
    ring.WaitAll();
    EXPECT_TRUE(FileExists(png));
    EXPECT_TRUE(FileExists(exr));
    // This is the name that would result if each of the two letters were replaced by an
    // underscore.
    EXPECT_FALSE(FileExists(dir.Path("bild___.png")));
    // Removed here: the folder clean-up goes through the locale's file names.
    std::remove(png.c_str());
    std::remove(exr.c_str());
    // The argument is a file path, and only its folder has to exist: the PNG itself was deleted
    // just above.
    EXPECT_TRUE(ImageSaveRing::FolderExists(wxString::FromUTF8(png)));
    EXPECT_FALSE(ImageSaveRing::FolderExists(wxString::FromUTF8(dir.Path("missing/x.png"))));
}

// Float pixels, rows bottom-up: pixel (x, y) holds (x, y, 0.5[, alpha]).
FloatPixels FloatGradient(int w, int h, int channels) {
    // The count is in floats, not in pixels, so the channels are multiplied in by the caller.
    FloatPixels px = AllocateFloatPixels(static_cast<uint64_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &px[(static_cast<size_t>(y) * w + x) * channels];
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(y);
            // 0.5 and 0.25 are exact in half precision, as are the small whole numbers in the
            // first two channels, so the trip through a half-float file loses nothing.
            p[2] = 0.5f;
            if (channels == 4) p[3] = 0.25f;
        }
    return px;
}

TEST_F(ImageSaveRingTest, ExrFramesAreHalfFloatTopRowFirstWithAlphaOnlyWhenAsked) {
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        ImageSaveRing ring;
        const std::string path = dir.Path("frame" + std::to_string(channels) + ".exr");
        // An 8 x 8 source saved at 8 x 4: the centred band of rows 2..5.
        ASSERT_TRUE(ring.SaveFloatPixels(FloatGradient(8, 8, channels), 8, 8, 8, 4, path, channels));
        ring.WaitAll();
        // Opened only after WaitAll, when the file is complete.
        Imf::RgbaInputFile file(path.c_str());
        const Imath::Box2i dw = file.dataWindow();
        ASSERT_EQ(dw.max.x - dw.min.x + 1, 8);
        ASSERT_EQ(dw.max.y - dw.min.y + 1, 4);
        EXPECT_EQ(file.header().compression(), Imf::ZIP_COMPRESSION);
        EXPECT_EQ(file.header().channels().findChannel("A") != nullptr, channels == 4);
        EXPECT_EQ(file.header().channels().findChannel("R")->type, Imf::HALF);
        std::vector<Imf::Rgba> px(8 * 4);
        // The strides count pixels: 1 to the next column, 8 to the next row. The pointer stands
        // for pixel (0, 0), which fits a data window that starts at the origin.
        file.setFrameBuffer(px.data(), 1, 8);
        file.readPixels(dw.min.y, dw.max.y);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const Imf::Rgba& p = px[y * 8 + x];
                // The width is unchanged, so the scale is 1 and no pixels are blended. Four of
                // eight rows are kept, starting at (8 - 4) / 2 = 2; file row 0 therefore holds
                // source row 5 and file row 3 holds source row 2.
                EXPECT_NEAR(float(p.r), x, 1e-3);
                // The file's top row is the band's highest source row.
                EXPECT_NEAR(float(p.g), 5 - y, 1e-3);
                EXPECT_NEAR(float(p.b), 0.5f, 1e-3);
                // The RGBA reader fills in alpha 1.0 when the file has no A channel.
                EXPECT_NEAR(float(p.a), channels == 4 ? 0.25f : 1.0f, 1e-3);
            }
    }
}

TEST_F(ImageSaveRingTest, DepthLayoutStoresNearAndFarDistances) {
    const double n = 0.5, f = 40.0;
    // Elements 10 and 14 of a standard perspective projection.
    const float p10 = static_cast<float>(-(f + n) / (f - n));
    // With n = 0.5 and f = 40 the terms are about -1.0253 and -1.0127. A stored depth d stands for
    // the distance p14 / (2d - 1 + p10): d = 0 gives -1.0127 / -2.0253 = 0.5, and d = 1 gives
    // -1.0127 / -0.0253 = 40.
    const float p14 = static_cast<float>(-2.0 * f * n / (f - n));
    HDRISaveJob job;
    job.path = dir.Path("depth.exr");
    job.pixels = AllocateFloatPixels(2);
    ASSERT_NE(job.pixels, nullptr);
    job.pixels[0] = 0.0f;
    job.pixels[1] = 1.0f;
    job.sourceWidth = job.outputWidth = 2;
    job.sourceHeight = job.outputHeight = 1;
    job.channels = 1;
    job.floatOutput = 1;
    job.projTerm10 = p10;
    job.projTerm14 = p14;
    // Writes on the calling thread, so the file is complete on return and no wait is needed.
    ASSERT_TRUE(ThreadHDRISave_cls::WriteJob(job));
    Imf::InputFile file(job.path.utf8_str());
    ASSERT_NE(file.header().channels().findChannel("Y"), nullptr);
    float y[2] = {};
    Imf::FrameBuffer fb;
    // Unlike the RGBA reader above, a Slice takes its strides in bytes: one float per column, two
    // per row.
    fb.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(y), sizeof(float), sizeof(float) * 2));
    file.setFrameBuffer(fb);
    file.readPixels(0, 0);
    EXPECT_NEAR(y[0], n, 1e-3);
    // The far distance divides by the small difference 1 + p10, which magnifies float rounding;
    // hence the wider tolerance.
    EXPECT_NEAR(y[1], f, 1e-2);
}

TEST_F(ImageSaveRingTest, AnExrThatCannotBeWrittenIsLoggedAndNeverBlocksTheRing) {
    testutil::LogCapture log;
    ImageSaveRing ring;
    // SaveFloatPixels does not test the folder: the EXR library's writer fails.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ring.SaveFloatPixels(FloatGradient(4, 4, 3), 4, 4, 4, 4,
                                         dir.Path("missing/f" + std::to_string(i) + ".exr"), 3));
    // Six saves are more than the four slots, so slots whose save failed have been used again by
    // now. A failed save that kept its slot would leave the ring waiting.
    ring.WaitAll();
    // wxWidgets holds back messages logged on other threads until the main thread flushes them;
    // without this call the count could come out too low.
    wxLog::FlushActive();
    EXPECT_GE(log.Count("could not be written"), 6);
    // The ring still works.
    const std::vector<unsigned char> px = Gradient(4, 4);
    ASSERT_TRUE(ring.SaveRGB8(px.data(), 4, 4, dir.Path("after.png")));
    ring.WaitAll();
    EXPECT_TRUE(FileExists(dir.Path("after.png")));
}

TEST_F(ImageSaveRingTest, AFinishedExrSaveLendsItsPixelsToTheNextReadBack) {
    testutil::LogCapture log;
    ImageSaveRing ring;
    const uint64_t count = 4 * 4 * 3;
    // Written or failed, the save hands its memory back once it is done.
    for (const std::string name : {"a.exr", "missing/b.exr"}) {
        SCOPED_TRACE(name);
        FloatPixels pixels = ring.TakeFloatPixels(count);
        ASSERT_NE(pixels, nullptr);
        FloatPixels gradient = FloatGradient(4, 4, 3);
        std::copy(gradient.get(), gradient.get() + count, pixels.get());
        // Only the address is kept, to recognise the memory later; ownership moves to the ring on
        // the next line.
        const float* lent = pixels.get();
        ASSERT_TRUE(ring.SaveFloatPixels(std::move(pixels), 4, 4, 4, 4, dir.Path(name), 3));
        // The memory comes back only when the save is done, so taking a buffer earlier could yield
        // a different one.
        ring.WaitAll();
        FloatPixels again = ring.TakeFloatPixels(count);
        EXPECT_EQ(again.get(), lent);
        // Too small for a larger frame: fresh memory, the spare is kept.
        FloatPixels larger = ring.TakeFloatPixels(count + 1);
        ASSERT_NE(larger, nullptr);
        EXPECT_NE(larger.get(), lent);
    }
    // A frame saved from lent memory holds its own pixels, not the last ones.
    FloatPixels pixels = ring.TakeFloatPixels(count);
    for (uint64_t i = 0; i < count; ++i)
        pixels[i] = 2.0f;
    ASSERT_TRUE(ring.SaveFloatPixels(std::move(pixels), 4, 4, 4, 4, dir.Path("c.exr"), 3));
    ring.WaitAll();
    Imf::RgbaInputFile file(dir.Path("c.exr").c_str());
    std::vector<Imf::Rgba> px(16);
    file.setFrameBuffer(px.data(), 1, 4);
    file.readPixels(0, 3);
    for (const Imf::Rgba& p : px)
        EXPECT_NEAR(float(p.g), 2.0f, 1e-3);
    // A request for no floats gives null, not an empty buffer.
    EXPECT_EQ(ring.TakeFloatPixels(0), nullptr);
}

// The first save of a ring that starts cold, at frame size (so its memory
// is a fresh frame-sized mapping), read back pixel for pixel; once as it
// comes and once after the ring was prepared for it, when the save must
// fill memory the preparation mapped instead of fresh memory of its own.
TEST_F(ImageSaveRingTest, TheFirstSaveOfAColdRingIsReadBackExactlyPreparedOrNot) {
    enum Kind { Png8, Png16, Exr };
    struct Case {
        Kind kind;
        bool prepared;
        const char* name;
    };
    const Case cases[] = {
        {Png8, false, "cold8.png"},      {Png8, true, "prepared8.png"}, {Png16, false, "cold16.png"},
        {Png16, true, "prepared16.png"}, {Exr, false, "cold.exr"},      {Exr, true, "prepared.exr"},
    };
    // Square, as render targets are: an EXR save resamples any other shape.
    const int w = 1024, h = 1024;
    // The number of samples, 3,145,728, and not of bytes: 16-bit samples need twice as many bytes
    // and floats four times.
    const uint64_t values = static_cast<uint64_t>(w) * h * 3;
    // Sample c of pixel (x, y), rows bottom-up as handed over.
    auto sample = [](int x, int y, int c) { return (x * 61 + y * 7 + c * 1000) & 0xffff; };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const std::string path = dir.Path(t.name);
        // A new ring for each case: one that had saved before could lend kept memory, and the
        // count of fresh allocations would no longer tell cold from prepared.
        ImageSaveRing ring;
        if (t.prepared) {
            // A 16-bit save is prepared by its byte count: it reads no frame.
            if (t.kind == Png16)
                ring.PreparePixels(values * 2);
            else
                ring.PrepareFrame(w, h, path, false);
            ring.WaitAll(); // the frame took longer to render than the preparation
        }
        if (t.kind == Png8) {
            std::vector<unsigned char> px(values);
            // Index i splits into column i / 3 % w, row i / 3 / w and channel i % 3. Index 3075 is
            // pixel 1025, so column 1, row 1, channel 0.
            for (uint64_t i = 0; i < values; ++i)
                px[i] = static_cast<unsigned char>(sample(
                    static_cast<int>(i / 3 % w), static_cast<int>(i / 3 / w), static_cast<int>(i % 3)));
            ASSERT_TRUE(ring.SaveRGB8(px.data(), w, h, path));
        } else if (t.kind == Png16) {
            std::vector<uint16_t> px(values);
            for (uint64_t i = 0; i < values; ++i)
                px[i] = static_cast<uint16_t>(sample(static_cast<int>(i / 3 % w), static_cast<int>(i / 3 / w),
                                                     static_cast<int>(i % 3)));
            ASSERT_TRUE(ring.SaveRGB16(px.data(), w, h, path));
        } else {
            // An EXR frame is filled in the ring's own memory, so a cold ring makes its fresh
            // allocation here and not in the save call.
            FloatPixels px = ring.TakeFloatPixels(values);
            ASSERT_NE(px, nullptr);
            // The samples are multiples of 0.5 up to 31.5, which half precision holds exactly; the
            // comparison below can therefore ask for equality.
            for (uint64_t i = 0; i < values; ++i)
                px[i] = static_cast<float>(sample(static_cast<int>(i / 3 % w), static_cast<int>(i / 3 / w),
                                                  static_cast<int>(i % 3)) %
                                           64) *
                        0.5f;
            ASSERT_TRUE(ring.SaveFloatPixels(std::move(px), w, h, w, h, path, 3));
        }
        // Memory mapped by the preparation does not enter this count, so a prepared save must show
        // 0.
        EXPECT_EQ(ring.GetFreshAllocations(), t.prepared ? 0 : 1) << "the save's own fresh memory";
        ring.WaitAll();
        ASSERT_EQ(ring.GetWrittenCount(), 1);
        // Mismatches are counted and checked once at the end, so a broken file gives one failure
        // instead of up to three million.
        int wrong = 0;
        if (t.kind == Exr) {
            Imf::RgbaInputFile file(path.c_str());
            std::vector<Imf::Rgba> px(static_cast<size_t>(w) * h);
            file.setFrameBuffer(px.data(), 1, w);
            file.readPixels(0, h - 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Imf::Rgba& p = px[static_cast<size_t>(y) * w + x];
                    const float got[3] = {p.r, p.g, p.b};
                    for (int c = 0; c < 3; ++c)
                        wrong += got[c] != static_cast<float>(sample(x, h - 1 - y, c) % 64) * 0.5f;
                }
        } else {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            wxImage high, low;
            ASSERT_TRUE(PNGFile_cls().ReadPNGFile(f, high, low));
            std::fclose(f);
            ASSERT_EQ(high.GetWidth(), w);
            ASSERT_EQ(high.GetHeight(), h);
            // The second image tells a 16-bit file from an 8-bit one, which shows that each was
            // written at its own depth.
            ASSERT_EQ(low.IsOk(), t.kind == Png16);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t at = (static_cast<size_t>(y) * w + x) * 3 + c;
                        const int want = sample(x, h - 1 - y, c);
                        // The shift binds tighter than the bitwise or, so this joins high and low
                        // byte into one 16-bit sample.
                        const int got =
                            t.kind == Png8 ? high.GetData()[at] : high.GetData()[at] << 8 | low.GetData()[at];
                        wrong += got != (t.kind == Png8 ? want & 0xff : want);
                    }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A preparation maps memory only where the ring keeps none that fits, so a
// run's later frames add nothing to what the ring holds.
TEST_F(ImageSaveRingTest, APreparationMapsNothingWhenKeptMemoryFits) {
    ImageSaveRing ring;
    const std::vector<unsigned char> px = Gradient(640, 480);
    ASSERT_TRUE(ring.SaveRGB8(px.data(), 640, 480, dir.Path("a.png")));
    ring.WaitAll();
    // The same size again and then a quarter of it: both fit into the 640 * 480 * 3 = 921,600
    // bytes kept from the first save.
    ring.PrepareFrame(640, 480, dir.Path("b.png"), false);
    ring.PrepareFrame(320, 240, dir.Path("c.png"), false);
    ring.WaitAll();
    // Exactly zero, as no preparation has run.
    EXPECT_EQ(ring.GetPreparationSeconds(), 0.0);
    // A larger frame, or another kind of save, is prepared for.
    ring.PrepareFrame(640, 480, dir.Path("d.exr"), false);
    ring.WaitAll();
    EXPECT_GT(ring.GetPreparationSeconds(), 0.0);
    // Takes the 921,600 floats prepared for the EXR frame, so the count of fresh allocations stays
    // at the one made for a.png.
    FloatPixels floats = ring.TakeFloatPixels(640 * 480 * 3);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(ring.GetFreshAllocations(), 1) << "only the first frame's own buffer";
    // Nothing to prepare for an empty frame.
    ring.PrepareFrame(0, 480, dir.Path("e.png"), true);
    // Zero or negative sides must not be turned into a buffer size; the calls just have to return.
    ring.PrepareFrame(640, -1, dir.Path("e.png"), true);
}

TEST(RenderOutputSettingsTest, AFreshListWritesItsNineItemsInOrder) {
    RenderOutputSettings settings;
    settings.Init();
    const char* keys[] = {"ImageType=", "ImageAlpha=", "StereoOutput=", "FileFormat=",  "Width=",
                          "Height=",    "SizeType=",   "SizeIndex=",    "RenderFromIn="};
    // Each value belongs to the key at the same index. The size agrees with the preset it names:
    // type 1, index 6 is 640x360 in the preset table.
    const char* values[] = {"0", "0", "0", "preview.png", "640", "360", "1", "6", "1"};
    for (size_t k = 0; k < 9; ++k) {
        const ConfItem* item = settings.FindItem(keys[k]);
        ASSERT_NE(item, nullptr) << keys[k];
        EXPECT_EQ(item->GetValue(), values[k]) << keys[k];
    }
    EXPECT_TRUE(settings.mFileFormat.mFilePath);
}

TEST(RenderOutputSettingsTest, SizePresetsAreLabelledWidthByHeight) {
    const ImageOutputPresets table;
    // The arguments are size type and index within that type. Type 0, index 0 stands for a size
    // that is not a preset, and a pair outside the table gives an empty label instead of a read
    // past its end.
    EXPECT_EQ(FormatImageSizePreset(table, 3, 4), "1536x768");
    EXPECT_EQ(FormatImageSizePreset(table, 1, 1), "1920x1080");
    EXPECT_EQ(FormatImageSizePreset(table, 1, 6), "640x360");
    EXPECT_EQ(FormatImageSizePreset(table, 0, 0), "Custom");
    EXPECT_EQ(FormatImageSizePreset(table, 4, 1), "") << "outside the table";
    EXPECT_EQ(FormatImageSizePreset(table, 0, 7), "") << "outside the table";
}

TEST(RenderOutputSettingsTest, AFrameNumberFormatHoldsExactlyOneIntegerConversion) {
    struct Case {
        const char* path;
        bool ok;
    };
    // A path without any conversion passes too, as for a single image. A d conversion may carry a
    // width, with or without zero padding. Anything else with a percent sign is refused, even a
    // doubled one; in "100%.png" printf would take "%.p" for a pointer conversion.
    const Case cases[] = {
        {"out/frame.png", true}, {"out/frame_%04d.png", true},   {"frame%d.exr", true},
        {"frame_%s.png", false}, {"frame_%04d_%04d.png", false}, {"frame_%x.png", false},
        {"frame_%n.png", false}, {"frame_100%.png", false},      {"frame_%%.png", false},
        {"frame_%4d.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderOutputSettings::IsValidFrameFormat(c.path), c.ok) << c.path;
}

TEST(RenderOutputSettingsTest, CheckOutputFolderNamesFramesOnlyWhenTheFolderExists) {
    testutil::TempDir dir;
    testutil::LogCapture log;
    // The working folder belongs to the whole process, so it is put back at the end of the test.
    const wxString startFolder = wxGetCwd();
    RenderOutputSettings settings;
    settings.Init();
    ASSERT_TRUE(wxSetWorkingDirectory(dir.Root()));
    EXPECT_TRUE(settings.CheckOutputFolder());
    // A bare file name is resolved against the working folder.
    EXPECT_EQ(settings.GetFileSequence().GetFileName(0, 0, wxString()), dir.Path("preview.png"));

    // The run of digits marks the place of the frame number and its width: frame 3 becomes 0003.
    // With 1 as second argument an L goes in front of the number.
    settings.mFileFormat.SetValue("frame_0000.png");
    EXPECT_TRUE(settings.CheckOutputFolder());
    EXPECT_EQ(settings.GetFileSequence().GetFileName(3, 0, wxString()), dir.Path("frame_0003.png"));
    EXPECT_EQ(settings.GetFileSequence().GetFileName(3, 1, wxString()), dir.Path("frame_L0003.png"));

    // Kept to show that the two refused settings below leave the last accepted name in force.
    const wxString before = settings.GetFileSequence().GetFileName(3, 0, wxString());
    settings.mFileFormat.SetValue(dir.Path("missing/frame_0000.png"));
    EXPECT_FALSE(settings.CheckOutputFolder());
    EXPECT_TRUE(log.Contains("does not exist"));
    // The folder exists this time, so it is the name with its two conversions that is refused.
    settings.mFileFormat.SetValue(dir.Path("frame_%s_%d.png"));
    EXPECT_FALSE(settings.CheckOutputFolder());
    EXPECT_TRUE(log.Contains("one frame number"));
    EXPECT_EQ(settings.GetFileSequence().GetFileName(3, 0, wxString()), before) << "the old name stays";
    wxSetWorkingDirectory(startFolder);
}

} // namespace
