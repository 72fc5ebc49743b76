// The particle modifiers and data processors on generated frames: filtering
// by index, ID and distance, downsizing, merging, exclusion, apparent size and
// particle size; their signatures, project text and page copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particleframes.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsmodifyapparentsize.h"
#include "modifier/clsmodifyapparentsizeexe.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "modifier/clsmodifyparticlesize.h"
#include "modifier/clsmodifyparticlesizeexe.h"
#include "modifier/clsmodifyparticlesizepanel.h"
#include "modifier/clsparticledownsizing.h"
#include "modifier/clsparticledownsizingpanel.h"
#include "modifier/clsparticleexclude.h"
#include "modifier/clsparticleexcludeexe.h"
#include "modifier/clsparticleexcludepanel.h"
#include "modifier/clsparticlefiltering.h"
#include "modifier/clsparticlefilteringexe.h"
#include "modifier/clsparticlefilteringpanel.h"
#include "modifier/clsparticlemerge.h"
#include "modifier/clsparticlemergeexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscolorcurve.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"

namespace {

using testutil::MakeSnap;
using testutil::MakeState;
using testutil::PrepareArgs;
using testutil::StateSpec;

// This fixture adds nothing to GlobalsFixture. It covers the tests that run executors on frames
// built in memory, while ParticleModifierObjectTest further down adds helpers for real scene
// objects.
class ParticleModifierTest : public testutil::GlobalsFixture {};

// A frame of n particles: particle i at (i, 0, 0), size 1, type i % 4, ID
// id(i), weight 1, size factor 1, sort key -i (distance i from the eye).
void MakeFrame(ParticleForRender_cls& f, int n, const std::function<int64_t(int)>& id, bool id64 = false,
               bool values = false) {
    // The three value columns come all together or not at all, so one flag decides for each of
    // them.
    const bool withValue[3] = {values, values, values};
    f.AllocFrameArrays(n, true, id64, withValue);
    for (int i = 0; i < n; ++i) {
        f.mpXYZ[3 * i] = float(i);
        f.mpXYZ[3 * i + 1] = f.mpXYZ[3 * i + 2] = 0.0f;
        f.mpSize[i] = 1.0f;
        f.mpType[i] = uint8_t(i % 4);
        // The 32-bit ID is written in every frame and cut down from the 64-bit number. The wide
        // array is written only when it was asked for, so a test that needs IDs beyond 32 bits has
        // to pass id64.
        f.mpID[i] = static_cast<int32_t>(id(i));
        if (id64) f.mpIDLongLong[i] = id(i);
        for (int k = 0; k < 3 && values; ++k)
            f.mpValue[k][i] = float(100 * k + i);
        f.mpApparentSize[i] = 1.0f;
        f.mpSizeAlpha[i] = 1.0f;
        f.mpCurveU[i] = f.mpCurveV[i] = 0.5f;
        f.mpMatFlag[i] = 0;
        // The pair's index starts out as the particle's own slot. Tests that want the sort order
        // to differ from the particle order overwrite the index afterwards, and the key stays as
        // it is.
        f.mpSortPair[i] = SortPair{i, -float(i)};
    }
    // The flag is set even for frames whose IDs a test wants ignored. Such a test clears it after
    // this call, since calling MakeFrame again sets it once more.
    f.mHasIds = true;
}

// Works for any entry with a MakeSnapshot, modifiers, data processors and curves alike. The caller
// owns the result: tests keep it in a local while an executor built from it runs, or move it into
// StateSpec::processors.
template <class Entry> std::unique_ptr<AttributeSnapshot> Snap(Entry& e) {
    auto s = std::make_unique<AttributeSnapshot>();
    e.MakeSnapshot(*s);
    return s;
}

// A particle counts as visible when its weight differs from zero, so a NaN weight would count as
// visible too. Indices come out ascending, which lets tests compare the result directly with a
// written list.
std::vector<int> Visible(const ParticleForRender_cls& f) {
    std::vector<int> v;
    for (int i = 0; i < f.mNum; ++i)
        if (f.mpWeight[i] != 0.0f) v.push_back(i);
    return v;
}

// The end is exclusive: Range(0, 11) gives 0 to 10. b must not be below a, because the difference
// is turned into an unsigned size.
std::vector<int> Range(int a, int b) {
    std::vector<int> v(size_t(b - a));
    std::iota(v.begin(), v.end(), a);
    return v;
}

// ---------------------------------------------------------------- filtering

TEST_F(ParticleModifierTest, FilteringStringsSelectTheListedParticlesInEachMode) {
    // Every text runs through index mode (0), ID mode (1) and distance mode (2). Because particle
    // i has ID 999 - i, the two list modes must pick different particles: "0-10" shows particles 0
    // to 10 by index, but 989 to 999 by ID.
    constexpr int n = 1000;
    auto byIndex = [](int i) -> int64_t { return 999 - i; }; // IDs run backwards
    // Index mode lists indices, ID mode lists IDs (particle 999 - id). The
    // distance mode ignores the text: distance i below 100 is shown.
    struct Case {
        const char* text;
        std::vector<int> index;
        std::vector<int> id;
        // Expected only in ID mode. By index the same long list is simply cut to the particles the
        // frame has and logs nothing.
        bool refusedById;
    };
    const Case cases[] = {
        {"0-10", Range(0, 11), Range(989, 1000), false},
        {"5-100-5", {5}, {994}, false}, // a-b-c: start 5, step 100, end 5
        {"7", {7}, {992}, false},
        {"", {}, {}, false},                              // nothing listed: "Show" hides all
        {"a-b", {}, {}, false},                           // a field without a number selects nothing
        {"3-2147483647-900", {3}, {996}, false},          // a step beyond 32 bits stops at the end
        {"0-2147483647", Range(0, n), Range(0, n), true}, // ID mode: refused at the cap, unchanged
        {"-5,3,,x-7", {0, 3}, {996, 999}, false},         // a negative start counts from 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(mode);
            // A new capture for each mode keeps a message from one mode out of the check of the
            // next.
            testutil::LogCapture log;
            ParticleFiltering_cls entry("ParticleFiltering", "P");
            entry.mFilteringString.SetValue(c.text);
            entry.mIndexType.SetInt(mode);
            // With the keys of MakeFrame the distance of particle i is i, so a limit of 100 shows
            // particles 0 to 99 whatever the text says.
            entry.FindParamGroup("Distance")->SetInitialValues(100, 0, 0, 0);
            auto snap = Snap(entry);
            ParticleForRender_cls frame;
            MakeFrame(frame, n, byIndex);
            ParticleFilteringExe_cls exe(*snap, 0.0);
            // Both list modes report that they run in the walk, while the distance mode reports
            // that it does not.
            EXPECT_EQ(exe.RunsInWalk(0), mode != 2);
            exe.Execute(frame, false);
            const std::vector<int> expected = mode == 0 ? c.index : mode == 1 ? c.id : Range(0, 100);
            EXPECT_EQ(Visible(frame), expected);
            EXPECT_EQ(log.Contains("beyond the limit"), mode == 1 && c.refusedById);
        }
    }
}

