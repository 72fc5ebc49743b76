// The input files a scientist writes by following the README: each file is
// made here byte for byte as the README's sections describe it (its own
// example text where it gives one), then read through the entry the program
// uses when a project names the file, and the values read back are checked
// against what the README says they mean.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/globalsfixture.h"
#include "common/pnghandlerscope.h"
#include "common/pngfixtures.h"
#include "common/tempdir.h"
#include "core/clsconflistcontainer.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

// "three unsigned 16-bit big-endian integers nx, ny, nz"
void PutBigEndian16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

void PutBigEndianFloat(std::string& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// A DF3 file as the README lays it out: the header, then voxel (x, y, z) as
// sample x + nx·(y + ny·z), x fastest; `depth` 1, 2 (big-endian unsigned) or
// 4 (big-endian float).
std::string Df3File(int nx, int ny, int nz, int depth, const std::function<double(int, int, int)>& value) {
    std::string out;
    PutBigEndian16(out, static_cast<uint32_t>(nx));
    PutBigEndian16(out, static_cast<uint32_t>(ny));
    PutBigEndian16(out, static_cast<uint32_t>(nz));
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const double v = value(x, y, z);
                if (depth == 1) out.push_back(static_cast<char>(static_cast<uint8_t>(v)));
                if (depth == 2) PutBigEndian16(out, static_cast<uint32_t>(v));
                if (depth == 4) PutBigEndianFloat(out, static_cast<float>(v));
            }
    return out;
}

bool WriteGzipFile(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz) return false;
    const int n = gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    return gzclose(gz) == Z_OK && n == static_cast<int>(bytes.size());
}

// A volume box's "File Path" set to the file, its step read as a frame does.
std::unique_ptr<VolumeSnap_cls> ReadVolumeFile(const std::string& path, const VolumeFormat_cls& format) {
    auto snap = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    snap->SetFileName(path);
    EXPECT_TRUE(snap->SetPath(format, false));
    auto copy = format.MakeCopy();
    snap->ReadData(copy, 0);
    return snap;
}

int VoxelAt(const VolumeSnap_cls& s, int x, int y, int z) {
    const int64_t i = x + int64_t(s.nx) * (y + int64_t(s.ny) * z);
    return s.data16 ? s.data16[i] : s.data8[i];
}

constexpr int kSideX = 5, kSideY = 4, kSideZ = 3;

double Voxel8Value(int x, int y, int z) {
    return (x + 7 * y + 31 * z) % 256;
}
// Values above 255, so a swapped byte order shows.
double Voxel16Value(int x, int y, int z) {
    return 258 + 1000 * x + 300 * y + 7 * z;
}
double VoxelFloatValue(int x, int y, int z) {
    return (x + kSideX * (y + kSideY * z)) / 64.0;
}

class ReadmeInputs : public testutil::GlobalsFixture {
protected:
    testutil::TempDir dir;
};

} // namespace

