#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <wx/event.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/readfinished.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsfsbase.h"
#include "modifier/clssequenceremap.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "simdata/clsimagesequence.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsreadnotice.h"

namespace {

using testutil::ParticleData;

using testutil::ReadFinishedReceiver;

class ParticleSequenceTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        openFailures = testutil::RecordOpenFailures(
            [this](const wxString& text, const wxString&) { reports.push_back(text); });
    }
    void TearDown() override {
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    std::unique_ptr<ParticleFormatDesc_cls> Copy(const ParticleFormat_cls& f) {
        auto d = std::make_unique<ParticleFormatDesc_cls>();
        d->Assign(f, false);
        return d;
    }
    // Writes `d` in format `f` as the one step of a binary sequence and starts
    // its read on a read thread; the caller's receiver exists already.
    void StartReadingOneStep(const testutil::TempDir& dir, const ParticleFormat_cls& f, const ParticleData& d,
                             ParticleSequence_cls& seq) {
        ASSERT_TRUE(testutil::WriteFile(dir.Path("one.dat"), testutil::BinaryParticleFile(*Copy(f), d)));
        seq.FileSequence_cls::SetFileName(dir.Path("one.dat"), 0);
        seq.Rescan(false);
        ASSERT_EQ(seq.GetStepCount(), 1);
        auto copy = Copy(f);
        ASSERT_TRUE(seq.Prefetch(copy, nullptr));
    }
    std::unique_ptr<testutil::UserMessages> openFailures;
    std::vector<wxString> reports;
};

void ExpectSame(const ParticleSnap_cls& s, const ParticleData& d, const std::string& what) {
    const size_t n = d.Count();
    ASSERT_EQ(s.count, static_cast<int32_t>(n)) << what;
    EXPECT_EQ(s.time, static_cast<double>(d.time)) << what;
    EXPECT_EQ(std::memcmp(s.xyz.get(), d.xyz.data(), 12 * n), 0) << what;
    EXPECT_EQ(std::memcmp(s.size.get(), d.size.data(), 4 * n), 0) << what;
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(s.type[i], static_cast<unsigned char>(d.type[i])) << what;
}

