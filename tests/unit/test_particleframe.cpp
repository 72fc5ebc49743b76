// Particle frames: interpolation between two snapshots by index and by ID
// (shuffled IDs, particles in one snapshot only), the material colour table,
// sort keys for a given eye, the frame arrays, and hostile inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/globalsfixture.h"
#include "common/particleframes.h"
#include "common/logcapture.h"
#include "common/mappingflags.h"
#include "common/usermessages.h"
#include "core/clsconfitem.h"
#include "core/clsmemoryaccount.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

using testutil::AddSetting;
using testutil::MakeSnap;
using testutil::MakeState;
using testutil::PrepareArgs;
using testutil::SetSetting;
using testutil::StateSpec;

float Lerp(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}

void PosA(int32_t id, float* p) {
    p[0] = float(id);
    p[1] = float(2 * id);
    p[2] = -float(id);
}
void PosB(int32_t id, float* p) {
    p[0] = float(id) + 10.0f;
    p[1] = float(2 * id) - 4.0f;
    p[2] = float(id % 7);
}

class ParticleFrameTest : public testutil::GlobalsFixture {};

// Links Now to Next (IDs as given; types 0 and 1 at random when `typed`)
// through a frame prepared halfway, and checks both link arrays against one
// pass in order: each particle of Now takes the first place of its ID in
// Next, of its own type, not yet taken.
void ExpectLinksOfOnePassInOrder(const std::vector<int32_t>& nowIds, const std::vector<int32_t>& nextIds,
                                 bool typed, std::mt19937& rng) {
    auto now = MakeSnap(nowIds, 0.0, PosA);
    auto next = MakeSnap(nextIds, 1.0, PosB);
    if (typed)
        for (ParticleSnap_cls* snap : {now.get(), next.get()}) {
            snap->type.reset(new unsigned char[size_t(snap->count)]);
            for (int32_t k = 0; k < snap->count; ++k)
                snap->type[k] = static_cast<unsigned char>(rng() % 11 == 0 ? 1 : 0);
        }
    StateSpec spec;
    spec.interpolateBy = 1;
    ParticleForRender_cls frame;
    frame.PrepareData(PrepareArgs(now.get(), MakeState(spec), nullptr).Next(next.get()).Fraction(0.5));
    ASSERT_TRUE(now->next && next->prev);
    // The first place of each ID in Next (the IDs here are small and not negative).
    const int32_t top = std::max(*std::max_element(nowIds.begin(), nowIds.end()),
                                 *std::max_element(nextIds.begin(), nextIds.end()));
    std::vector<int32_t> where(size_t(top) + 1, -1);
    for (int32_t j = next->count - 1; j >= 0; --j)
        where[size_t(nextIds[size_t(j)])] = j;
    std::vector<int32_t> wantNext(size_t(now->count), -1), wantPrev(size_t(next->count), -1);
    for (int32_t i = 0; i < now->count; ++i) {
        const int32_t j = where[size_t(nowIds[size_t(i)])];
        if (j < 0 || (typed && now->type[i] != next->type[j]) || wantPrev[size_t(j)] >= 0) continue;
        wantNext[size_t(i)] = j;
        wantPrev[size_t(j)] = i;
    }
    EXPECT_TRUE(std::equal(wantNext.begin(), wantNext.end(), now->next.get())) << "Now's links";
    EXPECT_TRUE(std::equal(wantPrev.begin(), wantPrev.end(), next->prev.get())) << "Next's links back";
}

// ---------------------------------------------------------------- interpolation

struct InterpCase {
    const char* name;
    int interpType;
    float t;
};

struct IdSpacing {
    const char* name;
    int32_t step;
    int32_t base;
};

TEST_F(ParticleFrameTest, ByIdFollowsEachParticleThroughShuffledIds) {
    // Now holds the particles 0..199 ascending; Next the particles 20..219
    // shuffled: 0..19 vanish, 200..219 appear, and nothing is where it was by
    // index. Particle k has ID base + k * step: close IDs, IDs far apart and
    // negative IDs are found in Next in their own ways.
    const IdSpacing spacings[] = {{"close IDs", 1, 0}, {"IDs far apart", 7919, 3}, {"negative IDs", 1, -100}};
    const InterpCase cases[] = {
        {"linear t=0", 1, 0.0f},  {"linear t=0.5", 1, 0.5f},  {"linear t=1", 1, 1.0f},
        {"hermite t=0", 2, 0.0f}, {"hermite t=0.5", 2, 0.5f}, {"hermite t=1", 2, 1.0f},
    };
    for (const IdSpacing& spacing : spacings) {
        SCOPED_TRACE(spacing.name);
        auto idOf = [&](int32_t k) { return spacing.base + k * spacing.step; };
        std::vector<int32_t> nowIds(200), nextIds(200);
        for (int32_t k = 0; k < 200; ++k) {
            nowIds[size_t(k)] = idOf(k);
            nextIds[size_t(k)] = idOf(k + 20);
        }
        std::shuffle(nextIds.begin(), nextIds.end(), std::mt19937(7));
        for (const InterpCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto now = MakeSnap(nowIds, 1.0, PosA);
            auto next = MakeSnap(nextIds, 3.0, PosB);
            StateSpec spec;
            spec.interpType = c.interpType;
            spec.interpolateBy = 1;
            ObjectStateCopy_cls* state = MakeState(spec);
            ParticleForRender_cls frame;
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(c.t));
            ASSERT_EQ(frame.mNum, 200);
            int wrong = 0;
            for (int32_t k = 0; k < 200; ++k) {
                const int32_t id = frame.mpID[k];
                EXPECT_EQ(id, idOf(k));
                float a[3], b[3], want[3];
                PosA(id, a);
                PosB(id, b);
                for (int q = 0; q < 3; ++q) {
                    if (k < 20) {
                        want[q] = a[q]; // only in Now: stays where it was
                    } else if (c.interpType == 1) {
                        want[q] = Lerp(a[q], b[q], c.t);
                    } else {
                        const float dt = 2.0f, m = 0.5f * float(q + 1) * dt, t = c.t;
                        want[q] = a[q] + m * t + (3 * b[q] - 3 * a[q] - 3 * m) * t * t +
                                  (2 * a[q] - 2 * b[q] + 2 * m) * t * t * t;
                    }
                    wrong +=
                        std::fabs(frame.mpXYZ[3 * k + q] - want[q]) > 1e-4f * (1.0f + std::fabs(want[q]));
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_TRUE(now->linksToNextDone.load());
        }
    }
}

TEST_F(ParticleFrameTest, ByIndexOfSortedDataMatchesById) {
    std::vector<int32_t> ids(5000);
    std::iota(ids.begin(), ids.end(), 100);
    for (float t : {0.0f, 0.25f, 1.0f}) {
        std::vector<float> results[2];
        for (int by = 0; by < 2; ++by) {
            auto now = MakeSnap(ids, 0.0, PosA);
            auto next = MakeSnap(ids, 1.0, PosB);
            StateSpec spec;
            spec.interpolateBy = by;
            ObjectStateCopy_cls* state = MakeState(spec);
            ParticleForRender_cls frame;
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(t));
            results[by].assign(frame.mpXYZ.get(), frame.mpXYZ.get() + 3 * frame.mNum);
            float a[3], b[3];
            PosA(100 + 4321, a);
            PosB(100 + 4321, b);
            EXPECT_NEAR(frame.mpXYZ[3 * 4321], Lerp(a[0], b[0], t), 1e-3f);
        }
        EXPECT_EQ(results[0], results[1]) << "t = " << t;
    }
}

