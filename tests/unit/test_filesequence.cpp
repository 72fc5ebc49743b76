// Numbered file sequences: numbering found from a path, counting files on
// disk (with gzip twins), index scripts, stereo variants, folder replacement
// and the report of a missing first file.
#include <gtest/gtest.h>

#include <vector>

#include <wx/event.h>

#include "app/clspreference.h"
#include "common/usermessages.h"
#include "core/clsapphooks.h"
#include "common/indexscriptrunner.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsfilesequence.h"
#include "script/clsluahost.h"

namespace {

std::string Num4(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", i);
    return buf;
}

// Catches what a sequence reports about a missing first file.
class ReportCatcher {
public:
    std::vector<wxString> texts;
    std::vector<wxString> captions;

private:
    std::unique_ptr<testutil::UserMessages> mSink =
        testutil::RecordOpenFailures([this](const wxString& text, const wxString& caption) {
            texts.push_back(text);
            captions.push_back(caption);
        });
};

// Collects the Lua error texts a sequence posts (event 6184) as they are queued.
class LuaErrorCatcher : public wxEvtHandler {
public:
    LuaErrorCatcher() { SetLuaErrorReceiver(this); }
    ~LuaErrorCatcher() override { SetLuaErrorReceiver(nullptr); }
    void QueueEvent(wxEvent* event) override {
        auto* cmd = dynamic_cast<wxCommandEvent*>(event);
        if (cmd && cmd->GetId() == kLuaErrorCommandId) texts.push_back(cmd->GetString());
        delete event;
    }
    std::vector<wxString> Take() { return texts; }
    std::vector<wxString> texts;
};

// A folder of snapshots snap_0000.dat .. snap_0250.dat; every 9th one (not
// the first) exists only compressed, as snap_NNNN.dat.gz.
class SnapshotFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i <= 250; ++i) {
            std::string name = dir.Path("snap_" + Num4(i) + ".dat");
            if (i % 9 == 5) {
                ASSERT_TRUE(testutil::WriteGzip(name + ".gz", "snapshot"));
            } else {
                ASSERT_TRUE(testutil::WriteFile(name, "snapshot"));
            }
        }
    }
    wxString P(const std::string& name) const { return wxString::FromUTF8(dir.Path(name)); }
    testutil::TempDir dir;
};

} // namespace

TEST(FileSequence, NumberingFoundFromThePath) {
    struct Case {
        const char* path;
        int32_t first;
        const char* pattern;
        int32_t firstIndex;
        int32_t digits;
        const char* suffix;
        const char* nameOf3;
    };
    const Case cases[] = {
        {"/data/snap_0012.dat", 0, "/data/snap_%04d.dat", 12, 4, ".dat", "/data/snap_0015.dat"},
        {"render_%05d.png", 0, "render_%05d.png", 0, 5, ".png", "render_00003.png"},
        {"/out/f_%d.png", 4, "/out/f_%d.png", 4, 0, "", "/out/f_7.png"},
        {"mesh.obj", 0, "mesh.obj", 0, -1, ".obj", "mesh.obj"},
        {"/a/snap_0012.part.dat", 0, "/a/snap_%04d.part.dat", 12, 4, ".part.dat", "/a/snap_0015.part.dat"},
        // A dot before the number hides it: the name is a single file.
        {"/a/snap.0012.dat", 0, "/a/snap.0012.dat", 0, -1, ".0012.dat", "/a/snap.0012.dat"},
        {"/a/noext_07", 0, "/a/noext_%02d", 7, 2, "", "/a/noext_10"},
        {"/snap9", 0, "/snap%01d", 9, 1, "", "/snap12"},
        // Only the last nine digits of a time stamp are the number.
        {"/t/run_20230101120000.dat", 0, "/t/run_20230%09d.dat", 101120000, 9, ".dat",
         "/t/run_20230101120003.dat"},
        {"/d.v2/x_%03d_y.raw", 2, "/d.v2/x_%03d_y.raw", 2, 3, ".raw", "/d.v2/x_005_y.raw"},
    };
    for (const Case& c : cases) {
        FileSequence_cls seq;
        seq.SetFileName(c.path, c.first);
        EXPECT_EQ(seq.mPattern, c.pattern) << c.path;
        EXPECT_EQ(seq.mFirstIndex, c.firstIndex) << c.path;
        EXPECT_EQ(seq.mDigitCount, c.digits) << c.path;
        EXPECT_EQ(seq.mSuffix, c.suffix) << c.path;
        EXPECT_EQ(seq.GetFileName(3, 0, ""), c.nameOf3) << c.path;
        EXPECT_TRUE(seq.mEnabled);
    }
}

