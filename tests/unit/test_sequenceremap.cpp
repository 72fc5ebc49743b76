/*
 * Checks how a remap value splits into a whole step and a fraction, and when that split replaces
 * the caller's own. A table drives the two free functions through wrapping, clamping and counts of
 * 0 or -1. The second test puts a ParamGroup behind SequenceRemapParams and shows that its valid
 * flag decides between the caller's values and the remapped ones.
 */
#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include "common/globalsfixture.h"
#include "modifier/clssequenceremap.h"
#include "param/clsparamgroup.h"

namespace {

struct RemapCase {
    const char* what;
    double value;
    // A negative count means that there is no upper limit; 0 is a real count and leads to step 0.
    int32_t count;
    bool repeat, clamp;
    int32_t step;
    double fraction;
};

TEST(SequenceRemap, StepAndFractionOfARemapValue) {
    const RemapCase cases[] = {
        {"just below an integer counts as it", 2.99999995, 10, false, true, 3, 0.0},
        {"wrap past the count", 4.5, 4, true, true, 0, 0.5},
        {"clamp to the last step", 4.5, 4, false, true, 3, 0.5},
        {"neither", 4.5, 4, false, false, 4, 0.5},
        {"negative clamped", -1.5, 4, false, true, 0, 0.5},
        {"negative unclamped", -1.5, 4, false, false, -2, 0.5},
        {"negatives never wrap", -1.5, 4, true, false, -2, 0.5},
        {"count 0 wraps to 0", 7.0, 0, true, false, 0, 0.0},
        {"count 0 clamps to 0", 7.0, 0, false, true, 0, 0.0},
        {"no count: no upper limit", 57.3, -1, true, true, 57, 0.3},
        {"no count, unclamped", 57.3, -1, false, false, 57, 0.3},
        {"no count: lower clamp still applies", -3.0, -1, false, true, 0, 0.0},
        {"no count, negative unclamped", -3.0, -1, false, false, -3, 0.0},
        {"far out of range saturates", 1e300, -1, false, false, 2147483647, 0.0},
    };
    for (const RemapCase& c : cases) {
        // The step rounds down, so -1.5 gives step -2 and fraction 0.5.
        EXPECT_EQ(SequenceRemapStep(c.value, c.count, c.repeat, c.clamp), c.step) << c.what;
        EXPECT_NEAR(SequenceRemapFraction(c.value), c.fraction, 1e-9) << c.what;
    }
    EXPECT_EQ(SequenceRemapFraction(3.00000001), 0.0); // below 1e-7 counts as none
    EXPECT_GE(SequenceRemapFraction(3.0000002), 1e-7);
}

// The remap value is evaluated at the current time of the program's clock.
using SequenceRemapGroup = testutil::GlobalsFixture;

TEST_F(SequenceRemapGroup, SwitchedOffKeepsTheCallersStepAndFraction) {
    wxArrayString dims;
    dims.Add("idx");
    ParamGroup remap("Remap", dims);
    remap.SetInitialValues(4.5, 0, 0, 0);
    SequenceRemapParams p;
    p.remap = &remap;
    p.valid = false;
    EXPECT_EQ(p.RemapIndex(0.3, 17, 4), 17);
    EXPECT_EQ(p.RemapFraction(0.3, 0.25), 0.25);
    p.valid = true;
    p.repeat = false;
    p.clamp = true;
    EXPECT_EQ(p.RemapIndex(0.3, 17, 4), 3);
    EXPECT_DOUBLE_EQ(p.RemapFraction(0.3, 0.25), 0.5);
    p.repeat = true;
    // Repeat wins over clamp when both are set: step 4 of 4 wraps to 0, where clamping gave 3.
    EXPECT_EQ(p.RemapIndex(0.3, 17, 4), 0);
}

} // namespace