TEST_F(ParticleFrameTest, UnlinkedParticlesFollowTheVanishAndExtrapolateRules) {
    // ID 5 exists in Prev and Now but not in Next.
    const std::vector<int32_t> prevIds = {3, 4, 5}, nowIds = {3, 4, 5}, nextIds = {4, 3};
    auto prev = MakeSnap(prevIds, 0.0, PosB);
    auto now = MakeSnap(nowIds, 1.0, PosA);
    auto next = MakeSnap(nextIds, 2.0, PosB);
    StateSpec spec;
    spec.interpolateBy = 1;
    spec.extrapolate = 1;
    spec.extra = {{"VanishSizeType=", "2"}};
    ObjectStateCopy_cls* state = MakeState(spec);
    ParticleForRender_cls frame;
    frame.PrepareData(
        PrepareArgs(now.get(), state, state).Next(next.get()).Prev(prev.get()).Step(1).Fraction(0.5));
    ASSERT_EQ(frame.mNum, 3);
    float a[3], p[3];
    PosA(5, a);
    PosB(5, p);
    for (int q = 0; q < 3; ++q)
        EXPECT_NEAR(frame.mpXYZ[6 + q], a[q] + (a[q] - p[q]) * 0.5f, 1e-4f) << q;
    EXPECT_EQ(frame.mpSize[2], 0.0f); // "Set to 0"
    EXPECT_GT(frame.mpSize[0], 0.0f);
}

struct LoopCase {
    const char* name;
    int interpType;
    int interpolateBy;
    bool shuffled; // Next's IDs shuffled, some vanish and some appear
    int vanishSizeType;
    int curveDepend; // colour source of the materials' curve coordinate
};

TEST_F(ParticleFrameTest, EveryOutputIsTheSameWhetherOrNotAClassifyScriptRuns) {
    // A classify script that returns the data's own type sends the workers
    // through their general loop; without it they take the common-case loop.
    // Both must write the same bytes into every array of the frame.
    const int32_t n = 30000;
    std::vector<int32_t> nowIds(n), nextIds(n);
    std::iota(nowIds.begin(), nowIds.end(), 0);
    const LoopCase cases[] = {
        {"no interpolation", 0, 0, false, 0, 0},
        {"linear by index, curve on the size", 1, 0, false, 0, 1},
        {"hermite by index, curve on the value", 2, 0, false, 0, 3},
        {"linear by ID, vanishing shrink, curve on the ID", 1, 1, true, 1, 2},
        {"hermite by ID, vanishing set to 0, curve on x", 2, 1, true, 2, 6},
        {"linear by ID, vanishing by digit, curve on the index", 1, 1, true, 3, 0},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::iota(nextIds.begin(), nextIds.end(), c.shuffled ? 500 : 0);
        if (c.shuffled) std::shuffle(nextIds.begin(), nextIds.end(), std::mt19937(11));
        std::vector<std::vector<float>> outputs[2];
        std::vector<std::vector<int64_t>> tags[2];
        for (int scripted = 0; scripted < 2; ++scripted) {
            auto now = MakeSnap(nowIds, 1.0, PosA);
            auto next = MakeSnap(nextIds, 2.0, PosB);
            for (ParticleSnap_cls* s : {now.get(), next.get()}) {
                s->type.reset(new unsigned char[size_t(n)]);
                s->value[0].reset(new float[size_t(n)]);
                s->hasValue[0] = 1;
                for (int32_t k = 0; k < n; ++k) {
                    s->type[k] = static_cast<unsigned char>(s->id[k] % 3);
                    s->value[0][k] = 0.001f * static_cast<float>(s->id[k]) + static_cast<float>(s->time);
                }
            }
            StateSpec spec;
            spec.interpType = c.interpType;
            spec.interpolateBy = c.interpolateBy;
            spec.materials = 3;
            spec.curves = 1;
            spec.extra = {{"VanishSizeType=", wxString::Format("%d", c.vanishSizeType)}};
            if (scripted) {
                spec.extra.push_back({"ClassifyType=", "1"});
                spec.extra.push_back({"Classify=", "return type"});
            }
            spec.material = [&](int i, AttributeSnapshot& m) {
                SetSetting(m, "ColorCurveType=", i == 2 ? "0" : "1");
                SetSetting(m, "ColorCurveDepend=", wxString::Format("%d", c.curveDepend));
                SetSetting(m, "AlphaType=", i == 1 ? "1" : "0");
            };
            ObjectStateCopy_cls* state = MakeState(spec);
            ParticleForRender_cls frame;
            frame.PrepareData(
                PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(0.375).KeepValues());
            ASSERT_EQ(frame.mNum, n);
            ASSERT_TRUE(frame.mpValue[0]);
            const size_t m = static_cast<size_t>(n);
            auto floats = [&](const float* p, size_t count) { return std::vector<float>(p, p + count); };
            outputs[scripted] = {floats(frame.mpXYZ.get(), 3 * m),   floats(frame.mpSize.get(), m),
                                 floats(frame.mpCurveU.get(), m),    floats(frame.mpCurveV.get(), m),
                                 floats(frame.mpSizeAlpha.get(), m), floats(frame.mpWeight.get(), m),
                                 floats(frame.mpValue[0].get(), m)};
            std::vector<int64_t> ids(frame.mpID.get(), frame.mpID.get() + m);
            std::vector<int64_t> types(frame.mpType.get(), frame.mpType.get() + m);
            std::vector<int64_t> flags(frame.mpMatFlag.get(), frame.mpMatFlag.get() + m);
            tags[scripted] = {ids, types, flags};
        }
        const char* floatNames[] = {"xyz", "size", "curve U", "curve V", "size alpha", "weight", "value 0"};
        for (size_t k = 0; k < outputs[0].size(); ++k)
            EXPECT_TRUE(outputs[0][k] == outputs[1][k]) << floatNames[k];
        const char* tagNames[] = {"ID", "type", "material flag"};
        for (size_t k = 0; k < tags[0].size(); ++k)
            EXPECT_TRUE(tags[0][k] == tags[1][k]) << tagNames[k];
        // The case really exercises the material split and the curve.
        EXPECT_EQ(tags[0][1][4], 1);
        EXPECT_NE(outputs[0][2][0], outputs[0][2][3]);
    }
}

