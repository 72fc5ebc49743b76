// Two-axis file sequences: time index and slice fields, counting along both
// axes on disk, index scripts and missing first files.
#include <gtest/gtest.h>

#include <vector>

#include "common/indexscriptrunner.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsfilesequencedual.h"

namespace {

class ReportCatcher {
public:
    std::vector<wxString> texts;

private:
    std::unique_ptr<testutil::UserMessages> mSink = testutil::RecordOpenFailures(
        [this](const wxString& text, const wxString&) { texts.push_back(text); });
};

std::string StackName(int t, int z) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "stack_t%03d_z%04d.png", t, z);
    return buf;
}

} // namespace

TEST(FileSequenceDual, FieldsFoundFromThePath) {
    struct Case {
        const char* path;
        int32_t digits, first, digitsZ, firstZ;
        int32_t index, slice;
        const char* name;
    };
    const Case cases[] = {
        {"/vol/t%03d_z%04d.png", 3, 0, 4, 0, 2, 15, "/vol/t002_z0015.png"},
        // The leftmost field numbers the first axis whatever the widths.
        {"/vol/t%04d_z%03d.png", 4, 0, 3, 0, 2, 15, "/vol/t0002_z015.png"},
        // A picked slice file: one field, the slices; every index names the same stack.
        {"/vol/z0007.png", -1, -1, 4, 7, 9, 3, "/vol/z0010.png"},
        // One explicit field and a picked slice number.
        {"/vol/t%03d_z0005.png", 3, 0, 4, 5, 4, 2, "/vol/t004_z0007.png"},
        // One explicit field alone numbers the slices.
        {"/vol/z_%02d.png", -1, 0, 2, 0, 6, 4, "/vol/z_04.png"},
        // No number at all: no names.
        {"/vol/plain.png", -1, 0, -1, -1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        FileSequenceDual_cls seq;
        seq.SetFileName(c.path);
        EXPECT_EQ(seq.mDigitCount, c.digits) << c.path;
        EXPECT_EQ(seq.mFirstIndex, c.first) << c.path;
        EXPECT_EQ(seq.mDigitCountZ, c.digitsZ) << c.path;
        EXPECT_EQ(seq.mFirstIndexZ, c.firstZ) << c.path;
        EXPECT_EQ(seq.GetFileName(c.index, c.slice, ""), c.name) << c.path;
    }
}

TEST(FileSequenceDual, StackCountedOnBothAxes) {
    testutil::TempDir dir;
    const int steps = 12, slices = 24;
    for (int t = 0; t < steps; ++t)
        for (int z = 0; z < slices + (t == 5 ? 100 : 0); ++z) {
            std::string name = dir.Path(StackName(t, z));
            ASSERT_TRUE(z % 5 == 2 ? testutil::WriteGzip(name + ".gz", "s") : testutil::WriteFile(name, "s"));
        }
    ReportCatcher reports;
    testutil::ScopedIndexScriptRunner runner;
    FileSequenceDual_cls seq;
    seq.SetFileName(wxString::FromUTF8(dir.Path("stack_t%03d_z0000.png")));
    EXPECT_EQ(seq.mPattern, wxString::FromUTF8(dir.Path("stack_t%03d_z%04d.png")));
    EXPECT_TRUE(seq.CalcMaxOffsetDual());
    EXPECT_EQ(seq.mFileCount, steps);
    EXPECT_TRUE(seq.CalcMaxOffsetZ(3));
    EXPECT_EQ(seq.mFileCountZ, slices);
    EXPECT_TRUE(seq.CalcMaxOffsetZ(5));
    EXPECT_EQ(seq.mFileCountZ, slices + 100);
    EXPECT_EQ(seq.GetFileName(4, 2, "return 11 - index"), wxString::FromUTF8(dir.Path(StackName(7, 2))));
    EXPECT_TRUE(reports.texts.empty());

    // Past the last step: the first slice is missing and reported.
    EXPECT_FALSE(seq.CalcMaxOffsetZ(steps));
    EXPECT_FALSE(seq.mEnabled);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0],
              "FileSequenceDual_cls::CalcMaxOffsetZ\n" + wxString::FromUTF8(dir.Path(StackName(steps, 0))));

    FileSequenceDual_cls missing;
    missing.SetFileName(wxString::FromUTF8(dir.Path("other_t%03d_z%04d.png")));
    EXPECT_FALSE(missing.CalcMaxOffsetDual());
    EXPECT_FALSE(missing.mEnabled);
    ASSERT_EQ(reports.texts.size(), 2u);
    EXPECT_EQ(reports.texts[1], "FileSequenceDual_cls::CalcMaxOffsetDual\n" +
                                    wxString::FromUTF8(dir.Path("other_t000_z0000.png")));

    // Without a number field the names are empty and counting disables silently.
    FileSequenceDual_cls plain;
    plain.SetFileName(wxString::FromUTF8(dir.Path("plain.png")));
    EXPECT_TRUE(plain.CalcMaxOffsetDual());
    EXPECT_EQ(plain.mFileCount, 1);
    EXPECT_FALSE(plain.mEnabled);

    // A slice stack without a time field: one step, its slices counted.
    FileSequenceDual_cls slicesOnly;
    slicesOnly.SetFileName(wxString::FromUTF8(dir.Path("stack_t005_z0000.png")));
    EXPECT_TRUE(slicesOnly.CalcMaxOffsetDual());
    EXPECT_EQ(slicesOnly.mFileCount, 1);
    EXPECT_TRUE(slicesOnly.CalcMaxOffsetZ(0));
    EXPECT_EQ(slicesOnly.mFileCountZ, slices + 100);
    EXPECT_EQ(reports.texts.size(), 2u);
}