// "DF3 (.df3)": the file's length tells the depth; a gzip DF3 says its depth
// through ".gz data type" ("DF3GZBitType=": 0 8-bit, 1 16-bit, 2 float).
TEST_F(ReadmeInputs, Df3FilesOfEachDepthPlainAndGzip) {
    struct Case {
        const char* name;
        int depth;          // bytes per voxel in the file
        const char* gzType; // "DF3GZBitType=" for a gzip file, else null
        bool is16;          // the README's voxel width of the step
        double (*value)(int, int, int);
        int (*expect)(double); // the voxel the README promises for a value
    };
    auto same = [](double v) { return static_cast<int>(v); };
    auto scaled = [](double v) { return static_cast<int>(static_cast<float>(v) * 65535.0f); };
    const Case cases[] = {
        {"blob8.df3", 1, nullptr, false, Voxel8Value, same},
        {"blob16.df3", 2, nullptr, true, Voxel16Value, same},
        {"blobf.df3", 4, nullptr, true, VoxelFloatValue, scaled},
        {"blob8.df3.gz", 1, "0", false, Voxel8Value, same},
        {"blob16.df3.gz", 2, "1", true, Voxel16Value, same},
        {"blobf.df3.gz", 4, "2", true, VoxelFloatValue, scaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Df3File(kSideX, kSideY, kSideZ, c.depth, c.value);
        // "6 + n bytes are 8-bit voxels, 6 + 2n bytes 16-bit, 6 + 4n bytes floats"
        ASSERT_EQ(bytes.size(), 6u + size_t(c.depth) * kSideX * kSideY * kSideZ);
        const std::string path = dir.Path(c.name);
        ASSERT_TRUE(c.gzType ? WriteGzipFile(path, bytes) : testutil::WriteFile(path, bytes));
        VolumeFormat_cls format(nullptr, "V");
        if (c.gzType) format.mDF3GZBitType.SetValue(c.gzType);
        auto s = ReadVolumeFile(path, format);
        ASSERT_EQ(s->nx, kSideX);
        ASSERT_EQ(s->ny, kSideY);
        ASSERT_EQ(s->nz, kSideZ);
        ASSERT_EQ(s->data16 != nullptr, c.is16);
        ASSERT_EQ(s->data8 != nullptr, !c.is16);
        for (int z = 0; z < kSideZ; ++z)
            for (int y = 0; y < kSideY; ++y)
                for (int x = 0; x < kSideX; ++x)
                    ASSERT_EQ(VoxelAt(*s, x, y, z), c.expect(c.value(x, y, z))) << x << " " << y << " " << z;
    }
}

// "Numbered files (blob_000.df3, blob_001.df3, ...) are the steps of a
// series": the chosen file is the first step, the width of the digits kept.
TEST_F(ReadmeInputs, NumberedDf3FilesAreTheStepsOfASeries) {
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(testutil::WriteFile(dir.Path("blob_00" + std::to_string(t) + ".df3"),
                                        Df3File(kSideX, kSideY, kSideZ, 1, [t](int x, int y, int z) {
                                            return Voxel8Value(x, y, z) + 50 * t;
                                        })));
    VolumeSequence_cls seq;
    seq.FileSequence_cls::SetFileName(dir.Path("blob_000.df3"), 0);
    seq.isSequence = true;
    seq.Rescan(true);
    ASSERT_EQ(seq.StepCount(), 3);
    VolumeFormat_cls format(nullptr, "V");
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        VolumeSnap_cls* r = seq.GetSnap(t);
        ASSERT_NE(r, nullptr);
        seq.AssignStepPath(*r, t, false);
        ASSERT_TRUE(r->SetPath(format, false));
        auto copy = format.MakeCopy();
        ASSERT_TRUE(r->ReadData(copy, 0));
        EXPECT_EQ(VoxelAt(*r, 2, 1, 2), Voxel8Value(2, 1, 2) + 50 * t);
    }
    seq.ReleaseAll();
}