// Five steps in the default binary layout (step 2 gzipped), and the same data
// as horizontal and vertical text; read on the calling thread and through
// prefetch on read threads, everything arrives bit for bit.
TEST_F(ParticleSequenceTest, FiveStepsInEveryLayoutSynchronousAndPrefetched) {
    testutil::TempDir dir;
    std::vector<ParticleData> steps;
    for (int s = 0; s < 5; ++s)
        steps.push_back(testutil::RandomParticles(1000 + 37 * s, 100 + s, 0.5f * s + 0.125f));

    ParticleFormat_cls binary(nullptr, "Bin");
    ParticleFormat_cls htext(nullptr, "HText");
    htext.mDataType.SetValue("0");
    ParticleFormat_cls vtext(nullptr, "VText");
    vtext.mDataType.SetValue("0");
    vtext.mArrayDirection.SetValue("1");
    struct Layout {
        ParticleFormat_cls* format;
        const char* stem;
    } layouts[] = {{&binary, "bin_"}, {&htext, "htxt_"}, {&vtext, "vtxt_"}};
    for (const Layout& l : layouts) {
        auto desc = Copy(*l.format);
        for (int s = 0; s < 5; ++s) {
            const std::string bytes = l.format == &binary ? testutil::BinaryParticleFile(*desc, steps[s])
                                                          : testutil::TextParticleFile(*desc, steps[s]);
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.dat", l.stem, s);
            if (s == 2) {
                ASSERT_TRUE(testutil::WriteGzip(dir.Path(name) + ".gz", bytes));
            } else {
                ASSERT_TRUE(testutil::WriteFile(dir.Path(name), bytes));
            }
        }
    }

    for (const Layout& l : layouts) {
        const std::string what = l.stem;
        // Synchronous, as a frame that needs its step at once.
        ParticleSequence_cls seq;
        seq.FileSequence_cls::SetFileName(dir.Path(std::string(l.stem) + "0000.dat"), 0);
        seq.Rescan(true);
        seq.isSequence = seq.GetStepCount() != 1;
        ASSERT_EQ(seq.GetStepCount(), 5) << what;
        for (int s = 0; s < 5; ++s) {
            ParticleSnap_cls* r = seq.GetSnap(s);
            ASSERT_NE(r, nullptr);
            r->SetPath(seq.StepFileName(s));
            auto copy = Copy(*l.format);
            ASSERT_TRUE(r->NeedsRead(*copy));
            ASSERT_TRUE(r->ReadData(copy, false));
            EXPECT_EQ(copy, nullptr);
            ExpectSame(*r, steps[s], what + " sync " + std::to_string(s));
        }
        EXPECT_TRUE(seq.GetSnap(2)->path.EndsWith(".dat.gz"));

        // Prefetched on read threads, one read at a time.
        ParticleSequence_cls pre;
        pre.FileSequence_cls::SetFileName(dir.Path(std::string(l.stem) + "0000.dat"), 0);
        pre.Rescan(true);
        pre.isSequence = true;
        ReadFinishedReceiver receiver;
        testutil::LogCapture log;
        int started = 0;
        for (int guard = 0; guard < 100 && started < 5; ++guard) {
            auto copy = Copy(*l.format);
            if (pre.Prefetch(copy, nullptr)) {
                ++started;
                EXPECT_EQ(copy, nullptr);
                // A second prefetch while the read is in flight starts nothing.
                auto other = Copy(*l.format);
                if (pre.readsInFlight.load() > 0) {
                    EXPECT_FALSE(pre.Prefetch(other, nullptr));
                    EXPECT_NE(other, nullptr);
                }
                while (pre.readsInFlight.load() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        EXPECT_EQ(started, 5) << what;
        ASSERT_TRUE(receiver.WaitFor(5)) << what;
        auto again = Copy(*l.format);
        EXPECT_FALSE(pre.Prefetch(again, nullptr)) << "everything is loaded";
        for (int s = 0; s < 5; ++s) {
            ParticleSnap_cls* r = static_cast<ParticleSnap_cls*>(pre.PeekSnap(s));
            ASSERT_NE(r, nullptr);
            ASSERT_TRUE(r->IsLoaded());
            ExpectSame(*r, steps[s], what + " prefetch " + std::to_string(s));
        }
        wxLog::FlushActive();
        EXPECT_EQ(log.Count("ReadLog :: "), 5) << what;
        EXPECT_EQ(log.Count(":: Read Start :: index = "), 5) << what;
        EXPECT_EQ(pre.CalcMemoryMB(), 0); // far below a MiB
    }
}

TEST_F(ParticleSequenceTest, ReleaseDuringAReadWaitsForIt) {
    testutil::TempDir dir;
    ParticleFormat_cls f(nullptr, "P");
    const ParticleData d = testutil::RandomParticles(300000, 1);
    ParticleSequence_cls seq;
    ReadFinishedReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(StartReadingOneStep(dir, f, d, seq));
    // Freeing everything at once must wait for the read thread, never race it.
    seq.ReleaseAll();
    EXPECT_FALSE(seq.HasSlots());
    EXPECT_TRUE(receiver.WaitFor(1));
    EXPECT_EQ(seq.readsInFlight.load(), 0);
}

// The read thread lowers the count of the record it fills (duplicated IDs are
// removed); memory figures asked for meanwhile use the arrays' length, and
// the record's count once it is loaded.
TEST_F(ParticleSequenceTest, MemoryFigureWhileAReadLowersTheCount) {
    testutil::TempDir dir;
    ParticleFormat_cls f(nullptr, "P");
    f.mBodyBinaryList.clear();
    f.mBodyBinaryList.Add("XYZ(float)");
    f.mBodyBinaryList.Add("ID(int)");
    f.mRemoveDupli.SetValue("1");
    ParticleData d = testutil::RandomParticles(200000, 3);
    d.id[1] = d.id[0]; // both go
    ParticleSequence_cls seq;
    ReadFinishedReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(StartReadingOneStep(dir, f, d, seq));
    while (seq.readsInFlight.load() > 0)
        EXPECT_EQ(seq.CalcMemoryMB(), 3); // 200000 x 16 bytes
    ASSERT_TRUE(receiver.WaitFor(1));
    const ParticleSnap_cls* r = static_cast<const ParticleSnap_cls*>(seq.PeekSnap(0));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->IsLoaded());
    EXPECT_EQ(r->count, 200000 - 2);
    EXPECT_EQ(r->Capacity(), 200000);
    EXPECT_EQ(seq.CalcMemoryMB(), 3);
}

ParticleSnap_cls* AddRecord(ParticleSequence_cls& seq, int32_t step) {
    return seq.GetSnap(step);
}

void MakeSlots(DataSequence_cls& seq, int32_t n) {
    seq.FileSequence_cls::mFileCount = n;
    seq.snaps.clear();
    seq.snaps.resize(static_cast<size_t>(n));
    seq.isSequence = true;
}

TEST_F(ParticleSequenceTest, KeepWindowAndReleaseChoice) {
    gTimeCtrl->mFrameMax.SetValue("100");
    gTimeCtrl->mFrameCurrent.SetValue("10");
    gPreference->mPrefetchLength.SetValue("10");
    ParticleSequence_cls seq;
    MakeSlots(seq, 100);
    for (int i = 0; i < 100; ++i)
        AddRecord(seq, i);
    seq.MarkKeepWindow(nullptr, false);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seq.PeekSnap(i)->keep, (i >= 9 && i <= 20) ? 1 : 0) << i;
        EXPECT_EQ(seq.PeekSnap(i)->frameDistance, std::abs(i - 10)) << i;
    }
    // Never used: score = -1 - distance / 2, truncated toward zero, so frames
    // 88 and 89 away tie at -45 and the lower index goes first.
    EXPECT_EQ(seq.ChooseRelease(), 98);
    for (int i = 0; i < 100; ++i)
        seq.PeekSnap(i)->useStamp = 1000;
    seq.PeekSnap(40)->useStamp = 10;
    seq.PeekSnap(60)->useStamp = 10;
    seq.PeekSnap(40)->frameDistance = 4;
    seq.PeekSnap(60)->frameDistance = 4;
    seq.PeekSnap(15)->useStamp = -50;   // kept, never chosen
    EXPECT_EQ(seq.ChooseRelease(), 40); // equal scores: the lower index
    // Release renews the distances first: 60 is farther from frame 10 than 40.
    seq.ReleaseOne(nullptr);
    EXPECT_EQ(seq.PeekSnap(60), nullptr);
    EXPECT_NE(seq.PeekSnap(40), nullptr);
    EXPECT_EQ(seq.ChooseRelease(), 40);

    // A record never stamped nor placed scores 0 (-0.5 truncates to 0).
    ParticleSequence_cls two;
    MakeSlots(two, 2);
    AddRecord(two, 1)->useStamp = 1;
    AddRecord(two, 0);
    EXPECT_EQ(two.ChooseRelease(), 0);

    // One step is never kept and never released.
    ParticleSequence_cls single;
    MakeSlots(single, 1);
    AddRecord(single, 0)->keep = 1;
    single.MarkKeepWindow(nullptr, false);
    EXPECT_EQ(single.PeekSnap(0)->keep, 0);
    EXPECT_EQ(single.ChooseRelease(), -1);
    single.ReleaseOne(nullptr);
    EXPECT_NE(single.PeekSnap(0), nullptr);
}