// Particle 1 lies both in the list and within the distance, so it tells the types apart. Showing
// by list leaves its earlier zero weight alone and gives 0 and 2; force showing brings it back, so
// all six are visible. Showing by distance sets the weights anew, so there particle 1 returns as
// well.
TEST_F(ParticleModifierTest, FilteringTypesActOnEarlierWeights) {
    struct Case {
        const char* name;
        int filteringType;
        int indexType;
        std::vector<int> visible;
    };
    // Particle 1 is hidden beforehand; the list is 0-2, the distance crit 2.
    const Case cases[] = {
        {"show keeps listed weights", 0, 0, {0, 2}},          {"hide", 1, 0, {3, 4, 5}},
        {"force showing", 2, 0, {0, 1, 2, 3, 4, 5}},          {"force hiding", 3, 0, {3, 4, 5}},
        {"distance show replaces weights", 0, 2, {0, 1}},     {"distance hide", 1, 2, {2, 3, 4, 5}},
        {"distance force showing", 2, 2, {0, 1, 2, 3, 4, 5}}, {"distance force hiding", 3, 2, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleFiltering_cls entry("ParticleFiltering", "P");
        entry.mFilteringString.SetValue("0-2");
        entry.mFilteringType.SetInt(c.filteringType);
        entry.mIndexType.SetInt(c.indexType);
        entry.FindParamGroup("Distance")->SetInitialValues(2, 0, 0, 0); // d = 2 is not below 2
        auto snap = Snap(entry);
        ParticleForRender_cls frame;
        MakeFrame(frame, 6, [](int i) { return i; });
        frame.mpWeight[1] = 0.0f;
        ParticleFilteringExe_cls(*snap, 0.0).Execute(frame, false);
        EXPECT_EQ(Visible(frame), c.visible);
    }
    // Off, or by ID on a frame whose data has no IDs: nothing changes.
    for (int off = 0; off < 2; ++off) {
        // The first round keeps the entry valid and selects by ID, and the second switches the
        // entry off and selects by index. Either way all six particles must stay visible.
        ParticleFiltering_cls entry("ParticleFiltering", "P");
        entry.mValidity.SetValue(off ? "0" : "1");
        entry.mIndexType.SetInt(off ? 0 : 1);
        auto snap = Snap(entry);
        ParticleForRender_cls frame;
        MakeFrame(frame, 6, [](int i) { return i; });
        // mpID still holds 0 to 5 here; the flag alone has to keep the ID mode from using them.
        frame.mHasIds = false;
        ParticleFilteringExe_cls(*snap, 0.0).Execute(frame, false);
        EXPECT_EQ(Visible(frame), Range(0, 6));
    }
}

TEST_F(ParticleModifierTest, ARefusedListIsLoggedOncePerEntryAndFrame) {
    testutil::LogCapture log;
    ParticleFiltering_cls entry("Big", "P");
    // The frame has only ten particles and the list is refused all the same, so the limit is
    // judged from the text and not from the particles it would hit.
    entry.mFilteringString.SetValue("0-50000000");
    entry.mIndexType.SetInt(1);
    auto snap = Snap(entry);
    // One object's frame, prepared again and again.
    ParticleForRender_cls frame;
    // The executor is a new temporary in each round, so whatever remembers that the message was
    // given has to outlast it. Three rounds must still leave one message. The refused list also
    // changes nothing, so all ten particles stay visible.
    for (int round = 0; round < 3; ++round) {
        MakeFrame(frame, 10, [](int i) { return i; });
        ParticleFilteringExe_cls(*snap, 0.0).Execute(frame, false);
        EXPECT_EQ(Visible(frame), Range(0, 10));
    }
    EXPECT_EQ(log.Count("beyond the limit"), 1);
}

// ---------------------------------------------------------------- data processors

TEST_F(ParticleModifierTest, DownsizingKeepsEveryJthParticle) {
    std::vector<int32_t> ids(10);
    std::iota(ids.begin(), ids.end(), 0);
    // Each particle sits at x = its ID, so the positions left in the frame tell which source
    // particles were kept, even after they have moved to other slots.
    const auto at = [](int32_t id, float* p) { p[0] = float(id), p[1] = p[2] = 0; };
    auto now = MakeSnap(ids, 0.0, at);
    auto withoutIds = MakeSnap(ids, 0.0, at, false);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> entries; // factor, type
        std::vector<float> xs;
        int64_t frameHolds; // by index only the kept ones, by ID room for all
        bool ids = true;
    };
    // In the case with two entries a particle has to pass both: of 0 to 9, only 0 and 6 are
    // multiples of 2 and of 3. mNum stays 10 there because the last entry goes by ID, whereas
    // thinning by index alone shrinks the frame, for example to 4 particles at factor 3.
    const Case cases[] = {
        {"every third by index", {{3, 0}}, {0, 3, 6, 9}, 4},
        {"factor 4", {{4, 0}}, {0, 4, 8}, 3},
        {"two entries, the last by ID", {{2, 0}, {3, 1}}, {0, 6}, 10},
        {"by ID on data without IDs goes by index", {{3, 1}}, {0, 3, 6, 9}, 4, false},
        {"by ID with factor 1 on data without IDs", {{1, 1}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        ParticleForRender_cls frame;
        // Each preparation takes its state copy over.
        const auto prepare = [&](int32_t step) {
            // The state is built from scratch on every call, as the frame has taken over the one
            // before and it cannot be handed in again.
            StateSpec spec;
            for (auto [factor, type] : c.entries) {
                ParticleDownsizing_cls d("ParticleDownsizing", "P");
                d.mDownsize.SetInt(factor);
                d.mDownsizeType.SetInt(type);
                spec.processors.push_back(Snap(d));
            }
            ObjectStateCopy_cls* s = MakeState(spec);
            frame.PrepareData(PrepareArgs(c.ids ? now.get() : withoutIds.get(), s, s).Step(step));
        };
        prepare(0);
        // Slots of zero weight are skipped, because thinning by ID leaves them in the frame. By
        // index every slot left is a kept one.
        std::vector<float> xs;
        for (int i = 0; i < frame.mNum; ++i)
            if (frame.mpWeight[i] != 0.0f) xs.push_back(frame.mpXYZ[3 * i]);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(frame.mNum, c.frameHolds);
        // The fall-back to the index is told, once for the object.
        const bool fallsBack = !c.ids && c.entries.back().first > 1;
        // The second preparation, at another step, is there for the log: the message must still
        // stand at one after both. A factor of 1 drops nothing, so that case has no fall-back to
        // tell of and expects no message.
        prepare(1);
        EXPECT_EQ(log.Count("has no IDs"), fallsBack ? 1 : 0);
    }
}

// Downsizing by ID keeps every worker's share at its length, the kept
// particles at its front. A frame prepared before without downsizing leaves
// its IDs in the hidden slots unless they are overwritten; the look-up by ID
// must still find exactly the kept particles, also when a whole share keeps
// none (four workers of three particles, every sixth ID kept).
TEST_F(ParticleModifierTest, DownsizingByIdLeavesTheFramesIdsSearchable) {
    // The worker settings are global, so they are put back in a destructor, which also runs when
    // an ASSERT leaves the test early. One unit of work per worker makes even twelve particles
    // split into four shares.
    struct Workers {
        Workers() {
            SetParticleWorkerOverride(4);
            SetParticleWorkPerWorker(1);
        }
        ~Workers() {
            SetParticleWorkerOverride(0);
            SetParticleWorkPerWorker(0);
        }
    } workers;
    // The IDs are 100 to 111, so the shares hold 100-102, 103-105, 106-108 and 109-111. Of these
    // only 102 and 108 are divisible by 6, which leaves the second and the fourth share without a
    // kept particle.
    std::vector<int32_t> ids(12);
    std::iota(ids.begin(), ids.end(), 100);
    auto now = MakeSnap(ids, 0.0, [](int32_t id, float* p) { p[0] = float(id), p[1] = p[2] = 0; });
    ParticleForRender_cls frame;
    // The order matters: factor 1 first fills all twelve slots of the same frame with IDs, and
    // factor 6 then has to deal with those leftovers. The factor also serves as the step, so the
    // two preparations differ in it.
    for (int factor : {1, 6}) {
        StateSpec spec;
        ParticleDownsizing_cls d("ParticleDownsizing", "P");
        d.mDownsize.SetInt(factor);
        d.mDownsizeType.SetInt(1);
        spec.processors.push_back(Snap(d));
        ObjectStateCopy_cls* s = MakeState(spec);
        frame.PrepareData(PrepareArgs(now.get(), s, s).Step(factor));
    }
    // Thinning by ID keeps the slot count at twelve, however few particles remain visible.
    ASSERT_EQ(frame.mNum, 12);
    // The search also covers two IDs on either side of the data, 98, 99, 112 and 113. These must
    // give -1, just as the IDs that were thinned away.
    for (int32_t id = 98; id < 114; ++id) {
        SCOPED_TRACE(id);
        const int64_t at = frame.FindIndexByID(id);
        if (id >= 100 && id < 112 && id % 6 == 0) {
            ASSERT_GE(at, 0);
            EXPECT_NE(frame.mpWeight[at], 0.0f);
            EXPECT_EQ(frame.mpXYZ[3 * at], float(id));
        } else {
            EXPECT_EQ(at, -1);
        }
    }
}

// The hidden slots of a frame thinned by ID are not written by the
// interpolation; arrays taken from the pool hold whatever their last user
// left there. Stale NaN in a hidden slot must neither make it drawn (a zero
// weight times a NaN size alpha) nor reach the sort keys, and a stale type
// must not index past the material tables.
TEST_F(ParticleModifierTest, TheHiddenSlotsOfAFrameThinnedByIdHoldNoStaleContent) {
    // One worker and four are both tried, as the hidden slots lie elsewhere when every share keeps
    // its own: at the end of the frame with one worker, at the end of each share with four.
    std::vector<int32_t> ids(12);
    std::iota(ids.begin(), ids.end(), 0);
    auto now = MakeSnap(ids, 0.0, [](int32_t id, float* p) { p[0] = float(id), p[1] = p[2] = 0; });
    for (int workers : {1, 4})
        for (int sortType : {0, 1}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, sort type " << sortType);
            SetParticleWorkerOverride(workers);
            SetParticleWorkPerWorker(1);
            ParticleForRender_cls frame;
            const bool withValue[3] = {false, false, false};
            // The arrays are allocated at the final size before the preparation, so that there is
            // something to fill with stale bytes. The same frame is then prepared.
            frame.AllocFrameArrays(12, false, false, withValue);
            // All bytes at 0xFF make every float a NaN and every 8-bit type 255. The count is in
            // elements, not bytes, which is why the positions take 36 for twelve particles.
            auto poison = [](auto* array, int64_t count) {
                std::memset(array, 0xFF, sizeof(*array) * count);
            };
            poison(frame.mpXYZ.get(), 36);
            poison(frame.mpType.get(), 12);
            poison(frame.mpSize.get(), 12);
            poison(frame.mpSizeAlpha.get(), 12);
            poison(frame.mpCurveU.get(), 12);
            poison(frame.mpCurveV.get(), 12);
            poison(frame.mpMatFlag.get(), 12);
            StateSpec spec;
            spec.sortType = sortType;
            ParticleDownsizing_cls d("ParticleDownsizing", "P");
            d.mDownsize.SetInt(5);
            d.mDownsizeType.SetInt(1);
            spec.processors.push_back(Snap(d));
            ObjectStateCopy_cls* s = MakeState(spec);
            frame.PrepareData(PrepareArgs(now.get(), s, s));
            // The settings go back before the first ASSERT, because a failing one leaves the test
            // at once and would otherwise hand four workers on to later tests.
            SetParticleWorkerOverride(0);
            SetParticleWorkPerWorker(0);
            ASSERT_EQ(frame.mNum, 12);
            std::vector<float> xs;
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE(i);
                if (frame.mpWeight[i] != 0.0f) xs.push_back(frame.mpXYZ[3 * i]);
                // Every slot is checked here, hidden ones included; only the collection into xs
                // looks at the weight.
                EXPECT_TRUE(std::isfinite(frame.mpXYZ[3 * i]));
                EXPECT_TRUE(std::isfinite(frame.mpSortPair[i].key));
                // Type 0 is the only one accepted, so a leftover 255 fails in a hidden slot too.
                EXPECT_LT(frame.mpType[i], 1);
            }
            // Factor 5 on the IDs 0 to 11 keeps 0, 5 and 10. They come out in ascending order for
            // one worker and for four, as the shares follow the order of the data.
            EXPECT_EQ(xs, (std::vector<float>{0, 5, 10}));
        }
}

TEST_F(ParticleModifierTest, ADownsizeBelowOneFromAProjectReadsAsOne) {
    testutil::LogCapture log;
    ParticleDownsizing_cls d("ParticleDownsizing", "P");
    wxString text;
    d.WriteBlock(text);
    // Replace returns the number of replacements, so this also checks that a new entry writes
    // Downsize=1. Without a match the text would stay valid and the rest would test nothing.
    ASSERT_TRUE(text.Replace("Downsize=1", "Downsize=0"));
    ParticleDownsizing_cls read("ParticleDownsizing", "P");
    LineSource lines(text);
    wxString line;
    // ReadBlock expects its first line to be read already, so the line is taken from the source
    // and its first token split off at "::" before the call.
    ASSERT_TRUE(lines.ReadLine(line));
    const wxString first = TakeFirstToken(line, "::");
    ASSERT_TRUE(read.ReadBlock(lines, first, line));
    d.mDownsize.SetValue(read.mDownsize.GetValue());
    EXPECT_EQ(d.mDownsize.GetInt(), 1);
    EXPECT_TRUE(log.Contains("Downsize=0"));
}

// The growing frame always has 64-bit IDs and values, while the target has both or neither. Slot
// 1499 is the target's last particle, 499, so a wrong offset or an array left at its old length
// shows up there.
TEST_F(ParticleModifierTest, MergeGrowsEveryArrayToTheSum) {
    struct Case {
        const char* name;
        bool targetIds;
        bool targetValues;
    };
    const Case cases[] = {{"target with IDs and values", true, true},
                          {"target without either", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleForRender_cls f, t;
        MakeFrame(
            f, 1000, [](int i) { return i; }, true, true);
        MakeFrame(
            t, 500, [](int i) { return 5000 + i; }, c.targetIds, c.targetValues);
        // MakeFrame has just set the flag, so it has to be changed after that call.
        t.mHasIds = c.targetIds;
        for (int i = 0; i < 500; ++i)
            t.mpApparentSize[i] = 2.0f;
        // The first frame grows and the second is the one appended to it.
        ParticleMergeExe_cls(f, t).Execute();
        ASSERT_EQ(f.mNum, 1500);
        // The last entry of every array is the target's (or its stand-in).
        EXPECT_EQ(f.mpXYZ[3 * 1499], 499.0f);
        EXPECT_EQ(f.mpType[1499], 499 % 4);
        EXPECT_EQ(f.mpApparentSize[1499], 2.0f);
        EXPECT_EQ(f.mpWeight[1499], 1.0f);
        // A target without IDs gets the slot number in the merged frame instead: 1499, not its own
        // index 499. With IDs the target's 5000 + 499 is kept.
        EXPECT_EQ(f.mpID[1499], c.targetIds ? 5499 : 1499);
        EXPECT_EQ(f.mpIDLongLong[1499], c.targetIds ? 5499 : 1499);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.mpValue[k][1499], c.targetValues ? float(100 * k + 499) : 0.0f);
        // The target's own pair index was 499; it is moved up by the 1000 particles before it, so
        // that it still points at the same particle.
        EXPECT_EQ(f.mpSortPair[1499].index, 1499);
        // The last particle from before the merge keeps its place and its value.
        EXPECT_EQ(f.mpValue[0][999], 999.0f);
    }
    // An empty target changes nothing.
    ParticleForRender_cls f, empty;
    // Merging a frame of zero particles must leave the count at 10.
    MakeFrame(f, 10, [](int i) { return i; });
    MakeFrame(empty, 0, [](int i) { return i; });
    ParticleMergeExe_cls(f, empty).Execute();
    EXPECT_EQ(f.mNum, 10);
}

// Repeated IDs are all hidden: with 1, 2, 2, 5 against 2, 3, 5 only particle 0 remains. A target
// particle of size exactly 0 excludes nothing, so in the third case ID 2 stays visible, while the
// NaN size of ID 5 still hides its counterpart.
TEST_F(ParticleModifierTest, ExclusionHidesExactlyTheSharedIds) {
    struct Case {
        const char* name;
        std::vector<int64_t> from;
        std::vector<int64_t> target;
        std::vector<float> targetSize;
        bool wide;
        std::vector<int> visible;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"shared IDs", {1, 2, 2, 5}, {2, 3, 5}, {1, 1, 1}, false, {0}},
        {"64-bit IDs", {1, 2, 2, 5}, {2, 3, 5}, {1, 1, 1}, true, {0}},
        {"target of size 0 hides nothing, NaN does", {1, 2, 5}, {2, 5}, {0, nan}, false, {0, 1}},
        {"nothing shared", {1, 3, 5}, {0, 2, 4, 6}, {1, 1, 1, 1}, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleForRender_cls f, t;
        MakeFrame(
            f, int(c.from.size()), [&](int i) { return c.from[size_t(i)]; }, c.wide);
        MakeFrame(
            t, int(c.target.size()), [&](int i) { return c.target[size_t(i)]; }, c.wide);
        for (size_t i = 0; i < c.targetSize.size(); ++i)
            t.mpSize[i] = c.targetSize[i];
        ParticleExcludeExe_cls(f, t).Execute();
        EXPECT_EQ(Visible(f), c.visible);
    }
}

// Filtering by index and ID, exclusion and merging split their work over the
// particle workers; every split gives what one worker gives, for IDs in order
// (the split walk) and out of order (the one walk).
TEST_F(ParticleModifierTest, SplitPassesGiveWhatOneWorkerGives) {
    // The share of one unit lets every pass split as far as the worker count allows. The
    // destructor restores both settings at the end of each run, before the next one sets its own.
    struct Override {
        explicit Override(int n) {
            SetParticleWorkerOverride(n);
            SetParticleWorkPerWorker(1);
        }
        ~Override() {
            SetParticleWorkerOverride(0);
            SetParticleWorkPerWorker(0);
        }
    };
    // Neither 3 nor 4 divides 10007, so the shares are uneven. In the ascending IDs, which come in
    // runs of three equal ones, a border between shares can also fall inside a run.
    const int n = 10007;
    // Ascending with repeats; then the same IDs out of order.
    const auto ascending = [](int i) { return int64_t(i / 3) * 2; };
    // 10007 is prime, so the multiplication mixes the numbers 0 to 10006 without repeating one.
    // The largest product is about 79 million and fits an int.
    const auto shuffled = [](int i) { return int64_t((i * 7919) % 10007); };
    struct Result {
        std::vector<std::vector<int>> visible;
        std::vector<float> xyz;
        std::vector<int32_t> ids;
        std::vector<int32_t> pairs;
    };
    const auto run = [&](int workers) {
        Override o(workers);
        Result r;
        // These loops fill visible[0] to visible[7], four types in two modes. The two exclusion
        // runs after them become visible[8] and visible[9], and the checks at the end rely on that
        // order.
        for (int type = 0; type < 4; ++type)
            for (int mode = 0; mode < 2; ++mode) {
                ParticleForRender_cls f;
                MakeFrame(f, n, shuffled);
                // Every fifth particle is hidden beforehand, so types that keep earlier weights
                // and types that force them give different results.
                for (int i = 0; i < n; i += 5)
                    f.mpWeight[i] = 0.0f;
                // 31 shares no factor with n, so every slot still occurs exactly once among the
                // pairs, only in an order that differs from the particles'.
                for (int i = 0; i < n; ++i)
                    f.mpSortPair[i].index = (i * 31) % n;
                ParticleFiltering_cls entry("F", "P");
                entry.mIndexType.SetInt(mode);
                // The middle number of a three-part field is the step, so the first field lists 0
                // alone. The field 100-200 adds 101 entries and 5000 one more, 103 in all.
                entry.mFilteringString.SetValue("0-9000-3,100-200,5000");
                entry.mFilteringType.SetInt(type);
                auto snap = Snap(entry);
                ParticleFilteringExe_cls(*snap, 0.0).Execute(f, false);
                r.visible.push_back(Visible(f));
            }
        for (const auto& order :
             {std::function<int64_t(int)>(ascending), std::function<int64_t(int)>(shuffled)}) {
            ParticleForRender_cls f, t;
            MakeFrame(f, n, order);
            // The target's IDs are 0, 3, 6 and so on. Against the even IDs of the ascending frame,
            // the shared ones are multiples of 6.
            MakeFrame(t, n / 2, [](int i) { return int64_t(i) * 3; });
            // Target particles 0, 7, 14 and so on, with the IDs 0, 21 and 42, get size 0 and
            // therefore exclude nothing, in whichever share they fall.
            for (int i = 0; i < n / 2; i += 7)
                t.mpSize[i] = 0.0f;
            ParticleExcludeExe_cls(f, t).Execute();
            r.visible.push_back(Visible(f));
        }
        ParticleForRender_cls f, t;
        MakeFrame(f, n, ascending, true, true);
        MakeFrame(t, 777, [](int i) { return 90000 + i; });
        ParticleMergeExe_cls(f, t).Execute();
        // The contents are copied because both frames end with this call, while the results are
        // compared later.
        r.xyz.assign(f.mpXYZ.get(), f.mpXYZ.get() + 3 * f.mNum);
        r.ids.assign(f.mpID.get(), f.mpID.get() + f.mNum);
        for (int64_t i = 0; i < f.mNum; ++i)
            r.pairs.push_back(f.mpSortPair[i].index);
        return r;
    };
    // The run with one worker is the reference for all the others.
    const Result one = run(1);
    for (int workers : {3, 4}) {
        SCOPED_TRACE(workers);
        const Result split = run(workers);
        EXPECT_EQ(split.visible, one.visible);
        EXPECT_EQ(split.xyz, one.xyz);
        EXPECT_EQ(split.ids, one.ids);
        EXPECT_EQ(split.pairs, one.pairs);
    }
    // The exclusion walks hid something in both orders, and the merge kept
    // both frames.
    EXPECT_LT(one.visible[8].size(), size_t(n));
    // Without these checks the comparisons above would also hold if the passes did nothing at all.
    EXPECT_LT(one.visible[9].size(), size_t(n));
    EXPECT_EQ(one.ids.size(), size_t(n + 777));
}

// Frames of other objects for merge and exclusion targets.
ParticleForRender_cls* gTargetFrame = nullptr;
// A plain function cannot capture a frame, so it reads the global set by the test. It answers only
// to the name "T" and only while a frame is set; in any other case it returns false and leaves out
// untouched.
bool FindModifierTarget(const wxString& name, ParticleFrameTargets::Target& out) {
    if (name != "T" || !gTargetFrame) return false;
    out.frame = gTargetFrame;
    return true;
}

// A pass that states its work runs on no more threads than that work pays
// for: one per full share, within the count it may have, in slices that
// cover the frame once; a small pass runs on the calling thread alone. A pass
// of unknown cost keeps that count, one range a worker.
TEST_F(ParticleModifierTest, PassesTakeOneWorkerPerShareOfTheirWork) {
    struct Case {
        int64_t worth, perWorker;
        size_t threads; // at most
        size_t ranges;  // 0: any number
        bool callerAlone;
    };
    // There are 1000 particles. At a share of 300 a plain pass fills three shares, so it may use
    // three threads; at 1000 it fills one and stays with the caller. Four times the worth fills
    // four shares of 1000. A share of 1 would pay for far more threads, but the count stops at the
    // override of 4.
    const Case cases[] = {
        {kParticlePlainPass, 1, 4, 0, false},
        {kParticlePlainPass, 300, 3, 0, false},
        {kParticlePlainPass, 0, 1, 1, true},
        {kParticlePlainPass, 1000, 1, 1, true},
        {4 * kParticlePlainPass, 1000, 4, 0, false},
        {0, 0, 4, 4, false},
        {0, 1, 4, 4, false},
    };
    const int32_t n = 1000;
    SetParticleWorkerOverride(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "worth " << c.worth << ", " << c.perWorker << " a worker");
        SetParticleWorkPerWorker(c.perWorker);
        // The callback can run on several threads at once, and neither the vector nor the set may
        // be changed without a lock.
        std::mutex mutex;
        std::vector<std::pair<int32_t, int32_t>> ranges;
        std::set<std::thread::id> threads;
        ForParticleRanges(
            n, false,
            [&](int32_t s, int32_t e) {
                std::lock_guard<std::mutex> lock(mutex);
                ranges.emplace_back(s, e);
                threads.insert(std::this_thread::get_id());
            },
            c.worth);
        // Ranges arrive in whatever order the workers finish, so they are sorted before they are
        // checked for gaps.
        std::sort(ranges.begin(), ranges.end());
        if (c.ranges) {
            EXPECT_EQ(ranges.size(), c.ranges);
        }
        // This is an upper bound only, since one thread may take several ranges.
        EXPECT_LE(threads.size(), c.threads);
        if (c.callerAlone) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
        // Every range must begin where the one before ended, and the last must end at n. That
        // rules out gaps and overlaps, whatever the number of ranges.
        int32_t next = 0;
        for (const auto& r : ranges) {
            EXPECT_EQ(r.first, next);
            next = r.second;
        }
        EXPECT_EQ(next, n);
    }
    SetParticleWorkPerWorker(0);
    SetParticleWorkerOverride(0);
}