TEST(FileSequence, NumbersAndVariantLetters) {
    FileSequence_cls seq;
    seq.SetFileName("/o/x_%04d.dat", -3);
    EXPECT_EQ(seq.GetFileName(0, 0, ""), "/o/x_-003.dat");
    EXPECT_EQ(seq.GetFileName(3, 0, ""), "/o/x_0000.dat");
    seq.SetFileName("/o/x_%02d.dat", 0);
    EXPECT_EQ(seq.GetFileName(12345, 0, ""), "/o/x_12345.dat");

    struct Case {
        const char* path;
        int32_t index;
        int32_t variant;
        const char* name;
    };
    const Case cases[] = {
        {"/img/img_%04d.png", 12, 1, "/img/img_L0012.png"},
        {"/img/img_%04d.png", 12, 2, "/img/img_R0012.png"},
        {"/img/img.png", 5, 1, "/img/imgL.png"},
        {"img.png", 5, 2, "imgR.png"},
        {"/img/plain", 0, 2, "/img/plainR"},
        // Two percent signs: no number is inserted.
        {"/img/50%_%04d.png", 3, 1, "/img/50%_%04dL.png"},
    };
    for (const Case& c : cases) {
        FileSequence_cls v;
        v.SetFileName(c.path, 0);
        EXPECT_EQ(v.GetFileName(c.index, c.variant, ""), c.name) << c.path << " variant " << c.variant;
    }
}

TEST(FileSequence, EmptyPathChangesNothingButTheStep) {
    FileSequence_cls seq;
    seq.SetFileName("/d/s_0004.dat", 0);
    seq.mStep = 3;
    seq.SetFileName("", 0);
    EXPECT_EQ(seq.mStep, 1);
    EXPECT_EQ(seq.mPath, "");
    EXPECT_EQ(seq.mPattern, "/d/s_%04d.dat");
}