// A per-particle script that never ends has one budget for the whole frame,
// not one per particle: the frame ends, the particles keep class 0 (or the
// colour value 0), and the user hears of it once, by the object's name,
// however many frames stop the same way.
TEST_F(ParticleFrameTest, AnEndlessParticleScriptStopsTheFrameOnce) {
    const int32_t n = 2000;
    std::vector<int32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    const struct {
        const char* name;
        const char* classify; // "" for no classify script
        const char* colour;   // "" for no colour script
        const char* told;     // the script the message names (every particle is of type 1)
    } cases[] = {
        {"endless classify", "while true do end return 0", "", "Classify script"},
        {"endless classify inside pcall", "pcall(function() while true do end end) return 1", "",
         "Classify script"},
        {"slow classify: a million steps a particle", "for k = 1, 1e6 do end return 1", "",
         "Classify script"},
        {"endless colour script", "", "while true do end", "CustomDependScript (material 1) script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        testutil::UserMessages messages;
        ParticleForRender_cls frame;
        frame.mOwnerName = "Dust";
        for (double fraction : {0.25, 0.5}) {
            auto now = MakeSnap(ids, 0.0, PosA);
            auto next = MakeSnap(ids, 1.0, PosB);
            for (ParticleSnap_cls* snap : {now.get(), next.get()}) {
                snap->type.reset(new unsigned char[size_t(n)]);
                std::fill(snap->type.get(), snap->type.get() + n, static_cast<unsigned char>(1));
            }
            StateSpec spec;
            spec.materials = 2;
            spec.curves = 1;
            if (*c.classify) {
                spec.extra.push_back({"ClassifyType=", "1"});
                spec.extra.push_back({"Classify=", c.classify});
            }
            spec.material = [&](int, AttributeSnapshot& m) {
                if (!*c.colour) return;
                SetSetting(m, "ColorCurveType=", "1");
                SetSetting(m, "ColorCurveDepend=", "10");
                SetSetting(m, "CustomDependScript=", c.colour);
            };
            ObjectStateCopy_cls* state = MakeState(spec);
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(fraction));
            ASSERT_EQ(frame.mNum, n);
            if (*c.classify) {
                // Most particles were never reached: they keep class 0.
                const int64_t zeros = std::count(frame.mpType.get(), frame.mpType.get() + n, 0);
                EXPECT_GT(zeros, n / 2);
            }
        }
        ASSERT_EQ(messages.told.size(), 1u);
        const std::string text = messages.told[0].text.utf8_string();
        EXPECT_NE(text.find("\"Dust\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_NE(text.find("instructions"), std::string::npos) << text;
        EXPECT_EQ(log.Count("\"Dust\""), 1);
    }
}

// Every array of a frame as bytes, to compare two frames exactly.
std::vector<std::vector<uint8_t>> FrameBytes(const ParticleForRender_cls& f) {
    const size_t n = static_cast<size_t>(f.mNum);
    auto bytes = [](const void* p, size_t count) {
        const auto* b = static_cast<const uint8_t*>(p);
        return p ? std::vector<uint8_t>(b, b + count) : std::vector<uint8_t>();
    };
    return {bytes(f.mpXYZ.get(), 12 * n),      bytes(f.mpSize.get(), 4 * n),
            bytes(f.mpCurveU.get(), 4 * n),    bytes(f.mpCurveV.get(), 4 * n),
            bytes(f.mpSizeAlpha.get(), 4 * n), bytes(f.mpWeight.get(), 4 * n),
            bytes(f.mpMatFlag.get(), n),       bytes(f.mpType.get(), n),
            bytes(f.mpID.get(), 4 * n),        bytes(f.mpIDLongLong.get(), 8 * n),
            bytes(f.mpSortPair.get(), 8 * n),  bytes(f.mpApparentSize.get(), 4 * n),
            bytes(f.mpValue[0].get(), 4 * n)};
}
const char* const kFrameArrayNames[] = {"xyz",  "size", "curve U", "curve V", "size alpha", "weight", "flag",
                                        "type", "ID",   "ID64",    "pairs",   "apparent",   "value 0"};

// A frame object prepared again and again keeps arrays whose contents
// carry over from frame to frame; whatever changes between the frames, each
// must hold exactly what a new object prepares from the same inputs.
TEST_F(ParticleFrameTest, AFrameOfAReusedObjectEqualsTheFrameOfANewOne) {
    const int32_t n = 5000;
    std::vector<int32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    auto now = MakeSnap(ids, 1.0, PosA);
    auto next = MakeSnap(ids, 2.0, PosB);
    auto other = MakeSnap(ids, 3.0, PosB); // another step of the same count
    for (ParticleSnap_cls* s : {now.get(), next.get(), other.get()}) {
        s->type.reset(new unsigned char[size_t(n)]);
        for (int32_t k = 0; k < n; ++k)
            s->type[k] = static_cast<unsigned char>(k % 2);
    }
    ViewFrame view;
    view.eye[2] = 50.0;
    struct Step {
        const char* what;
        float t;
        int interpolateBy;
        int materials;
        int sortType;
        bool alpha;       // square-inverse alpha on material 0
        bool noRendering; // material 0 has the "No Rendering" point shader
        bool curve;       // material 0 colours by the index
        bool otherNow;    // the frame shows the other step
        int shiftIds;     // Now's IDs move up by this much before the frame
        int thinById = 1; // downsizing by ID; its hidden slots are not compared
    };
    const Step steps[] = {
        {"first frame", 0.25f, 0, 1, 0, false, false, false, false, 0},
        {"next fraction", 0.5f, 0, 1, 0, false, false, false, false, 0},
        {"by ID", 0.6f, 1, 1, 0, false, false, false, false, 0},
        {"Now's IDs changed", 0.7f, 1, 1, 0, false, false, false, false, 3},
        {"size alpha on", 0.3f, 1, 1, 0, true, false, false, false, 0},
        {"size alpha off again", 0.35f, 1, 1, 0, false, false, false, false, 0},
        {"sorted by view depth", 0.4f, 0, 1, 1, false, false, false, false, 0},
        {"unsorted again", 0.45f, 0, 1, 0, false, false, false, false, 0},
        {"two materials from the data's types", 0.5f, 0, 2, 0, false, false, false, false, 0},
        {"one material again", 0.55f, 0, 1, 0, false, false, false, false, 0},
        {"not rendered", 0.6f, 0, 1, 0, false, true, false, false, 0},
        {"rendered again, coloured by index", 0.65f, 0, 1, 0, false, false, true, false, 0},
        {"no colour curve", 0.7f, 0, 1, 0, false, false, false, false, 0},
        {"another step", 0.2f, 0, 1, 0, false, false, false, true, 0},
        {"back to the first step, IDs changed", 0.1f, 0, 1, 0, false, false, false, false, 5},
        {"two materials before thinning", 0.15f, 0, 2, 0, false, false, false, false, 0},
        {"thinned by ID", 0.2f, 0, 1, 0, false, false, false, false, 0, 3},
        {"all particles again", 0.25f, 0, 1, 0, false, false, false, false, 0},
    };
    ParticleForRender_cls kept;
    int32_t firstId = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.shiftIds) {
            firstId += st.shiftIds;
            for (int32_t k = 0; k < n; ++k)
                now->id[k] = firstId + k;
            now->MarkIdsChanged();
        }
        auto state = [&] {
            StateSpec spec;
            spec.interpolateBy = st.interpolateBy;
            spec.materials = st.materials;
            spec.sortType = st.sortType;
            spec.curves = 1;
            spec.extra = {{"AlphaCrit=", "0.05"}};
            if (st.thinById > 1) {
                auto thin = std::make_unique<AttributeSnapshot>();
                thin->mClassName.SetValue("ParticleDownsizing_cls");
                thin->mSettings.AddOwnedItem(ConfItemKind_Bool, "Validity=", "1", "");
                thin->mSettings.AddOwnedItem(ConfItemKind_Text,
                                             "Downsize=", wxString::Format("%d", st.thinById), "");
                thin->mSettings.AddOwnedItem(ConfItemKind_Text, "DownsizeType=", "1", "");
                spec.processors.push_back(std::move(thin));
            }
            spec.material = [&](int i, AttributeSnapshot& m) {
                if (i != 0) return;
                if (st.alpha) SetSetting(m, "AlphaType=", "1");
                if (st.noRendering) SetSetting(m, "ShaderTypePoint=", "3");
                SetSetting(m, "ColorCurveType=", st.curve ? "1" : "0");
                SetSetting(m, "ColorCurveDepend=", "0");
            };
            return MakeState(spec);
        };
        ParticleSnap_cls* shown = st.otherNow ? other.get() : now.get();
        auto prepare = [&](ParticleForRender_cls& frame) {
            ObjectStateCopy_cls* s = state();
            frame.PrepareData(PrepareArgs(shown, s, s)
                                  .Next(next.get())
                                  .Step(st.otherNow ? 2 : 1)
                                  .Fraction(st.t)
                                  .View(view));
        };
        prepare(kept);
        ParticleForRender_cls fresh;
        prepare(fresh);
        ASSERT_EQ(kept.mNum, n);
        if (st.thinById > 1) continue;
        const auto a = FrameBytes(kept), b = FrameBytes(fresh);
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_TRUE(a[k] == b[k]) << kFrameArrayNames[k];
    }
}