// However many workers a pass may have and however little work starts one
// more, the modifiers compute what one worker computes, on a small and on a
// larger frame.
TEST_F(ParticleModifierTest, ModifiersGiveTheSameResultWhateverTheWorkersAndTheirShare) {
    // Only the maximum limit is switched on, so the second parameter, 0.05, is the one that acts.
    ModifyApparentSize_cls apparent("ModifyApparentSize", "P");
    apparent.mLimitApparentMin.SetInt(0);
    apparent.mLimitApparentMax.SetInt(1);
    apparent.FindParamGroup("Parameters")->SetInitialValues(0.01, 0.05, 0, 0);
    auto apparentSnap = Snap(apparent);
    ParticleFiltering_cls distance("ParticleFiltering", "P");
    distance.mIndexType.SetInt(2);
    distance.mFilteringType.SetInt(0);
    distance.FindParamGroup("Distance")->SetInitialValues(3000, 0, 0, 0);
    auto distanceSnap = Snap(distance);
    ParticleFiltering_cls index("ParticleFiltering", "P");
    // This hides every third particle from 0 up to 99999, the last multiple of 3 not above 100000.
    index.mFilteringString.SetValue("0-3-100000"); // start, step, end
    index.mFilteringType.SetInt(1);
    auto indexSnap = Snap(index);
    struct Result {
        std::vector<float> weight, scale;
        // The comparison is exact, with no tolerance: splitting the work must not change a single
        // float.
        bool operator==(const Result& o) const { return weight == o.weight && scale == o.scale; }
    };
    const auto run = [&](int32_t n) {
        ParticleForRender_cls f;
        MakeFrame(f, n, [](int i) { return i; });
        // The sizes run from 1 to 121 in seven steps, so that some particles exceed the maximum
        // and others do not.
        for (int32_t i = 0; i < n; ++i)
            f.mpSize[i] = 1.0f + float(i % 7) * 20.0f;
        // The three passes run in a fixed order. Showing by distance sets the weights anew, so the
        // list that hides particles has to come after it; the other way round the hidden ones
        // within the distance would come back.
        ModifyApparentSizeExe_cls(*apparentSnap, 0.0)
            .Execute(f.mpWeight.get(), f.mpSize.get(), f.mpApparentSize.get(), f.mpType.get(),
                     f.mpSortPair.get(), 1, n, false);
        ParticleFilteringExe_cls(*distanceSnap, 0.0).Execute(f, false);
        ParticleFilteringExe_cls(*indexSnap, 0.0).Execute(f, false);
        return Result{std::vector<float>(f.mpWeight.get(), f.mpWeight.get() + n),
                      std::vector<float>(f.mpApparentSize.get(), f.mpApparentSize.get() + n)};
    };
    for (int32_t n : {1001, 100003}) {
        SetParticleWorkerOverride(1);
        // Particle 21 has size 1 at distance 21, about 0.048, and stays as it is. Particle 6 has
        // size 121 at distance 6 and is scaled to 0.05 x 6 / 121, about 0.0025. Particle 3001 is
        // no multiple of 3, so only the distance can hide it, and the frame of 1001 does not reach
        // that far.
        const Result one = run(n);
        // The passes did something: particles drawn larger than 0.05 of
        // their distance shrunk to it, the others kept; those from distance
        // 3000 on hidden, and every third of the first 100001.
        EXPECT_EQ(one.scale[21], 1.0f);
        EXPECT_FLOAT_EQ(one.scale[6], 0.05f * 6 / 121.0f);
        EXPECT_EQ(one.weight[1], 1.0f);
        EXPECT_EQ(one.weight[3], 0.0f);
        if (n > 3001) {
            EXPECT_EQ(one.weight[3001], 0.0f);
        }
        for (int workers : {4, 6})
            for (int64_t perWorker : {int64_t(1), int64_t(1000), int64_t(0)}) {
                SCOPED_TRACE(testing::Message() << n << " particles, " << workers << " workers at most, "
                                                << perWorker << " a worker");
                SetParticleWorkerOverride(workers);
                SetParticleWorkPerWorker(perWorker);
                EXPECT_TRUE(run(n) == one);
            }
        // The share goes back to 0 inside the loop, so that the next frame size starts its
        // reference run with the usual setting again.
        SetParticleWorkPerWorker(0);
    }
    SetParticleWorkerOverride(0);
}

