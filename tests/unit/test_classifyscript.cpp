// A classify or colour script that fails with a Lua error is recorded in the
// log once, with its message and the object's name, however many particles
// and frames fail the same way; the particles it failed on keep class 0 (or
// the colour value 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particleframes.h"
#include "common/usermessages.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

using testutil::MakeSnap;
using testutil::MakeState;
using testutil::PrepareArgs;
using testutil::SetSetting;
using testutil::StateSpec;

void At(int32_t id, float* p) {
    p[0] = float(id);
    p[1] = float(2 * id);
    p[2] = 0.0f;
}

class ClassifyScriptTest : public testutil::GlobalsFixture {};

TEST_F(ClassifyScriptTest, AFailingScriptIsRecordedOnceWithItsMessage) {
    const int32_t n = 500;
    std::vector<int32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    const struct {
        const char* name;
        const char* script;
        const char* message; // in the record
        int32_t classOne;    // particles that get class 1
    } cases[] = {
        {"run-time error", "return nil + 1", "attempt to perform arithmetic", 0},
        {"error raised by the script", "error('no class for this one')", "no class for this one", 0},
        {"syntax error: the record gives Lua's message, not the failed call's", "return +",
         "unexpected symbol", 0},
        {"fails on odd indices only", "if index % 2 == 1 then error('odd') end return 1", "odd", n / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        testutil::UserMessages messages;
        ParticleForRender_cls frame;
        frame.mOwnerName = "Dust";
        for (double fraction : {0.25, 0.5}) {
            auto now = MakeSnap(ids, 0.0, At);
            auto next = MakeSnap(ids, 1.0, At);
            StateSpec spec;
            spec.materials = 2;
            spec.extra.push_back({"ClassifyType=", "1"});
            spec.extra.push_back({"Classify=", c.script});
            ObjectStateCopy_cls* state = MakeState(spec);
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(fraction));
            ASSERT_EQ(frame.mNum, n);
            EXPECT_EQ(std::count(frame.mpType.get(), frame.mpType.get() + n, 1), c.classOne);
            EXPECT_EQ(std::count(frame.mpType.get(), frame.mpType.get() + n, 0), n - c.classOne);
        }
        EXPECT_EQ(log.Count("Classify script of \"Dust\" failed"), 1);
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(log.Count("attempt to call a nil value"), 0);
        // A fault of the script is the log's to tell, not a message box's.
        EXPECT_TRUE(messages.told.empty());
    }
}

// The colour script of a material (a colour curve over "CustomDependScript")
// is told the same way, by its material, and only for the material whose
// script fails.
TEST_F(ClassifyScriptTest, AFailingColourScriptIsRecordedOnceByItsMaterial) {
    const int32_t n = 500;
    std::vector<int32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0);
    const struct {
        const char* name;
        const char* script;  // material 1's; material 0's returns x
        const char* message; // in the record
    } cases[] = {
        {"run-time error", "return nil + 1", "attempt to perform arithmetic"},
        {"error raised by the script", "error('no colour here')", "no colour here"},
        {"syntax error: the record gives Lua's message, not the failed call's", "return +",
         "unexpected symbol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        testutil::UserMessages messages;
        ParticleForRender_cls frame;
        frame.mOwnerName = "Dust";
        for (double fraction : {0.25, 0.5}) {
            auto now = MakeSnap(ids, 0.0, At);
            auto next = MakeSnap(ids, 1.0, At);
            // Odd particles are of type 1.
            for (ParticleSnap_cls* snap : {now.get(), next.get()}) {
                snap->type.reset(new unsigned char[size_t(n)]);
                for (int32_t i = 0; i < n; ++i)
                    snap->type[size_t(i)] = static_cast<unsigned char>(i % 2);
            }
            StateSpec spec;
            spec.materials = 2;
            spec.curves = 1;
            spec.material = [&](int m, AttributeSnapshot& a) {
                SetSetting(a, "ColorCurveType=", "1");
                SetSetting(a, "ColorCurveDepend=", "10");
                SetSetting(a, "CustomDependScript=", m == 1 ? c.script : "return x");
            };
            ObjectStateCopy_cls* state = MakeState(spec);
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(fraction));
            ASSERT_EQ(frame.mNum, n);
        }
        EXPECT_EQ(log.Count("The CustomDependScript (material 1) script of \"Dust\" failed"), 1);
        EXPECT_EQ(log.Count("keep the colour value 0"), 1);
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(log.Count("material 0"), 0) << "the working script is told nothing";
        EXPECT_EQ(log.Count("attempt to call a nil value"), 0);
        EXPECT_TRUE(messages.told.empty());
    }
}

} // namespace