// A step that several frames show is kept while any of them is near the
// current frame, at its nearest distance: the last file of a series shorter
// than the scene, shown on every frame after it, is never the first to go
// while the current frame shows it or is close. A single time step, also a
// slice stack of one, is never released.
TEST_F(ParticleSequenceTest, AStepShownByManyFramesIsKeptWhileAnyOfThemIsNear) {
    gTimeCtrl->mFrameMax.SetValue("20");
    gPreference->mPrefetchLength.SetValue("3");
    const struct {
        const char* name;
        int current;
        std::vector<int> keep; // per step of six
        std::vector<int> distance;
        int released;
    } cases[] = {
        {"at the start: frames 0..3 show steps 0..3, frame 19 is far",
         0,
         {1, 1, 1, 1, 0, 0},
         {0, 1, 2, 3, 4, 5},
         5},
        {"on the last file, which frames 5..19 show", 5, {0, 0, 0, 0, 1, 1}, {5, 4, 3, 2, 1, 0}, 0},
        {"past the last file", 15, {0, 0, 0, 0, 0, 1}, {15, 14, 13, 12, 11, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", c.current));
        ParticleSequence_cls seq;
        MakeSlots(seq, 6);
        for (int i = 0; i < 6; ++i)
            AddRecord(seq, i)->useStamp = 100;
        seq.MarkKeepWindow(nullptr, false);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(seq.PeekSnap(i)->keep, c.keep[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(seq.PeekSnap(i)->frameDistance, c.distance[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(seq.ChooseRelease(), c.released);
    }

    // One time step of a two-axis (slice) sequence: never kept, never chosen.
    ParticleSequence_cls stack;
    stack.snaps.resize(1);
    stack.isSequence = true;
    stack.FileSequenceDual_cls::mFileCount = 1;
    AddRecord(stack, 0);
    stack.MarkKeepWindow(nullptr, false);
    EXPECT_EQ(stack.PeekSnap(0)->keep, 0);
    EXPECT_EQ(stack.ChooseRelease(), -1);
}

TEST_F(ParticleSequenceTest, FramesToStepsAndTheIndexRule) {
    ParticleSequence_cls seq;
    MakeSlots(seq, 10);
    EXPECT_EQ(seq.FrameToStep(12, nullptr, 0.0, true), 2);
    EXPECT_EQ(seq.FrameToStep(12, nullptr, 0.0, false), 9);
    EXPECT_EQ(seq.FrameToStep(-3, nullptr, 0.0, true), -3);
    EXPECT_EQ(seq.FrameToStep(-3, nullptr, 0.0, false), -3);

    wxArrayString dims;
    dims.Add("idx");
    ParamGroup remap("Remap", dims);
    remap.SetInitialValues(4.9999995, 0, 0, 0);
    EXPECT_EQ(seq.FrameToStep(0, &remap, 0.5, false), 5);
    remap.SetInitialValues(4.999998, 0, 0, 0);
    EXPECT_EQ(seq.FrameToStep(0, &remap, 0.5, false), 4);

    // Lookups never fail on a bad step.
    ParticleSnap_cls* last = seq.GetSnap(9);
    EXPECT_EQ(seq.GetSnap(25), last);
    EXPECT_EQ(seq.GetSnap(-4), seq.GetSnap(0));
    seq.isSequence = false;
    EXPECT_EQ(seq.GetSnap(7), seq.GetSnap(0));
    ParticleSequence_cls empty;
    EXPECT_EQ(empty.GetSnap(0), nullptr);
    EXPECT_EQ(empty.PeekSnap(0), nullptr);

    // A 1 MiB-particle record with positions, sizes and types: 17 MiB.
    ParticleSnap_cls* r = seq.GetSnap(3);
    r->hasSize = 1;
    r->hasType = 1;
    r->Allocate(1 << 20, 1 << 20);
    EXPECT_EQ(seq.CalcMemoryMB(), 17);
    r->SetLinkArrays(true);
    EXPECT_EQ(seq.CalcMemoryMB(), 25);
    EXPECT_EQ(r->next[5], 5);
    EXPECT_EQ(r->prev[5], -1);
    r->SetLinkArrays(false);
    EXPECT_EQ(r->next, nullptr);
}

TEST_F(ParticleSequenceTest, PrefetchFollowsTheRemapAndTheWindow) {
    testutil::TempDir dir;
    ParticleFormat_cls f(nullptr, "P");
    auto desc = Copy(f);
    for (int s = 0; s < 6; ++s) {
        char name[32];
        std::snprintf(name, sizeof name, "r_%02d.dat", s);
        ASSERT_TRUE(testutil::WriteFile(
            dir.Path(name), testutil::BinaryParticleFile(*desc, testutil::RandomParticles(10, s))));
    }
    gTimeCtrl->mFrameCurrent.SetValue("0");
    gPreference->mPrefetchLength.SetValue("1");
    ParticleSequence_cls seq;
    seq.FileSequence_cls::SetFileName(dir.Path("r_00.dat"), 0);
    seq.Rescan(true);
    seq.isSequence = true;
    ASSERT_EQ(seq.GetStepCount(), 6);

    wxArrayString dims;
    dims.Add("idx");
    ParamGroup group("Remap", dims);
    group.SetInitialValues(4.0, 0, 0, 0);
    SequenceRemapParams remap;
    remap.remap = &group;
    remap.valid = true;
    ReadFinishedReceiver receiver;
    // The remap sends the window to step 4; then the step after it.
    for (int expected : {4, 5}) {
        auto copy = Copy(f);
        ASSERT_TRUE(seq.Prefetch(copy, &remap));
        // The reader counts itself out just before it hands the record back:
        // wait for the record (bounded), which comes last.
        const SnapHeader* snap = seq.PeekSnap(expected);
        ASSERT_NE(snap, nullptr) << expected;
        for (int ms = 0; ms < 10000 && !snap->IsLoaded(); ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(snap->IsLoaded()) << expected;
        EXPECT_EQ(seq.readsInFlight.load(), 0);
    }
    auto copy = Copy(f);
    EXPECT_FALSE(seq.Prefetch(copy, &remap));
    EXPECT_EQ(seq.PeekSnap(0), nullptr);
    EXPECT_TRUE(receiver.WaitFor(2));
}

TEST_F(ParticleSequenceTest, RescanAndRangeText) {
    testutil::TempDir dir;
    ParticleSequence_cls single;
    single.FileSequence_cls::SetFileName(dir.Path("nothing.dat"), 0);
    single.Rescan(false);
    EXPECT_EQ(single.snaps.size(), 1u);
    EXPECT_FALSE(single.FileSequence_cls::mEnabled);

    ParticleSequence_cls numbered;
    numbered.FileSequence_cls::SetFileName(dir.Path("gone_0000.dat"), 0);
    numbered.Rescan(true);
    EXPECT_FALSE(numbered.HasSlots());
    EXPECT_EQ(numbered.GetStepCount(), 0);
    EXPECT_EQ(numbered.GetSnap(0), nullptr);
    EXPECT_EQ(reports.size(), 1u);

    ParticleSequence_cls range;
    range.FileSequence_cls::SetFileName(dir.Path("s_0005.dat"), 0);
    range.FileSequence_cls::mFileCount = 20;
    EXPECT_EQ(range.DescribeRange(false), wxString(dir.Root()) + "/\ns_%04d.dat\n5 - 24\n");
    ParticleSequence_cls none;
    EXPECT_EQ(none.DescribeRange(false), "");
    // A path longer than any the system takes is described by its start.
    ParticleSequence_cls endless;
    const std::string longPath = dir.Path(std::string(1 << 20, 'a') + "_%04d.dat");
    endless.FileSequence_cls::mPattern = wxString(longPath);
    const wxString told = endless.DescribeRange(false);
    EXPECT_LT(told.length(), 200u);
    EXPECT_TRUE(told.StartsWith(wxString(longPath.substr(0, 80)))) << told;

    ImageSequence_cls images;
    EXPECT_TRUE(images.IsClass("ImageSequence_cls"));
    EXPECT_TRUE(range.IsClass("ParticleSequence_cls"));
    MakeSlots(images, 3);
    EXPECT_EQ(images.GetSnap(5), images.GetSnap(2));
    EXPECT_EQ(images.CalcMemoryMB(), 0);
}

TEST_F(ParticleSequenceTest, SynchronousReadShowsItsStatus) {
    testutil::TempDir dir;
    ParticleFormat_cls f(nullptr, "P");
    ASSERT_TRUE(testutil::WriteFile(dir.Path("st.dat"),
                                    testutil::BinaryParticleFile(*Copy(f), testutil::RandomParticles(4, 1))));
    std::vector<wxString> shown;
    auto old = ReadNotice_cls::SetStatusSink([&](const wxString& t) { shown.push_back(t); });
    ParticleSnap_cls r(nullptr, 0);
    r.SetPath(dir.Path("st.dat"));
    auto copy = Copy(f);
    ASSERT_TRUE(r.NeedsRead(*copy));
    EXPECT_FALSE(r.NeedsRead(*copy)); // prepared for this path already
    ASSERT_TRUE(r.ReadData(copy, false));
    ReadNotice_cls::SetStatusSink(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "st.dat Reading");
    auto second = Copy(f);
    EXPECT_FALSE(r.ReadData(second, false)); // loaded with this path
}

} // namespace