// The data and the step stay the same between the preparations; only the exclusion's snapshot
// differs. The frame must therefore notice that change by itself. Target "T" holds the IDs 0, 2,
// 4, 6 and 8, which takes the 20 visible particles down to 15.
TEST_F(ParticleModifierTest, EditingAnExclusionAloneChangesTheNextFrame) {
    std::vector<int32_t> ids(20);
    std::iota(ids.begin(), ids.end(), 0);
    auto now = MakeSnap(ids, 0.0, [](int32_t id, float* p) { p[0] = float(id), p[1] = p[2] = 0; });
    ParticleForRender_cls target;
    MakeFrame(target, 5, [](int i) { return 2 * i; }); // IDs 0, 2, 4, 6, 8
    gTargetFrame = &target;
    // The look-up is global and other tests use it too, so the previous one is kept here and put
    // back at the end.
    const ParticleFrameTargets saved = GetParticleFrameTargets();
    ParticleFrameTargets targets;
    targets.find = FindModifierTarget;
    SetParticleFrameTargets(targets);
    ParticleExclude_cls exclude("ParticleExclude", "P");
    ParticleForRender_cls frame;
    frame.mOwnerName = "P";
    auto prepare = [&] {
        StateSpec spec;
        spec.processors.push_back(Snap(exclude));
        ObjectStateCopy_cls* s = MakeState(spec);
        frame.PrepareData(PrepareArgs(now.get(), s, s));
        return Visible(frame).size();
    };
    EXPECT_EQ(prepare(), 20u); // "None": nothing happens
    exclude.mTarget.SetValue("T");
    EXPECT_EQ(prepare(), 15u);
    exclude.mTarget.SetValue("P"); // its own object: never
    EXPECT_EQ(prepare(), 20u);
    SetParticleFrameTargets(saved);
    // The pointer leads to a local frame and must not outlive it.
    gTargetFrame = nullptr;
}