// Frames of one material without thinning are filled output by output in
// blocks; a classify script sends the workers through the loop that does
// one particle at a time. Both, and a plain computation of the positions,
// sizes, IDs and values, must agree to the bit, on IDs that appear,
// vanish and change places, on one worker and on several.
TEST_F(ParticleFrameTest, BlockFilledFramesMatchAPlainComputation) {
    const int32_t n = 20000;
    std::vector<int32_t> nowIds(n), nextIds;
    std::iota(nowIds.begin(), nowIds.end(), 0);
    for (int32_t k = 0; k < n; ++k)
        if (k % 9 != 4) nextIds.push_back(k % 50 == 7 ? k + 3 * n : k);    // some vanish, some are new
    std::shuffle(nextIds.begin() + n / 2, nextIds.end(), std::mt19937(4)); // the second half reordered
    struct Case {
        const char* what;
        int interpolateBy;
        int vanish;
        bool timelag;
    };
    const Case cases[] = {
        {"by index", 0, 0, false},
        {"by ID, vanishing shrink", 1, 1, false},
        {"by ID, vanishing by digit, timelag values", 1, 3, true},
    };
    const float t = 0.375f;
    for (int workers : {1, 4}) {
        SetParticleWorkerOverride(workers);
        SetParticleWorkPerWorker(1);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
            // By index the two steps need the same count.
            const std::vector<int32_t>& secondIds = c.interpolateBy ? nextIds : nowIds;
            std::vector<std::vector<uint8_t>> frames[2];
            for (int scripted = 0; scripted < 2; ++scripted) {
                auto now = MakeSnap(nowIds, 1.0, PosA);
                auto next = MakeSnap(secondIds, 2.0, PosB);
                for (ParticleSnap_cls* s : {now.get(), next.get()}) {
                    s->value[0].reset(new float[size_t(s->count)]);
                    s->hasValue[0] = 1;
                    for (int32_t k = 0; k < s->count; ++k)
                        s->value[0][k] = (s == now.get() ? 1.0f : 3.0f) + 0.001f * static_cast<float>(k % 97);
                }
                StateSpec spec;
                spec.interpolateBy = c.interpolateBy;
                spec.curves = 1;
                spec.extra = {{"VanishSizeType=", wxString::Format("%d", c.vanish)},
                              {"UseTimelagInterp=", c.timelag ? "1" : "0"}};
                if (scripted)
                    spec.extra.push_back({"ClassifyType=", "1"}),
                        spec.extra.push_back({"Classify=", "return 0"});
                spec.material = [](int, AttributeSnapshot& m) {
                    SetSetting(m, "ColorCurveType=", "1");
                    SetSetting(m, "ColorCurveDepend=", "3");
                    SetSetting(m, "AlphaType=", "1");
                };
                ObjectStateCopy_cls* state = MakeState(spec);
                ParticleForRender_cls frame;
                frame.PrepareData(
                    PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(t).KeepValues());
                ASSERT_EQ(frame.mNum, n);
                frames[scripted] = FrameBytes(frame);
                if (scripted) continue;
                // The plain computation, one particle after another.
                std::vector<int32_t> where(size_t(4 * n), -1);
                for (int32_t j = next->count - 1; j >= 0; --j)
                    where[size_t(next->id[j])] = j;
                int wrong = 0;
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t j = c.interpolateBy ? where[size_t(now->id[i])] : i;
                    for (int q = 0; q < 3; ++q) {
                        const float a = now->xyz[3 * i + q];
                        const float want = j >= 0 ? a * (1.0f - t) + next->xyz[3 * int64_t(j) + q] * t : a;
                        wrong += frame.mpXYZ[3 * i + q] != want;
                    }
                    const float s0 = now->size[i];
                    float size = 0.0f;
                    if (j >= 0)
                        size = s0 * (1.0f - t) + next->size[j] * t;
                    else if (c.vanish == 1)
                        size = s0 * (1.0f - t);
                    else
                        size = (1.0f - t) * 10.0f > static_cast<float>(i % 10) ? s0 : 0.0f;
                    wrong += frame.mpSize[i] != size;
                    const float va = now->value[0][i];
                    float value = va;
                    if (j >= 0) {
                        const float vb = next->value[0][j];
                        value = vb * t + va * (1.0f - t);
                        const float r = va / (std::fabs(vb) + 1e-6f);
                        if (c.timelag && !(r > 0.9f && r < 1.1f))
                            value = static_cast<float>(i % 10) > t * 10.0f ? va : vb;
                    }
                    wrong += frame.mpValue[0][i] != value;
                    wrong += frame.mpID[i] != now->id[i];
                    wrong += frame.mpType[i] != 0;
                }
                EXPECT_EQ(wrong, 0);
            }
            for (size_t k = 0; k < frames[0].size(); ++k)
                EXPECT_TRUE(frames[0][k] == frames[1][k]) << kFrameArrayNames[k];
        }
    }
    SetParticleWorkerOverride(0);
    SetParticleWorkPerWorker(0);
}

// ---------------------------------------------------------------- colour table

