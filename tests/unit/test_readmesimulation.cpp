// What the README's section on real simulation output tells a scientist to
// do, done here on small generated frames: the in-between image of an atom
// that crossed a periodic boundary with and without interpolation and with
// the two ways of pairing particles, the type picking the material, and the
// scene length set to the length of a series.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/globalsfixture.h"
#include "common/particleframes.h"
#include "param/clstimectrl.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"
#include "timeline/clssceneconfiguredialog.h"

namespace {

using testutil::MakeSnap;
using testutil::MakeState;
using testutil::PrepareArgs;
using testutil::StateSpec;

class ReadmeSimulation : public testutil::GlobalsFixture {};

// Atom 7 sits near the low face of a box from 0 to 35 in one dump and, having
// crossed the boundary, near the high face in the next; atom 8 stays put. In
// the second dump the atoms are listed the other way round.
TEST_F(ReadmeSimulation, TheInBetweenImageOfAnAtomThatCrossedTheBox) {
    const auto first = MakeSnap({7, 8}, 0.0, [](int32_t id, float* p) {
        p[0] = id == 7 ? 1.0f : 20.0f;
        p[1] = p[2] = 0.0f;
    });
    const auto second = MakeSnap({8, 7}, 1.0, [](int32_t id, float* p) {
        p[0] = id == 7 ? 34.0f : 20.0f;
        p[1] = p[2] = 0.0f;
    });
    struct Case {
        const char* what;
        int interpType;    // "Step" 0, "Linear" 1
        int interpolateBy; // "by index" 0, "by ID" 1
        float atom7x;      // half-way between the dumps
    };
    const Case cases[] = {
        {"Linear by ID: half across the box", 1, 1, 17.5f},
        {"Step: the first dump as it is", 0, 1, 1.0f},
        {"Step by index: the first dump as it is", 0, 0, 1.0f},
        {"Linear by index pairs atom 7 with atom 8's place", 1, 0, 10.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateSpec spec;
        spec.interpType = c.interpType;
        spec.interpolateBy = c.interpolateBy;
        ObjectStateCopy_cls* state = MakeState(spec);
        ParticleForRender_cls frame;
        frame.PrepareData(PrepareArgs(first.get(), state, state).Next(second.get()).Fraction(0.5).Time(0.5));
        ASSERT_EQ(frame.mNum, 2);
        const int64_t at = frame.FindIndexByID(7);
        ASSERT_GE(at, 0);
        EXPECT_FLOAT_EQ(frame.mpXYZ[3 * at], c.atom7x);
    }
}

// "Use Type": type k takes material k, a type beyond the last material the
// last one.
TEST_F(ReadmeSimulation, TheTypePicksTheMaterial) {
    std::vector<int32_t> ids{0, 1, 2, 3, 4, 5};
    auto snap = MakeSnap(ids, 0.0, [](int32_t id, float* p) { p[0] = float(id), p[1] = p[2] = 0.0f; });
    snap->type.reset(new unsigned char[ids.size()]);
    snap->hasType = 1;
    const unsigned char types[6] = {0, 1, 2, 3, 14, 1};
    for (size_t k = 0; k < ids.size(); ++k)
        snap->type[k] = types[k];
    StateSpec spec;
    spec.materials = 3;
    ObjectStateCopy_cls* state = MakeState(spec);
    ParticleForRender_cls frame;
    frame.PrepareData(PrepareArgs(snap.get(), state, state));
    ASSERT_EQ(frame.mNum, 6);
    const int want[6] = {0, 1, 2, 2, 2, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(frame.mpType[k], want[k]) << "particle " << k << " of type " << int(types[k]);
}

// Scene Configure with the number of files as the scene length: the work
// area, left to follow the length, ends there too.
TEST_F(ReadmeSimulation, TheSceneLengthIsSetToTheSeries) {
    SceneConfigureValues values;
    values.length = 81;
    values.workAreaStart = 0;
    values.workAreaEnd = -1;
    ApplySceneConfigure(values);
    const TimeCtrl& time = *gTimeCtrl;
    EXPECT_EQ(time.GetFrameMax(), 81);
    EXPECT_EQ(time.GetWAMin(), 0);
    EXPECT_EQ(time.GetWAMax(), 81);
}

} // namespace