// ---------------------------------------------------------------- sizes

TEST_F(ParticleModifierTest, ApparentSizePassesOverDistances) {
    // With sort types 1 and 3 the distance is minus the key, with type 2 the key itself. Size
    // 0.001 at distance 10 appears as 0.0001; the minimum of 0.001 calls for scale 10. Alpha
    // changes by the scale to the minus power: 1/10 at power 1, and 100 for scale 0.1 at power 2.
    struct Case {
        const char* name;
        int sortType;
        float key;
        float size;
        bool min, max;
        // This is the number of the choice and not the exponent: 0 stands for 0.5, 1 for 1 and 3
        // for 2.
        int power;
        float scale, alpha; // expected
    };
    // Minimum 0.001, maximum 0.01; scale 1 and alpha 1 before.
    const Case cases[] = {
        {"enlarged to the minimum, power 1", 1, -10, 0.001f, true, false, 1, 10, 0.1f},
        {"power 0.5", 1, -10, 0.001f, true, false, 0, 10, 0.316228f},
        {"inverse key", 2, 10, 0.001f, true, false, 1, 10, 0.1f},
        {"distance key", 3, -10, 0.001f, true, false, 1, 10, 0.1f},
        {"exactly at the minimum", 1, -1, 0.001f, true, false, 1, 1, 1},
        {"above the minimum", 1, -1, 0.002f, true, false, 1, 1, 1},
        {"shrunk to the maximum, power 2", 1, -1, 0.1f, false, true, 3, 0.1f, 100},
        {"below the maximum", 1, -1, 0.005f, false, true, 3, 1, 1},
        {"behind the eye, minimum", 1, 10, 0.001f, true, false, 1, 1, 1},
        {"behind the eye, maximum", 1, 1, 0.1f, false, true, 1, 1, 1},
        {"size 0", 1, -10, 0.0f, true, true, 1, 1, 1},
        {"at the eye", 1, 0, 0.001f, true, true, 1, 1, 1},
        {"no sort", 0, -10, 0.001f, true, false, 1, 1, 1},
        {"sort by type", 5, -10, 0.001f, true, false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyApparentSize_cls entry("ModifyApparentSize", "P");
        entry.mLimitApparentMin.SetInt(c.min);
        entry.mLimitApparentMax.SetInt(c.max);
        entry.mModifyAlphaMin.SetInt(1);
        entry.mModifyAlphaMax.SetInt(1);
        entry.mPowerAlphaMin.SetInt(c.power);
        entry.mPowerAlphaMax.SetInt(c.power);
        auto snap = Snap(entry);
        // The executor works on plain arrays, so single variables serve as a frame of one
        // particle.
        float alpha = 1.0f, size = c.size, scale = 1.0f;
        const uint8_t type = 0;
        const SortPair pair{0, c.key};
        ModifyApparentSizeExe_cls(*snap, 0.0)
            .Execute(&alpha, &size, &scale, &type, &pair, c.sortType, 1, false);
        // The tolerance grows with the expected value, so a scale of 0.1 is checked as strictly as
        // an alpha of 100.
        EXPECT_NEAR(scale, c.scale, 1e-4f * c.scale);
        EXPECT_NEAR(alpha, c.alpha, 1e-4f * c.alpha);
        // Size 0 and distance 0 are the cases where a division could leave an infinite result.
        EXPECT_TRUE(std::isfinite(scale) && std::isfinite(alpha));
    }
}

TEST_F(ParticleModifierTest, ApparentSizeTypeFilterAndBothPasses) {
    ModifyApparentSize_cls entry("ModifyApparentSize", "P");
    // The choice is one above the particle type, so 2 picks type 1.
    entry.mTargetType.SetInt(2); // type 1 only
    entry.mModifyAlphaMin.SetInt(0);
    entry.mLimitApparentMax.SetInt(1);
    // At distance 10 a size of 1 appears as 0.1, above both limits. The maximum brings it to
    // 0.001, which lies below the minimum of 0.01. If the minimum acted after that, the scale
    // would end at 0.1 and not at the expected 0.01, so the maximum must have the last word.
    entry.FindParamGroup("Parameters")->SetInitialValues(0.01, 0.001, 0, 0); // minimum above maximum
    auto snap = Snap(entry);
    ParticleForRender_cls f;
    MakeFrame(f, 20000, [](int i) { return i; });
    for (int i = 0; i < 20000; ++i)
        f.mpSortPair[i].key = -10.0f;
    ModifyApparentSizeExe_cls(*snap, 0.0)
        .Execute(f.mpWeight.get(), f.mpSize.get(), f.mpApparentSize.get(), f.mpType.get(), f.mpSortPair.get(),
                 1, 20000, false);
    // Particle 19997 is of type 1 as well, so the end of the frame is checked along with its
    // beginning.
    for (int i : {0, 1, 2, 3, 19997}) {
        // Type 1 ends at the maximum apparent size: 0.001 x 10 / size 1.
        const float expected = f.mpType[i] == 1 ? 0.01f : 1.0f;
        EXPECT_NEAR(f.mpApparentSize[i], expected, 1e-6f) << i;
    }
}

TEST_F(ParticleModifierTest, ParticleSizeLooksTheCurveUp) {
    // Table positions at the range ends, the midpoint, outside it and NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The table has 1024 entries and the position is cut off, not rounded: 5 of 10 gives 511.5 and
    // so 511. Values outside the range go to the first or last entry, and NaN goes to the first.
    struct Lookup {
        float value;
        int index;
    };
    const Lookup lookups[] = {{0, 0}, {-3, 0}, {5, 511}, {10, 1023}, {11, 1023}, {nan, 0}};
    for (const Lookup& l : lookups)
        EXPECT_EQ(ModifyParticleSizeExe_cls::TableIndex(l.value, 0, 10), l.index) << l.value;
    EXPECT_EQ(ModifyParticleSizeExe_cls::TableIndex(3, 3, 3), 0); // zero width counts as 1
    // A NaN range minimum must also end at entry 0 and never become an index outside the table.
    EXPECT_EQ(ModifyParticleSizeExe_cls::TableIndex(nan, nan, 1), 0);

    // A curve of constant colour (0.2, 0.8, 0.4, 0.5) over the range 0 to 10.
    struct Case {
        const char* name;
        int channel;
        float factor;
    };
    const Case cases[] = {
        {"G", 1, 0.8f},
        {"A", 3, 0.5f},
        {"luminance", 4, 0.5f * (0.298912f * 0.2f + 0.586611f * 0.8f + 0.114478f * 0.4f)},
        {"brightness", 5, 0.4f},
        {"outside the choices reads as R", 9, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        ColorCurve_cls curve("Curve", RGBAChannelNames());
        // Each key has five numbers, the position followed by red, green, blue and alpha. Both
        // keys carry the same colour, so the result depends on the channel alone and not on where
        // the curve is read.
        const double rows[10] = {0, 0.2, 0.8, 0.4, 0.5, 1, 0.2, 0.8, 0.4, 0.5};
        curve.LoadKeyTable(2, rows);
        curve.FindParamGroup("Range")->SetInitialValues(0, 10, 0, 0);
        ModifyParticleSize_cls entry("ModifyParticleSize", "P");
        entry.mChannelType.SetInt(c.channel);
        entry.mDependType.SetInt(0); // index
        StateSpec spec;
        spec.materials = 0;
        spec.processors.push_back(Snap(curve));
        // Execute takes the state by reference, so the test owns and frees it. The states given to
        // PrepareData are taken over by the frame instead.
        std::unique_ptr<ObjectStateCopy_cls> state(MakeState(spec));
        auto snap = Snap(entry);
        ParticleForRender_cls f;
        MakeFrame(f, 12, [](int i) { return i; });
        ModifyParticleSizeExe_cls(*snap).Execute(*state, f, 0.0, false);
        // Index 11 lies above the range maximum of 10 and reads the last entry of the table.
        for (int i : {0, 5, 11})
            EXPECT_NEAR(f.mpApparentSize[i], c.factor, 1e-5f) << i;
        EXPECT_EQ(log.Contains("ChannelType=9"), c.channel == 9);
    }
}

TEST_F(ParticleModifierTest, ParticleSizeOfNaNValuesUsesTheRangeMinimum) {
    ColorCurve_cls curve("Curve", RGBAChannelNames());
    // Only red varies here, so a value read at the wrong position shows directly in the size.
    const double rows[10] = {0, 0.1, 0, 0, 1, 1, 0.9, 0, 0, 1}; // red from 0.1 to 0.9
    curve.LoadKeyTable(2, rows);
    curve.FindParamGroup("Range")->SetInitialValues(0, 10, 0, 0);
    ModifyParticleSize_cls entry("ModifyParticleSize", "P");
    entry.mChannelType.SetInt(0);
    entry.mDependType.SetInt(3); // value 0
    StateSpec spec;
    spec.materials = 0;
    spec.processors.push_back(Snap(curve));
    std::unique_ptr<ObjectStateCopy_cls> state(MakeState(spec));
    auto snap = Snap(entry);
    ParticleForRender_cls f;
    MakeFrame(
        f, 3, [](int i) { return i; }, false, true);
    f.mpValue[0][0] = std::numeric_limits<float>::quiet_NaN();
    f.mpValue[0][1] = 0.0f;
    f.mpValue[0][2] = 10.0f;
    ModifyParticleSizeExe_cls(*snap).Execute(*state, f, 0.0, false);
    EXPECT_NEAR(f.mpApparentSize[0], 0.1f, 1e-5f);
    EXPECT_NEAR(f.mpApparentSize[1], 0.1f, 1e-5f);
    // The last entry stands for position 1023/1024 and not for 1, so the value 10 gives about
    // 0.8992. The tolerance is tight enough to tell that from 0.9.
    EXPECT_NEAR(f.mpApparentSize[2], 0.1f + 0.8f * 1023.0f / 1024.0f, 1e-4f);
    // Without the value column the entry changes nothing.
    ParticleForRender_cls bare;
    MakeFrame(bare, 3, [](int i) { return i; });
    ModifyParticleSizeExe_cls(*snap).Execute(*state, bare, 0.0, false);
    // The entry depends on value 0, which this frame does not have, so the size factor must keep
    // its 1.
    EXPECT_EQ(bare.mpApparentSize[0], 1.0f);
}

// ---------------------------------------------------------------- settings

class ParticleModifierObjectTest : public testutil::GlobalsFixture {
protected:
    // The root takes ownership, and the returned pointer is valid only until its children are
    // deleted. The cast is unchecked and relies on the factory having made a Particle_cls.
    Particle_cls* AddParticle(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", name);
        return static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
    }
    // The property text serves as the form in which two objects are compared.
    static wxString Props(SceneObj_cls& o) {
        wxString s;
        o.WriteProperties(s);
        return s;
    }
};

TEST_F(ParticleModifierObjectTest, EveryEntryRoundTripsThroughTheProjectText) {
    Particle_cls* p = AddParticle("P");
    p->AddModifier("ParticleFiltering_cls", "ParticleFiltering");
    p->AddModifier("ModifyApparentSize_cls", "ModifyApparentSize");
    p->AddModifier("ModifyParticleSize_cls", "ModifyParticleSize");
    p->AddDataProc("ParticleDownsizing_cls", "ParticleDownsizing");
    p->AddDataProc("ParticleExclude_cls", "ParticleExclude");
    p->AddDataProc("ParticleMerge_cls", "ParticleMerge");
    ASSERT_EQ(p->GetDataProcCount(), 3);
    // Items are found by their key in the project text, including the equals sign.
    p->FindAttributeByName("ParticleFiltering", 0)->FindItem("FilteringString=")->SetValue("1-9-2,40");
    p->FindAttributeByName("ParticleFiltering", 0)
        ->FindParamGroup("Distance")
        ->SetInitialValues(7.5, 0, 0, 0);
    p->FindAttributeByName("ModifyApparentSize", 0)->FindItem("PowerAlphaMax=")->SetValue("1");
    p->FindAttributeByName("ModifyParticleSize", 0)->FindItem("ChannelType=")->SetValue("5");
    // Data processors are counted in the order they were added: 0 is the downsizing, 1 the
    // exclusion and 2 the merge.
    p->GetDataProcAt(0)->FindItem("Downsize=")->SetValue("4");
    p->GetDataProcAt(1)->FindItem("Target=")->SetValue("Other");
    p->GetDataProcAt(2)->FindItem("Validity=")->SetValue("0");
    wxString text;
    p->WriteProject(text);
    // The text to compare with is taken before the children are deleted, because p is gone after
    // that.
    const wxString props = Props(*p);
    // With the old object removed, the "P" found after parsing can only be the one that was read.
    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    auto* read = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("P"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Props(*read), props);
    EXPECT_EQ(read->GetDataProcCount(), 3);
}

TEST_F(ParticleModifierObjectTest, EveryPageEditIsOneUndoStep) {
    Particle_cls* p = AddParticle("P");
    p->AddModifier("ParticleFiltering_cls", "ParticleFiltering");
    p->AddModifier("ModifyApparentSize_cls", "ModifyApparentSize");
    p->AddModifier("ModifyParticleSize_cls", "ModifyParticleSize");
    p->AddDataProc("ParticleDownsizing_cls", "ParticleDownsizing");
    p->AddDataProc("ParticleExclude_cls", "ParticleExclude");
    p->AddDataProc("ParticleMerge_cls", "ParticleMerge");
    auto* filtering = static_cast<ParticleFiltering_cls*>(p->FindAttributeByName("ParticleFiltering", 0));
    auto* apparent = static_cast<ModifyApparentSize_cls*>(p->FindAttributeByName("ModifyApparentSize", 0));
    auto* size = static_cast<ModifyParticleSize_cls*>(p->FindAttributeByName("ModifyParticleSize", 0));
    auto* downsizing = static_cast<ParticleDownsizing_cls*>(p->GetDataProcAt(0));
    auto* merge = static_cast<ParticleMerge_cls*>(p->GetDataProcAt(2));
    // Each page works on a copy of its entry. What is typed into a page reaches the entry only
    // through ApplyPanelCopy.
    ParticleFilteringPanel_cls filteringPage(*filtering);
    ModifyApparentSizePanel_cls apparentPage(*apparent);
    ModifyParticleSizePanel_cls sizePage(*size);
    ParticleDownsizingPanel_cls downsizingPage(*downsizing);
    ParticleExcludePanel_cls excludePage(*static_cast<ParticleMerge_cls*>(p->GetDataProcAt(1)));
    EXPECT_EQ(filteringPage.mCritDistance.GetDouble(), 10.0);
    EXPECT_EQ(apparentPage.mMaxApparent.GetDouble(), 0.01);
    struct Edit {
        const char* name;
        std::function<void()> edit;
        std::function<wxString()> read;
    };
    // The edit goes to the page, but the reading comes from the entry, so a value that never left
    // the page would be noticed. The merge picker is the exception: it sets the entry directly.
    const Edit edits[] = {
        {"filter list", [&] { filteringPage.mFilteringString.SetValue("3-4"); },
         [&] { return filtering->mFilteringString.GetValue(); }},
        {"filter crit", [&] { filteringPage.mCritDistance.SetValue("12.5"); },
         [&] { return filtering->FindParamGroup("Distance")->EvaluateText(0, true); }},
        {"apparent maximum", [&] { apparentPage.mMaxApparent.SetValue("0.5"); },
         [&] { return apparent->FindParamGroup("Parameters")->EvaluateText(0, true); }},
        {"size channel", [&] { sizePage.mChannelType.SetValue("4"); },
         [&] { return size->mChannelType.GetValue(); }},
        {"downsize", [&] { downsizingPage.mDownsize.SetValue("9"); },
         [&] { return downsizing->mDownsize.GetValue(); }},
        {"exclusion target", [&] { excludePage.mTarget.SetValue("Q"); },
         [&] { return p->GetDataProcAt(1)->FindItem("Target=")->GetValue(); }},
        {"merge picker", [&] { merge->SetTargetName("Q"); }, [&] { return merge->mTarget.GetValue(); }},
    };
    // This list runs parallel to edits and must keep the same order. The null pointer belongs to
    // the merge picker, which has no page to apply.
    ModifierBase_cls* pages[] = {&filteringPage,  &filteringPage, &apparentPage, &sizePage,
                                 &downsizingPage, &excludePage,   nullptr};
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].name);
        const wxString before = edits[i].read();
        // One undo must bring the cursor back to exactly this number. An edit that had recorded
        // two steps would stop one short of it.
        const int count = gUndoHistory->GetCursor();
        edits[i].edit();
        if (pages[i]) pages[i]->ApplyPanelCopy(*p);
        EXPECT_NE(edits[i].read(), before);
        EXPECT_GT(gUndoHistory->GetCursor(), count);
        // One undo takes the whole edit back.
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), count);
        EXPECT_EQ(edits[i].read(), before);
        // The undo changes the entry, not the page's copy. Without a refresh the filtering page,
        // which is used twice, would apply the undone list "3-4" again together with the distance.
        if (pages[i]) pages[i]->RefreshPanelCopy();
    }
    // The merge never takes its own object.
    merge->SetTargetName("P");
    // The merge entry belongs to the object "P", so naming that object leaves the target at
    // "None".
    EXPECT_EQ(merge->mTarget.GetValue(), "None");
}

} // namespace