TEST_F(ParticleFrameTest, ColourTableRowsFollowMaterialsAndCurves) {
    struct Case {
        const char* name;
        int curves;
        int curveType[3];
        int curveIndex[3];
    };
    const Case cases[] = {
        {"constant colours", 2, {0, 0, 0}, {0, 0, 0}},
        {"curves, index beyond the last", 3, {1, 0, 1}, {0, 0, 5}},
        {"curve asked for but none there", 0, {1, 1, 1}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateSpec spec;
        spec.materials = 3;
        spec.curves = c.curves;
        spec.material = [&](int i, AttributeSnapshot& m) {
            SetSetting(m, "ColorCurveType=", wxString::Format("%d", c.curveType[i]));
            SetSetting(m, "ColorCurveIndex=", wxString::Format("%d", c.curveIndex[i]));
            ParamGroup* e = m.FindParamGroup("Emission");
            e->SetInitialValues(0.2 * (i + 1), 0.5, 1.0, 0.0);
            m.FindParamGroup("AlphaFactor")->SetInitialValues(0.5, 0, 0, 0);
        };
        std::unique_ptr<ObjectStateCopy_cls> state(MakeState(spec));
        ParticleForRender_cls frame;
        frame.BuildMaterialColorTable(*state, 0.0);
        ASSERT_EQ(frame.mColorTableMaterials, 3);
        ASSERT_EQ(frame.mpColorTable.size(), 3u * 4080u);
        for (int i = 0; i < 3; ++i) {
            const float* emission = &frame.mpColorTable[size_t(i) * 1020];
            const float* diffuse = &frame.mpColorTable[size_t(3 + i) * 1020];
            const bool curved = c.curveType[i] == 1 && c.curves > 0;
            const int curve = std::min(c.curveIndex[i], c.curves - 1);
            const double top = curved ? 1.0 / (curve + 1) : 1.0;
            ParamGroup* g = curved ? ParticleCurveGroup(*state, c.curveIndex[i]) : nullptr;
            for (int k : {0, 127, 254}) {
                double scale = 1.0;
                if (g) scale = g->Evaluate(k / 255.0, true)[0];
                EXPECT_NEAR(emission[4 * k], 0.2 * (i + 1) * scale, 1e-5)
                    << "material " << i << " texel " << k;
                EXPECT_NEAR(emission[4 * k + 3], 0.5, 1e-5);
                EXPECT_NEAR(diffuse[4 * k], 0.5, 1e-6);
            }
            if (curved) {
                EXPECT_NEAR(emission[0], 0.0, 1e-6);
                EXPECT_NEAR(emission[4 * 254], 0.2 * (i + 1) * top * 254 / 255.0, 0.02);
            }
        }
        EXPECT_EQ(frame.mColorTableVersion, 1u);
    }
}

// ---------------------------------------------------------------- sort keys

TEST_F(ParticleFrameTest, SortKeysOrderParticlesBackToFront) {
    std::vector<int32_t> ids(3000);
    std::iota(ids.begin(), ids.end(), 0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    std::vector<float> pts(3 * ids.size());
    for (float& v : pts)
        v = u(rng);
    auto pos = [&](int32_t id, float* p) { std::copy_n(&pts[3 * size_t(id)], 3, p); };
    ViewFrame view;
    view.eye[0] = 200.0;
    view.eye[1] = 10.0;
    view.eye[2] = 0.0;
    view.direction[0] = -1.0;
    view.direction[2] = 0.0;
    for (int sortType : {1, 3}) {
        auto now = MakeSnap(ids, 0.0, pos);
        StateSpec spec;
        spec.sortType = sortType;
        ObjectStateCopy_cls* state = MakeState(spec);
        ParticleForRender_cls frame;
        frame.PrepareData(PrepareArgs(now.get(), state, state).View(view));
        ASSERT_EQ(frame.mNum, 3000);
        double last = 1e30;
        int closer = 0;
        for (int64_t k = 0; k < frame.mNum; ++k) {
            const float* p = &frame.mpXYZ[3 * size_t(frame.mpSortPair[k].index)];
            const double dx = p[0] - 200.0, dy = p[1] - 10.0, dz = p[2];
            const double depth = sortType == 1 ? -dx : std::sqrt(dx * dx + dy * dy + dz * dz);
            closer += depth > last + 1e-3;
            last = depth;
        }
        EXPECT_EQ(closer, 0) << "sort type " << sortType;
    }
}

TEST_F(ParticleFrameTest, WeightsAndKeysAreTheSameWhetherTheWorkersOrTheKeyPassWriteThem) {
    // A rebuild with nothing between the interpolation and the keys has the
    // interpolation workers write weights and pairs; a modifier of the first
    // pass in the list keeps the separate reset and key passes. Both must
    // give the same bytes, for every sort type and for one without keys.
    const int32_t n = 3000;
    std::vector<int32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    ViewFrame view;
    view.eye[0] = 40.0;
    view.eye[1] = -3.0;
    view.eye[2] = 7.0;
    view.direction[0] = -0.6;
    view.direction[1] = 0.0;
    view.direction[2] = -0.8;
    for (int sortType : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE(sortType);
        std::vector<float> weights[2], keys[2];
        std::vector<int32_t> order[2];
        for (int separate = 0; separate < 2; ++separate) {
            auto now = MakeSnap(ids, 1.0, PosA);
            auto next = MakeSnap(ids, 2.0, PosB);
            for (ParticleSnap_cls* s : {now.get(), next.get()}) {
                s->type.reset(new unsigned char[size_t(n)]);
                for (int32_t k = 0; k < n; ++k)
                    s->type[k] = static_cast<unsigned char>(k % 3);
            }
            StateSpec spec;
            spec.sortType = sortType;
            spec.materials = 3;
            spec.extra = {{"AlphaCrit=", "0.5"}};
            spec.material = [](int i, AttributeSnapshot& m) {
                // Square-inverse alpha (some particles under the limit), a
                // "No Rendering" point shader, and a plain material.
                if (i == 0) SetSetting(m, "AlphaType=", "1");
                if (i == 1) SetSetting(m, "ShaderTypePoint=", "3");
            };
            if (separate) {
                auto filter = std::make_unique<AttributeSnapshot>();
                filter->mClassName.SetValue("ParticleFiltering_cls");
                filter->mSettings.AddOwnedItem(ConfItemKind_Bool, "Validity=", "0", "");
                spec.processors.push_back(std::move(filter));
            }
            ObjectStateCopy_cls* state = MakeState(spec);
            ParticleForRender_cls frame;
            frame.PrepareData(
                PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(0.25).View(view));
            ASSERT_EQ(frame.mNum, n);
            weights[separate].assign(frame.mpWeight.get(), frame.mpWeight.get() + n);
            for (int32_t k = 0; k < n; ++k) {
                keys[separate].push_back(frame.mpSortPair[k].key);
                order[separate].push_back(frame.mpSortPair[k].index);
            }
        }
        EXPECT_TRUE(weights[0] == weights[1]);
        EXPECT_TRUE(keys[0] == keys[1]);
        EXPECT_TRUE(order[0] == order[1]);
        // The case shows every kind of weight.
        EXPECT_GE(std::count(weights[0].begin(), weights[0].end(), 1.0f), n / 3);
        EXPECT_GT(std::count(weights[0].begin(), weights[0].end(), 0.0f), n / 3);
        EXPECT_TRUE(
            std::any_of(weights[0].begin(), weights[0].end(), [](float w) { return w > 0.0f && w < 1.0f; }));
    }
}

// ---------------------------------------------------------------- frame arrays

TEST_F(ParticleFrameTest, FrameArraysAndIdLookup) {
    ParticleForRender_cls frame;
    const bool none[3] = {false, false, false};
    frame.AllocFrameArrays(2500, false, true, none);
    for (int64_t k = 0; k < 2500; ++k) {
        frame.mpID[k] = int32_t(10 + 2 * k);
        frame.mpIDLongLong[k] = 1;
    }
    frame.mpWeight[7] = 0.0f;
    const float* before = frame.mpXYZ.get();
    frame.AllocFrameArrays(2500, false, false, none);
    EXPECT_EQ(frame.mpXYZ.get(), before);
    EXPECT_EQ(frame.mpIDLongLong, nullptr);
    EXPECT_EQ(frame.mpWeight[7], 1.0f);
    EXPECT_EQ(frame.FindIndexByID(10 + 2 * 2100), 2100);
    EXPECT_EQ(frame.FindIndexByID(3), -1);
    EXPECT_EQ(frame.FindIndexByID(11), -1);
    frame.AllocFrameArrays(0, false, false, none);
    EXPECT_EQ(frame.mNum, 0);
    EXPECT_EQ(frame.mNumAlloc, 0);
}

// Frames of equal or smaller size take the arrays that earlier frames left,
// and hold their own particles.
TEST_F(ParticleFrameTest, FramesReuseKeptArraysAndHoldTheirOwnParticles) {
    ParticleArrayPool::SetIdleLimit(0);
    ParticleArrayPool::SetIdleLimit(int64_t(64) << 20);
    struct Step {
        const char* what;
        int32_t count;
        bool newObject; // the frame object is made anew (a new viewer or data)
    };
    const Step steps[] = {
        {"first frame", 3000, true},
        {"a smaller step, same object", 2000, false},
        {"a new object after the first is gone", 2500, true},
        {"an equal step, same object", 2500, false},
    };
    std::unique_ptr<ParticleForRender_cls> frame;
    int base = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.newObject) frame = std::make_unique<ParticleForRender_cls>();
        base += 7;
        std::vector<int32_t> ids(static_cast<size_t>(st.count));
        std::iota(ids.begin(), ids.end(), base);
        auto now = MakeSnap(ids, 0.0, PosA);
        auto next = MakeSnap(ids, 1.0, PosB);
        const int64_t reused = ParticleArrayPool::ReuseCount();
        const float* before = frame->mpXYZ.get();
        StateSpec spec;
        // Each row is another data step.
        frame->PrepareData(
            PrepareArgs(now.get(), MakeState(spec), nullptr).Next(next.get()).Step(base).Fraction(0.25));
        ASSERT_EQ(frame->mNum, st.count);
        if (before) {
            EXPECT_EQ(frame->mpXYZ.get(), before) << "the object keeps arrays that fit";
        }
        if (st.newObject && base > 7) {
            EXPECT_GT(ParticleArrayPool::ReuseCount(), reused);
        }
        int wrong = 0;
        for (int32_t k = 0; k < st.count; ++k) {
            float a[3], b[3];
            PosA(base + k, a);
            PosB(base + k, b);
            for (int q = 0; q < 3; ++q)
                wrong += std::fabs(frame->mpXYZ[3 * k + q] - Lerp(a[q], b[q], 0.25f)) > 1e-3f;
            wrong += frame->mpID[k] != base + k;
            wrong += frame->mpWeight[k] != 1.0f;
        }
        EXPECT_EQ(wrong, 0);
        // The released object's arrays wait in the pool for the next one.
        if (&st == &steps[1]) {
            frame.reset();
            EXPECT_GT(ParticleArrayPool::IdleBytes(), 0);
        }
    }
    frame.reset();
    ParticleArrayPool::SetIdleLimit(0);
    EXPECT_EQ(ParticleArrayPool::IdleBytes(), 0);
}

