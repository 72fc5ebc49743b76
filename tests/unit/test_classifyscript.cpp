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
    // A classify script, or the colour script of material 1 (a colour curve
    // over "CustomDependScript"; material 0's works): only the failing one is
    // told, by its material.
    enum Script { Classify, Colour };
    const struct {
        const char* name;
        Script which;
        const char* script;
        const char* message; // in the record
        int32_t classOne;    // particles that get class 1 from the classify script
    } cases[] = {
        {"run-time error", Classify, "return nil + 1", "attempt to perform arithmetic", 0},
        {"error raised by the script", Classify, "error('no class for this one')", "no class for this one",
         0},
        {"syntax error: the record gives Lua's message, not the failed call's", Classify, "return +",
         "unexpected symbol", 0},
        {"fails on odd indices only", Classify, "if index % 2 == 1 then error('odd') end return 1", "odd",
         n / 2},
        {"colour: run-time error", Colour, "return nil + 1", "attempt to perform arithmetic", 0},
        {"colour: error raised by the script", Colour, "error('no colour here')", "no colour here", 0},
        {"colour: syntax error", Colour, "return +", "unexpected symbol", 0},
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
            if (c.which == Classify) {
                spec.extra.push_back({"ClassifyType=", "1"});
                spec.extra.push_back({"Classify=", c.script});
            } else {
                // Odd particles are of type 1.
                for (ParticleSnap_cls* snap : {now.get(), next.get()}) {
                    snap->type.reset(new unsigned char[size_t(n)]);
                    for (int32_t i = 0; i < n; ++i)
                        snap->type[size_t(i)] = static_cast<unsigned char>(i % 2);
                }
                spec.curves = 1;
                spec.material = [&](int m, AttributeSnapshot& a) {
                    SetSetting(a, "ColorCurveType=", "1");
                    SetSetting(a, "ColorCurveDepend=", "10");
                    SetSetting(a, "CustomDependScript=", m == 1 ? c.script : "return x");
                };
            }
            ObjectStateCopy_cls* state = MakeState(spec);
            frame.PrepareData(PrepareArgs(now.get(), state, state).Next(next.get()).Fraction(fraction));
            ASSERT_EQ(frame.mNum, n);
            if (c.which == Classify) {
                EXPECT_EQ(std::count(frame.mpType.get(), frame.mpType.get() + n, 1), c.classOne);
                EXPECT_EQ(std::count(frame.mpType.get(), frame.mpType.get() + n, 0), n - c.classOne);
            }
        }
        if (c.which == Classify) {
            EXPECT_EQ(
                log.Count("The Classify script of \"Dust\" failed; the particles it failed on keep class 0"),
                1);
        } else {
            EXPECT_EQ(
                log.Count("The CustomDependScript (material 1) script of \"Dust\" failed; the particles it "
                          "failed on keep the colour value 0"),
                1);
            EXPECT_EQ(log.Count("material 0"), 0) << "the working script is told nothing";
        }
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(log.Count("attempt to call a nil value"), 0);
        // A fault of the script is the log's to tell, not a message box's.
        EXPECT_TRUE(messages.told.empty());
    }
}

} // namespace