TEST_F(SnapshotFolder, PickingOneFileFindsTheWholeSequence) {
    ReportCatcher reports;
    FileSequence_cls seq;
    seq.SetFileName(P("snap_0000.dat"), 0);
    EXPECT_EQ(seq.mPattern, P("snap_%04d.dat"));
    EXPECT_TRUE(seq.CalcMaxOffset());
    EXPECT_EQ(seq.mFileCount, 251);
    EXPECT_TRUE(seq.mEnabled);
    EXPECT_EQ(seq.GetFileName(0, 0, ""), P("snap_0000.dat"));
    EXPECT_EQ(seq.GetFileName(14, 0, ""), P("snap_0014.dat")); // present only as .gz
    EXPECT_EQ(seq.GetFileName(250, 0, ""), P("snap_0250.dat"));

    // A later file starts the sequence at its own number.
    FileSequence_cls later;
    later.SetFileName(P("snap_0100.dat"), 0);
    EXPECT_TRUE(later.CalcMaxOffset());
    EXPECT_EQ(later.mFirstIndex, 100);
    EXPECT_EQ(later.mFileCount, 151);
    EXPECT_EQ(later.GetFileName(150, 0, ""), P("snap_0250.dat"));
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(SnapshotFolder, CountEndsAtAMissingProbe) {
    // Counting gallops (steps 100, 10, 1) and assumes no gaps: a file missing
    // at a probed number ends the sequence just before it.
    struct Case {
        int removed;
        int32_t count;
    };
    for (Case c : {Case{100, 100}, Case{200, 200}, Case{250, 250}, Case{260, 251}, Case{5, 251}}) {
        std::string name = dir.Path("snap_" + Num4(c.removed) + ".dat");
        std::rename(name.c_str(), (name + ".away").c_str());
        std::rename((name + ".gz").c_str(), (name + ".gz.away").c_str());
        FileSequence_cls seq;
        seq.SetFileName(P("snap_0000.dat"), 0);
        EXPECT_TRUE(seq.CalcMaxOffset());
        EXPECT_EQ(seq.mFileCount, c.count) << "missing " << c.removed;
        std::rename((name + ".away").c_str(), name.c_str());
        std::rename((name + ".gz.away").c_str(), (name + ".gz").c_str());
    }
}

TEST_F(SnapshotFolder, IndexScriptRemapsTheSequenceIndex) {
    LuaErrorCatcher errors;
    testutil::ScopedIndexScriptRunner runner;
    FileSequence_cls seq;
    seq.SetFileName(P("snap_0100.dat"), 0);
    // The script sees the sequence index, whatever the first number is.
    EXPECT_EQ(seq.GetFileName(5, 0, "return index*2"), P("snap_0010.dat"));
    EXPECT_EQ(seq.GetFileName(7, 0, "return index / 2"), P("snap_0003.dat"));
    EXPECT_EQ(seq.GetFileName(7, 0, "return -index / 2"), P("snap_-003.dat"));
    EXPECT_EQ(seq.GetFileName(5, 1, "local t = {10, 20, 30, 40, 50}\nreturn t[index]"), P("snap_L0050.dat"));
    EXPECT_EQ(seq.GetFileName(5, 0, "return os.time() > 0 and index or 0"), P("snap_0005.dat"));
    EXPECT_TRUE(errors.Take().empty());

    // Failures are posted with the tag and leave the plain number.
    struct Case {
        const char* script;
        const char* message;
    };
    const Case bad[] = {
        {"return index +", "FileSequence"},
        {"error('no such step')", "no such step::FileSequence"},
        {"return 'ten'", "not a file number::FileSequence"},
        {"return 1/0", "out of the file number range::FileSequence"},
        {"return io.open('x')", "FileSequence"}, // no io library in a project's script
        {"while true do end", "(an endless loop?)::FileSequence"},
        {"end index = 1 function dummy()", "<eof> expected near 'end'::FileSequence"},
    };
    for (const Case& c : bad) {
        errors.texts.clear();
        EXPECT_EQ(seq.GetFileName(5, 0, c.script), P("snap_0105.dat")) << c.script;
        std::vector<wxString> posted = errors.Take();
        ASSERT_EQ(posted.size(), 1u) << c.script;
        EXPECT_TRUE(posted[0].EndsWith(c.message)) << posted[0];
    }
}

TEST_F(SnapshotFolder, GzipOnlySequencesAndMissingFirstFiles) {
    for (int i = 0; i <= 30; ++i)
        ASSERT_TRUE(testutil::WriteGzip(dir.Path("v_" + Num4(i) + ".dat.gz"), "v"));
    ReportCatcher reports;
    FileSequence_cls gz;
    gz.SetFileName(P("v_0000.dat.gz"), 0);
    EXPECT_EQ(gz.mSuffix, ".dat.gz");
    EXPECT_TRUE(gz.CalcMaxOffset());
    EXPECT_EQ(gz.mFileCount, 31);
    EXPECT_TRUE(reports.texts.empty());

    // Naming the plain files when only their twins exist: the first is missing.
    FileSequence_cls plain;
    plain.SetFileName(P("v_%04d.dat"), 0);
    EXPECT_FALSE(plain.CalcMaxOffset());
    EXPECT_FALSE(plain.mEnabled);
    EXPECT_EQ(plain.mFileCount, 0);
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0], "FileSequence_cls::CalcMaxOffset\n" + P("v_0000.dat"));
    EXPECT_EQ(reports.captions[0], "File Open Failed");

    // A missing single file is disabled without a report.
    FileSequence_cls single;
    single.SetFileName(P("nothing.obj"), 0);
    EXPECT_TRUE(single.CalcMaxOffset());
    EXPECT_EQ(single.mFileCount, 1);
    EXPECT_FALSE(single.mEnabled);
    EXPECT_EQ(reports.texts.size(), 1u);

    // A folder is not a data file. (Its name has no digits: the temporary
    // folder's random name may end in one and then reads as a numbered file.)
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dir.Path("folder"))));
    FileSequence_cls folder;
    folder.SetFileName(wxString::FromUTF8(dir.Path("folder")), 0);
    EXPECT_TRUE(folder.CalcMaxOffset());
    EXPECT_FALSE(folder.mEnabled);
}

TEST_F(SnapshotFolder, MovedProjectsFindTheirDataThroughTheReplacedFolder) {
    Preference_cls pref;
    Preference_cls* old = gPreference;
    gPreference = &pref;
    const ConfListContainer_cls* oldList = AppHooks::SetPreferences(&pref);
    pref.mReplacePathFrom.mValue = "/old/machine/data";
    pref.mReplacePathTo.mValue = wxString::FromUTF8(dir.Root());

    FileSequence_cls seq;
    seq.SetFileName("/old/machine/data/snap_0000.dat", 0);
    EXPECT_TRUE(seq.CalcMaxOffset());
    EXPECT_EQ(seq.mFileCount, 251);
    EXPECT_EQ(seq.ApplyReplacePath(seq.GetFileName(3, 0, "")), P("snap_0003.dat"));
    EXPECT_TRUE(seq.mPathReplaced);
    EXPECT_EQ(seq.ApplyReplacePath(P("snap_0003.dat")), P("snap_0003.dat"));
    EXPECT_FALSE(seq.mPathReplaced);

    // An empty "from" text replaces nothing.
    pref.mReplacePathFrom.mValue = "";
    EXPECT_EQ(seq.ApplyReplacePath("/old/machine/data/snap_0003.dat"), "/old/machine/data/snap_0003.dat");
    gPreference = old;
    AppHooks::SetPreferences(oldList);
}