// Links by ID are built when a pair is first interpolated and again only
// when the IDs of either step change (a step read again), not per frame;
// the frame after a change follows the new IDs.
TEST_F(ParticleFrameTest, LinksAreBuiltAgainExactlyWhenTheIdsChange) {
    std::vector<int32_t> nowIds(200), nextIds(200);
    std::iota(nowIds.begin(), nowIds.end(), 0);
    std::iota(nextIds.begin(), nextIds.end(), 20);
    std::shuffle(nextIds.begin(), nextIds.end(), std::mt19937(3));
    auto now = MakeSnap(nowIds, 1.0, PosA);
    auto next = MakeSnap(nextIds, 2.0, PosB);
    ParticleForRender_cls frame;
    // Now's particle k has ID firstId + k; those below 20 are not in Next.
    auto expectFrame = [&](float t, int32_t firstId) {
        int wrong = 0;
        for (int32_t k = 0; k < 200; ++k) {
            const int32_t id = firstId + k;
            float a[3], b[3];
            PosA(id, a);
            PosB(id, b);
            for (int q = 0; q < 3; ++q) {
                const float want = id < 20 ? a[q] : Lerp(a[q], b[q], t);
                wrong += std::fabs(frame.mpXYZ[3 * k + q] - want) > 1e-3f * (1.0f + std::fabs(want));
            }
        }
        EXPECT_EQ(wrong, 0) << "t = " << t;
    };
    struct Case {
        const char* what;
        float t;
        int32_t shiftNow; // Now's IDs move up by this much before the frame
        bool touchNext;   // Next's IDs are marked changed before the frame
        int64_t builds;   // link builds of Now after the frame
    };
    const Case cases[] = {
        {"first frame of the pair", 0.25f, 0, false, 1},
        {"next frame, same steps", 0.5f, 0, false, 1},
        {"Now read again with other IDs", 0.75f, 10, false, 2},
        {"next frame after that", 0.6f, 0, false, 2},
        {"Next read again", 0.4f, 0, true, 3},
        {"Now read again with other IDs once more", 0.3f, 5, false, 4},
    };
    int32_t firstId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shiftNow) {
            firstId += c.shiftNow;
            for (int32_t k = 0; k < 200; ++k) {
                now->id[k] = firstId + k;
                PosA(firstId + k, now->xyz.get() + 3 * k);
            }
            now->MarkIdsChanged();
        }
        if (c.touchNext) next->MarkIdsChanged();
        StateSpec spec;
        spec.interpolateBy = 1;
        frame.PrepareData(PrepareArgs(now.get(), MakeState(spec), nullptr).Next(next.get()).Fraction(c.t));
        EXPECT_EQ(now->linkBuilds.load(), c.builds);
        expectFrame(c.t, firstId);
    }
}

// The links built in parallel are the links of one pass in order: a partner
// of another type is no partner, of particles of Now sharing an ID the first
// with a partner keeps it, and of particles of Next sharing an ID the first
// is the partner. Each order of Next is linked twice with other IDs between,
// so the second finds the first's index entries in the pooled arrays.
TEST_F(ParticleFrameTest, ParallelLinksMatchTheLinksOfOnePassInOrder) {
    enum NextOrder { Ascending, Shuffled, NearlyAscending, NearlyAscendingRepeats, RepeatsApart };
    struct Case {
        const char* what;
        bool nowShuffled;
        NextOrder next;
    };
    const Case cases[] = {
        {"both ascending", false, Ascending},
        {"Next shuffled", false, Shuffled},
        {"Now shuffled", true, Ascending},
        {"both shuffled", true, Shuffled},
        {"Next ascending but for new IDs here and there", false, NearlyAscending},
        {"Next nearly ascending, Now shuffled", true, NearlyAscending},
        {"Next nearly ascending, repeating IDs in adjacent places", false, NearlyAscendingRepeats},
        {"Next repeats IDs far apart", false, RepeatsApart},
        {"Next repeats IDs far apart, Now shuffled", true, RepeatsApart},
    };
    const int32_t n = 60000;
    // Next's IDs in the given order; `salt` varies which IDs it holds.
    auto nextIdsFor = [&](NextOrder order, int32_t salt, std::mt19937& rng) {
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n + 500; ++k)
            if (k % 13 != 5 + salt % 3) ids.push_back(k);
        if (order == Shuffled) std::shuffle(ids.begin(), ids.end(), rng);
        if (order == NearlyAscending || order == NearlyAscendingRepeats)
            for (size_t k = 31; k < ids.size(); k += 32)
                ids[k] += 2 * n; // new particles, not in Now
        if (order == NearlyAscendingRepeats)
            for (size_t k = 5; k + 1 < ids.size(); k += 41)
                ids[k + 1] = ids[k]; // the second of the two must not be the partner
        if (order == RepeatsApart)
            for (size_t k = 0; k < ids.size() / 2; k += 97)
                ids[ids.size() - 1 - k] = ids[k]; // the later copy must not be the partner
        return ids;
    };
    for (int workers : {1, 3, 4}) {
        SetParticleWorkerOverride(workers);
        SetParticleWorkPerWorker(1);
        for (const Case& c : cases) {
            for (int32_t salt : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers, salt " << salt);
                std::mt19937 rng(9 + salt);
                // Now repeats every 7th ID once; Next misses a few and holds
                // a few new ones.
                std::vector<int32_t> nowIds;
                for (int32_t k = 0; nowIds.size() < size_t(n); ++k) {
                    nowIds.push_back(k);
                    if (k % 7 == 3 && nowIds.size() < size_t(n)) nowIds.push_back(k);
                }
                std::vector<int32_t> nextIds = nextIdsFor(c.next, salt, rng);
                if (c.nowShuffled) std::shuffle(nowIds.begin(), nowIds.end(), rng);
                ExpectLinksOfOnePassInOrder(nowIds, nextIds, true, rng);
            }
        }
    }
    SetParticleWorkerOverride(0);
    SetParticleWorkPerWorker(0);
}

// Steps whose IDs ascend but for one place are linked as steps in any order
// are: the walk that links ascending steps in one pass must notice the fall
// wherever it lies (inside a worker's range, right at a border between two,
// an ID of Now repeated across a border) and the links must still be those
// of one pass in order. An ID of Now repeated inside a range keeps the walk
// and gives its partner to the first of the two only.
TEST_F(ParticleFrameTest, LinksOfIdsThatStopAscendingPartWayMatchOnePassInOrder) {
    enum Fault {
        None,
        NowRepeatsInARange,
        NowFallsInARange,
        NowFallsAtABorder,
        NowRepeatsAcrossABorder,
        NextFallsInARange,
        NextFallsAtABorder,
        NextInTwoRuns
    };
    const Fault faults[] = {None,
                            NowRepeatsInARange,
                            NowFallsInARange,
                            NowFallsAtABorder,
                            NowRepeatsAcrossABorder,
                            NextFallsInARange,
                            NextFallsAtABorder,
                            NextInTwoRuns};
    const int32_t n = 60000;
    for (int workers : {3, 4}) {
        SetParticleWorkerOverride(workers);
        SetParticleWorkPerWorker(1);
        // Where the second worker's range of Now ends, and a place well
        // inside a range.
        const int32_t border = n / workers * 2, inside = n / 2 + 1234;
        for (Fault fault : faults) {
            for (bool typed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "fault " << fault << ", " << workers << " workers, typed " << typed);
                std::mt19937 rng(31 + fault);
                std::vector<int32_t> nowIds, nextIds;
                for (int32_t k = 0; k < n; ++k)
                    nowIds.push_back(3 * k);
                // Next misses a few of Now's IDs and holds new ones beyond.
                for (int32_t k = 0; k < n; ++k)
                    if (k % 29 != 4) nextIds.push_back(k % 32 == 31 ? 3 * n + k : 3 * k);
                const auto at = [&](int32_t id) {
                    return static_cast<size_t>(std::find(nextIds.begin(), nextIds.end(), id) -
                                               nextIds.begin());
                };
                switch (fault) {
                case None:
                    break;
                // Still in order: the second of the two must not be linked.
                case NowRepeatsInARange: {
                    // Inside a long run of IDs both steps hold, where the
                    // particles after the repeat link one to one.
                    int32_t p = inside;
                    while (at(nowIds[size_t(p) - 1]) + 12 != at(nowIds[size_t(p) + 11]))
                        ++p;
                    nowIds[size_t(p) - 1] = nowIds[size_t(p)];
                    break;
                }
                case NowFallsInARange:
                    std::swap(nowIds[size_t(inside)], nowIds[size_t(inside) + 1]);
                    break;
                case NowFallsAtABorder:
                    std::swap(nowIds[size_t(border) - 1], nowIds[size_t(border)]);
                    break;
                case NowRepeatsAcrossABorder:
                    nowIds[size_t(border)] = nowIds[size_t(border) - 1];
                    break;
                case NextFallsInARange: {
                    const size_t p = at(nowIds[size_t(inside)]);
                    std::swap(nextIds[p], nextIds[p + 1]);
                    break;
                }
                case NextFallsAtABorder: {
                    // Where the ranges of Next split: the place of the ID of
                    // Now's first particle of a range.
                    const size_t p = at(nowIds[size_t(border)]);
                    std::swap(nextIds[p - 1], nextIds[p]);
                    break;
                }
                case NextInTwoRuns:
                    std::rotate(nextIds.begin(), nextIds.begin() + border, nextIds.end());
                    break;
                }
                ExpectLinksOfOnePassInOrder(nowIds, nextIds, typed, rng);
            }
        }
    }
    SetParticleWorkerOverride(0);
    SetParticleWorkPerWorker(0);
}