// "Image-slice stacks": one image per z slice named by its slice number; the
// red channel is the voxel value, 16-bit greyscale PNG slices give 16-bit
// voxels, the top image row is the highest y. A time series of stacks has
// two zero-padded number fields, time first.
TEST_F(ReadmeInputs, SliceStacksAndTimeSeriesOfStacks) {
    testutil::PngHandlerScope png; // the program installs it at start
    // Red, green and blue differ, so only the red channel can give the value.
    auto writeColourSlice = [&](const std::string& name, int t, int z) {
        return pngfixture::WriteRGBA8(dir.Path(name), kSideX, kSideY, [t, z](int i, int row) {
            const int y = kSideY - 1 - row;
            const auto red = static_cast<unsigned char>(Voxel8Value(i, y, z) + 10 * t);
            return std::array<unsigned char, 4>{red, static_cast<unsigned char>(255 - red), 77, 255};
        });
    };
    auto write16Slice = [&](const std::string& name, int z) {
        pngfixture::ImageFormat f;
        f.width = kSideX;
        f.height = kSideY;
        f.bitDepth = 16;
        f.colourType = PNG_COLOR_TYPE_GRAY;
        std::vector<std::vector<png_byte>> rows;
        for (int row = 0; row < kSideY; ++row) {
            std::vector<png_byte> r;
            for (int i = 0; i < kSideX; ++i) {
                const auto v = static_cast<uint32_t>(Voxel16Value(i, kSideY - 1 - row, z));
                r.push_back(static_cast<png_byte>(v >> 8)); // PNG samples are big-endian
                r.push_back(static_cast<png_byte>(v & 0xFF));
            }
            rows.push_back(r);
        }
        return pngfixture::Write(dir.Path(name), f, rows);
    };
    for (int z = 0; z < kSideZ; ++z) {
        char name[64];
        std::snprintf(name, sizeof name, "slice_%04d.png", z);
        ASSERT_TRUE(writeColourSlice(name, 0, z));
        std::snprintf(name, sizeof name, "deep_%04d.png", z);
        ASSERT_TRUE(write16Slice(name, z));
        for (int t = 0; t < 2; ++t) {
            std::snprintf(name, sizeof name, "t%03d_z%04d.png", t, z);
            ASSERT_TRUE(writeColourSlice(name, t, z));
        }
    }

    struct Case {
        const char* chosen; // the file chosen as the volume box's "File Path"
        int steps;
        bool is16;
        std::function<int(int t, int x, int y, int z)> expect;
    };
    const Case cases[] = {
        {"slice_0000.png", 1, false, [](int, int x, int y, int z) { return int(Voxel8Value(x, y, z)); }},
        {"deep_0000.png", 1, true, [](int, int x, int y, int z) { return int(Voxel16Value(x, y, z)); }},
        {"t000_z0000.png", 1, false, [](int, int x, int y, int z) { return int(Voxel8Value(x, y, z)); }},
        {"t%03d_z%04d.png", 2, false,
         [](int t, int x, int y, int z) { return int(Voxel8Value(x, y, z)) + 10 * t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        VolumeSequence_cls seq;
        seq.FileSequenceDual_cls::SetFileName(dir.Path(c.chosen));
        seq.RescanSlices();
        ASSERT_EQ(seq.StepCount(), c.steps);
        for (int t = 0; t < c.steps; ++t) {
            SCOPED_TRACE(t);
            VolumeSnap_cls* r = seq.GetSnap(t);
            ASSERT_NE(r, nullptr);
            seq.AssignStepPath(*r, t, true);
            VolumeFormat_cls format(nullptr, "V");
            ASSERT_TRUE(r->SetPath(format, true));
            auto copy = format.MakeCopy();
            ASSERT_TRUE(r->ReadData(copy, 0));
            ASSERT_EQ(r->nx, kSideX);
            ASSERT_EQ(r->ny, kSideY);
            ASSERT_EQ(r->nz, kSideZ);
            ASSERT_EQ(r->data16 != nullptr, c.is16);
            for (int z = 0; z < kSideZ; ++z)
                for (int y = 0; y < kSideY; ++y)
                    for (int x = 0; x < kSideX; ++x)
                        ASSERT_EQ(VoxelAt(*r, x, y, z), c.expect(t, x, y, z)) << x << " " << y << " " << z;
        }
        seq.ReleaseAll();
    }
}

// The chosen file of a numbered series is its first step: the steps run
// from its number on, however many files lie before it.
TEST_F(ReadmeInputs, ANumberedSeriesStartsAtTheChosenFile) {
    for (int t = 0; t < 4; ++t)
        ASSERT_TRUE(
            testutil::WriteFile(dir.Path("snap_000" + std::to_string(t) + ".df3"),
                                Df3File(kSideX, kSideY, kSideZ, 1, [t](int, int, int) { return 10 * t; })));
    VolumeSequence_cls seq;
    seq.FileSequence_cls::SetFileName(dir.Path("snap_0002.df3"), 0);
    seq.isSequence = true;
    seq.Rescan(true);
    ASSERT_EQ(seq.StepCount(), 2);
    VolumeFormat_cls format(nullptr, "V");
    VolumeSnap_cls* r = seq.GetSnap(0);
    ASSERT_NE(r, nullptr);
    seq.AssignStepPath(*r, 0, false);
    ASSERT_TRUE(r->SetPath(format, false));
    auto copy = format.MakeCopy();
    ASSERT_TRUE(r->ReadData(copy, 0));
    EXPECT_EQ(VoxelAt(*r, 0, 0, 0), 20);
    seq.ReleaseAll();
}

// "Streamline files": the README's own example, then the version-1 layout and
// the rule that a break also moves the running line number on.
TEST_F(ReadmeInputs, StreamlineFilesAsTheReadmeWritesThem) {
    struct Case {
        const char* what;
        std::string text;
        int version;
        bool gzip;
        std::vector<std::vector<float>> columns; // x y z u [value] per vertex
        std::vector<int32_t> lines;              // the line of each vertex, -1 for none
    };
    const std::string example = "0 0 0 0 1\n"
                                "1 0 0 0.5 0\n"
                                "2 0 0 1 0\n"
                                "0 1 0 0 -1\n"
                                "0 1 0 0 2\n"
                                "1 1 0 1 0\n";
    const std::vector<std::vector<float>> exampleColumns = {{0, 0, 0, 0}, {1, 0, 0, 0.5f}, {2, 0, 0, 1},
                                                            {0, 1, 0, 0}, {0, 1, 0, 0},    {1, 1, 0, 1}};
    const std::vector<int32_t> exampleLines = {1, 1, 1, -1, 2, 2};
    const Case cases[] = {
        {"the README's example", example, 0, false, exampleColumns, exampleLines},
        {"the example compressed", example, 0, true, exampleColumns, exampleLines},
        {"version 1",
         "0.5 1.5 -2 0.25 7.5 0\n1 2 3 0.75 -1e3 0\n",
         1,
         false,
         {{0.5f, 1.5f, -2, 0.25f, 7.5f}, {1, 2, 3, 0.75f, -1000}},
         {0, 0}},
        {"a break moves the running number on",
         "0 0 0 0 0\n1 0 0 1 0\n2 0 0 0 -1\n3 0 0 0 0\n4 0 0 1 0\n",
         0,
         false,
         {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 1}},
         {0, 0, -1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path(c.gzip ? "lines_0000.txt.gz" : "lines_0000.txt");
        ASSERT_TRUE(c.gzip ? WriteGzipFile(path, c.text) : testutil::WriteFile(path, c.text));
        StreamlineSnap_cls snap(nullptr, 0);
        snap.SetPath(path);
        snap.Allocate();
        StreamlineFormat_cls format(nullptr, "S");
        format.mVersion.SetValue(std::to_string(c.version));
        auto copy = format.MakeCopy();
        snap.ReadData(copy, false);
        // One ghost vertex before and after the file's vertices.
        ASSERT_EQ(snap.vertexCount, static_cast<int32_t>(c.columns.size() + 2));
        for (size_t i = 0; i < c.columns.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<float>& v = c.columns[i];
            const size_t k = i + 1;
            EXPECT_EQ(snap.xyz[3 * k], v[0]);
            EXPECT_EQ(snap.xyz[3 * k + 1], v[1]);
            EXPECT_EQ(snap.xyz[3 * k + 2], v[2]);
            EXPECT_EQ(snap.u[k], v[3]);
            EXPECT_EQ(snap.value[k], c.version == 1 ? v[4] : 0.0f);
            EXPECT_EQ(snap.lineIndex[k], c.lines[i]);
        }
        std::remove(path.c_str());
    }
}
