/*
 * Checks volume export by writing blocks to a temporary folder and reading them back through the
 * program's own readers, then by provoking exports that have to fail. Blocks are filled with a
 * computed pattern, so the expected voxels are known without any fixture files. Both export tests
 * run once with slices written directly and once through an image-save ring. That choice lives in
 * global state, which a scope object swaps in and puts back, so these tests must not run in
 * parallel threads of one process. A last test pins down how slice files are named.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "common/logcapture.h"
#include "common/pnghandlerscope.h"
#include "common/tempdir.h"
#include "common/volumefiles.h"
#include "mygl/clsimagesavering.h"
#include "simdata/clsvolumeexporter.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

using testutil::PngHandlerScope;

// Slice exports run written here, and through the image-save ring as in the
// program (16-bit slices through its 16-bit writer).
class SlicePath {
public:
    explicit SlicePath(bool throughRing) {
        if (!throughRing) return;
        ring = std::make_unique<ImageSaveRing>();
        // The previous global ring is remembered, not owned, so the destructor can put it back.
        kept = gImageSaveRing;
        gImageSaveRing = ring.get();
        VolumeExporter::SetSliceSink(&sink);
    }
    ~SlicePath() {
        // A null ring doubles as the flag that the constructor changed nothing, so there is
        // nothing to undo.
        if (!ring) return;
        // Members are destroyed only after this body ends, so both global pointers are reset while
        // the sink and ring they refer to still exist.
        VolumeExporter::SetSliceSink(nullptr);
        gImageSaveRing = kept;
    }
    SlicePath(const SlicePath&) = delete;
    SlicePath& operator=(const SlicePath&) = delete;

private:
    std::unique_ptr<ImageSaveRing> ring;
    ImageSaveRing* kept = nullptr;
    ImageSaveRingSliceSink sink;
};

void FillBlock(VolumeExporter& b, int nx, int ny, int nz, bool wide) {
    b.nx = nx;
    b.ny = ny;
    b.nz = nz;
    // The cast comes first so the whole product is computed as size_t. With nz = 0 the count is 0:
    // the array is allocated with no elements and the loop below does not run.
    const size_t n = static_cast<size_t>(nx) * ny * nz;
    if (wide) {
        b.data16.reset(new uint16_t[n]);
        // The multiplication happens before the shift, and the cast keeps the low 16 bits. Voxel 0
        // is 0 and voxel 1 is 28403 (0x6EF3), whose two bytes differ, so a swapped byte order
        // would show up.
        for (size_t i = 0; i < n; ++i)
            b.data16[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    } else {
        b.data8.reset(new uint8_t[n]);
        // Values wrap at 256: voxel 0 is 11, voxel 1 is 48 and voxel 7 is 270 - 256 = 14.
        for (size_t i = 0; i < n; ++i)
            b.data8[i] = static_cast<uint8_t>(i * 37 + 11);
    }
}

// Sizes and sample width are compared first, because the loop indexes both blocks with the count
// taken from a. A failed ASSERT leaves only this helper; the calling test carries on.
void ExpectSameVoxels(const VolumeExporter& a, const VolumeExporter& b) {
    ASSERT_EQ(a.nx, b.nx);
    ASSERT_EQ(a.ny, b.ny);
    ASSERT_EQ(a.nz, b.nz);
    ASSERT_EQ(a.Is16(), b.Is16());
    const size_t n = static_cast<size_t>(a.VoxelCount());
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(a.Is16() ? a.data16[i] : a.data8[i], b.Is16() ? b.data16[i] : b.data8[i]) << i;
}

// DF3 and slice exports of 8- and 16-bit blocks read back voxel for voxel
// through the readers.
TEST(VolumeExport, WrittenFilesReadBackIdentically) {
    PngHandlerScope png;
    for (bool throughRing : {false, true})
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide ? "16-bit" : "8-bit");
            SCOPED_TRACE(throughRing ? "through the ring" : "written here");
            // Declared before the folder and the blocks, so it is destroyed after them at the end
            // of each pass, and the next pass starts from the restored globals.
            SlicePath slicePath(throughRing);
            testutil::TempDir dir;
            VolumeExporter block;
            FillBlock(block, 10, 7, 10, wide);
            VolumeFormat_cls format(nullptr, "V");

            const wxString df3 = dir.Path("out.df3");
            ASSERT_EQ(block.Export(df3, VolumeExporter::Export_DF3), VolumeExporter::Export_Written);
            // A DF3 file is a 6-byte header, three 16-bit sizes, followed by the voxels: 6 + 700
            // for 8-bit and 6 + 1400 for 16-bit.
            EXPECT_EQ(wxFileName::GetSize(df3), wide ? 1406 : 706);
            VolumeSnap_cls back(nullptr, 0);
            back.SetFileName(df3);
            ASSERT_TRUE(back.SetPath(format, false));
            auto copy = format.MakeCopy();
            ASSERT_TRUE(back.ReadData(copy, 0));
            ExpectSameVoxels(block, back);

            ASSERT_EQ(block.Export(dir.Path("vol.png"), VolumeExporter::Export_Slices),
                      VolumeExporter::Export_Written);
            // With nz = 10 the slices are numbered from 0, so 0009 is the last one.
            EXPECT_TRUE(wxFileExists(dir.Path("vol_0009.png")));
            VolumeSequence_cls seq;
            seq.FileSequenceDual_cls::SetFileName(dir.Path("vol_0000.png"));
            seq.RescanSlices();
            VolumeSnap_cls* slices = seq.GetSnap(0);
            ASSERT_NE(slices, nullptr);
            seq.AssignStepPath(*slices, 0, true);
            ASSERT_TRUE(slices->SetPath(format, true));
            copy = format.MakeCopy();
            ASSERT_TRUE(slices->ReadData(copy, 0));
            ExpectSameVoxels(block, *slices);
        }
}

// Exports that cannot be written as asked: each says so to the caller and in
// the log, and leaves no file and no changed file behind.
TEST(VolumeExport, RefusedAndFailedExports) {
    PngHandlerScope png;
    for (bool throughRing : {false, true}) {
        SCOPED_TRACE(throughRing ? "through the ring" : "written here");
        SlicePath slicePath(throughRing);
        testutil::TempDir dir;
        VolumeExporter wideAxis, small, empty;
        FillBlock(wideAxis, 70000, 1, 1, false);
        FillBlock(small, 4, 3, 5, true);
        FillBlock(empty, 4, 3, 0, false);
        // The small block has five slices, 0000 to 0004, so this file collides with the fourth,
        // not the first. Checking that taken_0000.png is absent then shows that no earlier slice
        // stays behind.
        ASSERT_TRUE(testutil::WriteFile(dir.Path("taken_0003.png"), "keep"));
        // Mode 0 goes with the DF3 paths and 1 with the slice paths, while 2 stands for a mode
        // that is neither. A null log or absent entry skips that check. The 70,000 case exceeds
        // 65,535, the largest size a 16-bit header field can hold.
        const struct {
            const char* what;
            const VolumeExporter* block;
            std::string path;
            int mode;
            VolumeExporter::ExportResult result;
            const char* log;
            const char* absent;
        } cases[] = {
            {"70,000 voxels on an axis", &wideAxis, dir.Path("wide.df3"), 0, VolumeExporter::Export_Refused,
             "does not fit a DF3 header", "wide.df3"},
            {"DF3 into a missing folder", &small, dir.Path("none/x.df3"), 0,
             VolumeExporter::Export_WriteFailed, "x.df3", nullptr},
            {"slices into a missing folder", &small, dir.Path("none/x.png"), 1,
             VolumeExporter::Export_WriteFailed, "could not be written", nullptr},
            {"a slice name is taken", &small, dir.Path("taken.png"), 1, VolumeExporter::Export_Exists,
             "is not overwritten", "taken_0000.png"},
            {"no voxels", &empty, dir.Path("empty.df3"), 0, VolumeExporter::Export_Nothing, nullptr,
             "empty.df3"},
            {"unknown mode", &small, dir.Path("mode.df3"), 2, VolumeExporter::Export_Nothing, nullptr,
             "mode.df3"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // A new capture for each case keeps messages from earlier cases out of the count.
            testutil::LogCapture log;
            EXPECT_EQ(c.block->Export(c.path, c.mode), c.result);
            if (c.log) {
                EXPECT_GE(log.Count(c.log), 1);
            }
            if (c.absent) {
                EXPECT_FALSE(wxFileExists(dir.Path(c.absent)));
            }
        }
        EXPECT_EQ(testutil::ReadFile(dir.Path("taken_0003.png")), "keep");
    }
}

// The index is padded to at least four digits but never cut, so 12 gives 0012 and 12345 stays
// whole. A path without an extension gets .png, while an existing one such as .tif is kept.
TEST(VolumeExport, SliceNames) {
    EXPECT_EQ(VolumeExporter::SliceName("/a/vol.png", 0), "/a/vol_0000.png");
    EXPECT_EQ(VolumeExporter::SliceName("/a/vol", 12), "/a/vol_0012.png");
    EXPECT_EQ(VolumeExporter::SliceName("/a.b/vol.tif", 12345), "/a.b/vol_12345.tif");
}

} // namespace