// ---------------------------------------------------------------- hostile inputs

bool FindTarget(const wxString& name, ParticleFrameTargets::Target& out);
ParticleForRender_cls* gFrameA = nullptr;
ParticleForRender_cls* gFrameB = nullptr;
bool FindTarget(const wxString& name, ParticleFrameTargets::Target& out) {
    if (name == "A") {
        out.frame = gFrameA;
        out.mergeTargets = {"B"};
        return true;
    }
    if (name == "B") {
        out.frame = gFrameB;
        out.mergeTargets = {"A"};
        return true;
    }
    return false;
}

std::unique_ptr<AttributeSnapshot> Processor(const char* className, const char* target) {
    auto a = std::make_unique<AttributeSnapshot>();
    a->mClassName.SetValue(className);
    a->mSettings.AddOwnedItem(ConfItemKind_Bool, "Validity=", "1", "");
    a->mSettings.AddOwnedItem(ConfItemKind_Text, "Target=", target, "");
    return a;
}

TEST_F(ParticleFrameTest, HostileInputsNeitherCrashNorHang) {
    testutil::LogCapture log;
    std::vector<int32_t> dupIds = {1, 2, 2, 3, 3, 3, 4};
    std::vector<int32_t> ids(300);
    std::iota(ids.begin(), ids.end(), 0);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"duplicated IDs in both snapshots",
         [&] {
             auto now = MakeSnap(dupIds, 0.0, PosA);
             auto next = MakeSnap({3, 3, 2, 1, 4, 2, 9}, 1.0, PosB);
             StateSpec spec;
             spec.interpolateBy = 1;
             ParticleForRender_cls frame;
             ObjectStateCopy_cls* s = MakeState(spec);
             frame.PrepareData(PrepareArgs(now.get(), s, s).Next(next.get()).Fraction(0.5));
             EXPECT_EQ(frame.mNum, 7);
             // Each particle of Next is claimed by at most one of Now.
             std::vector<int> claims(7, 0);
             for (int i = 0; i < 7; ++i)
                 if (now->next[i] >= 0) ++claims[size_t(now->next[i])];
             EXPECT_LE(*std::max_element(claims.begin(), claims.end()), 1);
         }},
        {"empty Now snapshot",
         [&] {
             auto now = MakeSnap({}, 0.0, PosA);
             auto next = MakeSnap(ids, 1.0, PosB);
             StateSpec spec;
             spec.interpolateBy = 1;
             spec.sortType = 1;
             ParticleForRender_cls frame;
             ObjectStateCopy_cls* s = MakeState(spec);
             frame.PrepareData(PrepareArgs(now.get(), s, s).Next(next.get()).Fraction(0.5));
             EXPECT_EQ(frame.mNum, 0);
             EXPECT_EQ(frame.mDataVersion, 0);
             EXPECT_EQ(frame.mSortVersion, -1);
         }},
        {"empty Next snapshot",
         [&] {
             auto now = MakeSnap(ids, 0.0, PosA);
             auto next = MakeSnap({}, 1.0, PosB);
             StateSpec spec;
             spec.interpolateBy = 1;
             ParticleForRender_cls frame;
             ObjectStateCopy_cls* s = MakeState(spec);
             frame.PrepareData(PrepareArgs(now.get(), s, s).Next(next.get()).Fraction(0.5));
             EXPECT_EQ(frame.mNum, 300);
             EXPECT_EQ(frame.mpXYZ[3 * 299], 299.0f);
         }},
        {"one snapshot missing, interpolation types 1 to 4",
         [&] {
             for (int type = 1; type <= 4; ++type) {
                 auto now = MakeSnap(ids, 0.0, PosA);
                 StateSpec spec;
                 spec.interpolateBy = 1;
                 spec.interpType = type;
                 ParticleForRender_cls frame;
                 ObjectStateCopy_cls* s = MakeState(spec);
                 frame.PrepareData(PrepareArgs(now.get(), s, s).Fraction(0.5));
                 EXPECT_EQ(frame.mpXYZ[3 * 17], 17.0f);
             }
         }},
        {"colour curve asked for with no curves",
         [&] {
             auto now = MakeSnap(ids, 0.0, PosA);
             StateSpec spec;
             spec.material = [](int, AttributeSnapshot& m) {
                 SetSetting(m, "ColorCurveType=", "1");
                 SetSetting(m, "ColorCurveIndex=", "4");
             };
             ParticleForRender_cls frame;
             ObjectStateCopy_cls* s = MakeState(spec);
             frame.PrepareData(PrepareArgs(now.get(), s, s));
             EXPECT_EQ(frame.mpCurveU[5], 0.0f);
         }},
        {"merge with itself as target",
         [&] {
             auto now = MakeSnap(ids, 0.0, PosA);
             StateSpec spec;
             spec.processors.push_back(Processor("ParticleMerge_cls", "A"));
             ParticleForRender_cls frame;
             frame.mOwnerName = "A";
             gFrameA = &frame;
             ObjectStateCopy_cls* s = MakeState(spec);
             frame.PrepareData(PrepareArgs(now.get(), s, s));
             EXPECT_EQ(frame.mNum, 300);
             gFrameA = nullptr;
         }},
        {"two objects merging each other",
         [&] {
             auto now = MakeSnap(ids, 0.0, PosA);
             ParticleForRender_cls a, b;
             a.mOwnerName = "A";
             b.mOwnerName = "B";
             gFrameA = &a;
             gFrameB = &b;
             for (int round = 0; round < 3; ++round) {
                 for (ParticleForRender_cls* f : {&a, &b}) {
                     StateSpec spec;
                     spec.processors.push_back(Processor("ParticleMerge_cls", f == &a ? "B" : "A"));
                     spec.processors.push_back(Processor("ParticleExclude_cls", f == &a ? "B" : "A"));
                     ObjectStateCopy_cls* s = MakeState(spec);
                     f->PrepareData(PrepareArgs(now.get(), s, s).Step(round));
                     EXPECT_EQ(f->mNum, 300);
                 }
             }
             gFrameA = gFrameB = nullptr;
         }},
        {"two preparations linking the same snapshots at once",
         [&] {
             std::vector<int32_t> many(200000);
             std::iota(many.begin(), many.end(), 0);
             std::vector<int32_t> shuffled = many;
             std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
             auto now = MakeSnap(many, 0.0, PosA);
             auto next = MakeSnap(shuffled, 1.0, PosB);
             ParticleForRender_cls current, upcoming;
             auto prepare = [&](ParticleForRender_cls& f, bool isNext) {
                 StateSpec spec;
                 spec.interpolateBy = 1;
                 ObjectStateCopy_cls* s = MakeState(spec);
                 f.PrepareData(PrepareArgs(now.get(), s, s).Next(next.get()).Fraction(0.5).IsNext(isNext));
             };
             std::thread other([&] { prepare(upcoming, true); });
             prepare(current, false);
             other.join();
             float a[3], b[3];
             PosA(123456, a);
             PosB(123456, b);
             EXPECT_NEAR(current.mpXYZ[3 * 123456], Lerp(a[0], b[0], 0.5f), 1e-3f);
             EXPECT_NEAR(upcoming.mpXYZ[3 * 123456], Lerp(a[0], b[0], 0.5f), 1e-3f);
         }},
    };
    ParticleFrameTargets targets;
    targets.find = &FindTarget;
    SetParticleFrameTargets(targets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
    SetParticleFrameTargets(ParticleFrameTargets());
    EXPECT_TRUE(log.Contains("Detect duplicated ID"));
    EXPECT_TRUE(log.Contains("forms a cycle"));
}

// A record released while a preparation holds it waits for the preparation.
TEST_F(ParticleFrameTest, ReleaseWaitsForAPinnedSnapshot) {
    std::vector<int32_t> ids(10);
    std::iota(ids.begin(), ids.end(), 0);
    auto snap = MakeSnap(ids, 0.0, PosA);
    ASSERT_TRUE(snap->Pin());
    std::atomic<bool> freed{false};
    std::thread releaser([&] {
        snap->FreeData();
        freed = true;
    });
    // The releaser cannot get past the pin; the arrays stay readable here.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(snap->xyz[3 * k], float(k));
    EXPECT_FALSE(freed.load());
    snap->Unpin();
    releaser.join();
    EXPECT_TRUE(freed.load());
    EXPECT_EQ(snap->xyz, nullptr);
    EXPECT_TRUE(snap->Pin());
    snap->Unpin();
}

} // namespace

// Faulting a large frame's fresh arrays in by 4 KiB pages made the first
// frame of a series cost many steady ones: large fresh arrays from the pool,
// a frame's as well as a step's, come advised for huge pages.
TEST_F(ParticleFrameTest, LargeFreshArraysAreAdvisedForHugePages) {
    const int64_t limit = ParticleArrayPool::IdleLimit();
    ParticleArrayPool::SetIdleLimit(0);
    {
        auto step = ParticleArrayPool::Take<float>(int64_t(3) << 20);
        ASSERT_NE(step, nullptr);
        step[0] = 1.0f;
        EXPECT_NE(testutil::MappingFlags(step.get() + (int64_t(3) << 19)).find(" hg"), std::string::npos)
            << testutil::MappingFlags(step.get());
        ParticleArrayPool::Give(step);

        ParticleForRender_cls frame;
        const bool none[3] = {false, false, false};
        frame.AllocFrameArrays(2000000, false, false, none);
        ASSERT_EQ(frame.mNum, 2000000);
        struct Case {
            const char* what;
            const void* middle;
        };
        const Case cases[] = {
            {"positions", frame.mpXYZ.get() + 3000000},
            {"sort pairs", frame.mpSortPair.get() + 1000000},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_NE(testutil::MappingFlags(c.middle).find(" hg"), std::string::npos);
        }
    }
    ParticleArrayPool::SetIdleLimit(limit);
}

// A fresh array gives back kept blocks only when the room under the limit no
// longer holds them both: a small array made beside the kept arrays of a
// large series used to empty the pool, so the next frame found nothing.
TEST_F(ParticleFrameTest, FreshArraysGiveBackKeptOnesOnlyBeyondTheRoom) {
    constexpr int64_t kMB = int64_t(1) << 20;
    struct Case {
        const char* what;
        int64_t roomMB;  // idle limit before the kept block
        int64_t freshMB; // a fresh array of another type
        bool kept;       // the kept 16 MB block survives
    };
    const Case cases[] = {
        {"a small array with room to spare", 64, 1, true},
        {"an array that just fits beside it", 32, 16, true},
        {"an array the room cannot hold beside it", 20, 8, false},
        {"no room at all", 16, 1, false},
    };
    const int64_t limit = ParticleArrayPool::IdleLimit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleArrayPool::SetIdleLimit(0);
        ParticleArrayPool::SetIdleLimit(c.roomMB * kMB);
        auto big = ParticleArrayPool::Take<float>(16 * kMB / 4);
        ASSERT_NE(big, nullptr);
        const float* kept = big.get();
        ParticleArrayPool::Give(big);
        ASSERT_EQ(ParticleArrayPool::IdleBytes(), 16 * kMB);
        auto fresh = ParticleArrayPool::Take<uint8_t>(c.freshMB * kMB);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(ParticleArrayPool::IdleBytes(), c.kept ? 16 * kMB : 0);
        const int64_t reused = ParticleArrayPool::ReuseCount();
        auto again = ParticleArrayPool::Take<float>(16 * kMB / 4);
        EXPECT_EQ(again.get() == kept && ParticleArrayPool::ReuseCount() > reused, c.kept);
        ParticleArrayPool::Give(again);
        ParticleArrayPool::Give(fresh);
    }
    ParticleArrayPool::SetIdleLimit(0);
    ParticleArrayPool::SetIdleLimit(limit);
}

// Every block the pool makes is charged to the memory account from before it
// is made until it is deleted, handed out or kept; kept blocks go back to the
// system before any charge of the program would be refused, and a block the
// account has no room for is not made. A frame's arrays are charged the same
// way, and a frame that does not fit is left empty and tells what it needed.
TEST_F(ParticleFrameTest, PoolBlocksAreChargedAndKeptOnesGoBackBeforeARefusal) {
    constexpr int64_t kMB = int64_t(1) << 20;
    const int64_t idleLimit = ParticleArrayPool::IdleLimit();
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    ParticleArrayPool::SetIdleLimit(0);
    ParticleArrayPool::SetIdleLimit(64 * kMB);
    const int64_t before = MemoryAccount::HeldBytes();
    auto block = ParticleArrayPool::Take<float>(kMB); // 4 MB
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kMB);
    EXPECT_EQ(ParticleArrayPool::BlockBytes(block.get()), 4 * kMB);
    ParticleArrayPool::Give(block);
    EXPECT_EQ(ParticleArrayPool::IdleBytes(), 4 * kMB);
    EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kMB) << "a kept block stays charged";

    // Room for 6 MB: another charge of 4 MB takes the kept block's room.
    MemoryAccount::SetLimitForTesting(before + 6 * kMB);
    {
        MemoryAccount::Charge other;
        EXPECT_TRUE(other.Add(4 * kMB));
        EXPECT_EQ(ParticleArrayPool::IdleBytes(), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kMB);
        // No room for a block beside it: none is made, nothing is held.
        EXPECT_EQ(ParticleArrayPool::Take<float>(kMB), nullptr);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kMB);
        // A frame's arrays the same way.
        ParticleForRender_cls frame;
        const bool none[3] = {false, false, false};
        frame.AllocFrameArrays(200000, false, false, none);
        EXPECT_EQ(frame.mNum, 0);
        EXPECT_GT(frame.RefusedBytes(), 2 * kMB);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kMB);
    }
    MemoryAccount::SetLimitForTesting(-1);
    {
        ParticleForRender_cls frame;
        const bool none[3] = {false, false, false};
        frame.AllocFrameArrays(200000, false, false, none);
        EXPECT_EQ(frame.mNum, 200000);
        EXPECT_EQ(frame.RefusedBytes(), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, frame.HeldBytes() + ParticleArrayPool::IdleBytes());
    }
    ParticleArrayPool::SetIdleLimit(0);
    EXPECT_EQ(MemoryAccount::HeldBytes(), before) << "everything goes back with the blocks";
    ParticleArrayPool::SetIdleLimit(idleLimit);
}
