// The pass plan of a frame: the order of its steps for each kind of frame,
// the end of an aborted light pass, and counts from project text that are
// far too large to hold as a list.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "glcanvas/clspassplan.h"

namespace {

char Letter(PassStep step) {
    switch (step) {
    case PassStep::EyeBegin:
        return 'E';
    case PassStep::SubFrameBegin:
        return 'B';
    case PassStep::ShadowMaps:
        return 'M';
    case PassStep::LightPassBegin:
        return 'L';
    case PassStep::Sample:
        return 's';
    case PassStep::LightPassEnd:
        return 'l';
    case PassStep::PartEnd:
        return 'P';
    case PassStep::SubFrameEnd:
        return 'b';
    case PassStep::CompositeEnd:
        return 'C';
    case PassStep::EyeFilters:
        return 'F';
    case PassStep::Filters:
        return 'X';
    case PassStep::Output:
        return 'O';
    }
    return '?';
}

// The steps as letters; at most limit of them.
std::string Walk(PassPlan& plan, size_t limit = 100000) {
    std::string steps;
    FramePass pass;
    while (steps.size() < limit && plan.Next(pass))
        steps += Letter(pass.step);
    return steps;
}

std::string Repeat(const std::string& part, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

PassPlanShape Shape(int eyes, int composites, int subFrames, int parts, int firstLight, int lights,
                    int samples, bool shadowMaps, bool depthPass, bool renderScene) {
    PassPlanShape s;
    s.eyes = eyes;
    s.composites = composites;
    s.subFrames = subFrames;
    s.parts = parts;
    s.firstLightPass = firstLight;
    s.lightPasses = lights;
    s.samples = samples;
    s.shadowMaps = shadowMaps;
    s.depthPass = depthPass;
    s.renderScene = renderScene;
    return s;
}

} // namespace

// E eye, B/b sub-frame begin/end, M shadow maps, L/l light pass begin/end,
// s sample, P part end, C composite end, F eye filters, X filters, O output.
TEST(PassPlan, StepsComeInTheOrderOfTheFrame) {
    const struct {
        const char* what;
        PassPlanShape shape;
        std::string steps;
    } cases[] = {
        {"one of everything", Shape(1, 1, 1, 1, 0, 1, 1, false, false, true), "EBLslPbCXO"},
        {"ensemble samples", Shape(1, 1, 1, 1, 0, 1, 3, false, false, true), "EBLssslPbCXO"},
        {"shadow maps, the unshadowed base pass skipped", Shape(1, 1, 1, 1, 1, 3, 1, true, false, true),
         "EBM" + Repeat("Lsl", 2) + "PbCXO"},
        {"the depth pass is one unlit sample after the light passes",
         Shape(1, 1, 1, 1, 0, 2, 2, false, true, true), "EB" + Repeat("Lssl", 2) + "P" + "LslP" + "bCXO"},
        {"a stereo pair of two wide-camera parts", Shape(2, 1, 1, 2, 0, 1, 1, false, false, true),
         Repeat("EB" + Repeat("LslP", 2) + "bCF", 2) + "XO"},
        {"two composites of two motion-blur sub-frames", Shape(1, 2, 2, 1, 0, 1, 1, false, false, true),
         "E" + Repeat(Repeat("BLslPb", 2) + "C", 2) + "XO"},
        {"no scene render: the stereo eyes are filtered again",
         Shape(2, 1, 1, 1, 0, 1, 1, false, false, false), "EFEFXO"},
        {"no scene render, one eye", Shape(1, 2, 3, 4, 0, 5, 6, true, true, false), "EXO"},
        {"counts below one draw once", Shape(0, 0, -1, 0, -3, 0, -5, false, false, true), "EBLslPbCXO"},
        {"shadows on without a light: the base pass is skipped and none is left",
         Shape(1, 1, 1, 1, 1, 1, 1, false, false, true), "EBPbCXO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassPlan plan(c.shape);
        EXPECT_EQ(Walk(plan), c.steps);
        FramePass pass;
        EXPECT_FALSE(plan.Next(pass)) << "a finished plan stays finished";
    }
}

// Every scene sample appears once, in the order eye, composite, sub-frame,
// part, light pass, sample, with the light range of its pass.
TEST(PassPlan, SamplesCoverEveryPositionOnceInOrder) {
    PassPlan plan(Shape(2, 2, 2, 2, 1, 3, 2, true, false, true));
    std::vector<std::tuple<int, int, int, int, int, int>> seen;
    FramePass pass;
    while (plan.Next(pass)) {
        if (pass.step != PassStep::Sample) continue;
        const PassCoord& c = pass.coord;
        seen.emplace_back(c.eye, c.composite, c.subFrame, c.part, c.lightPass, c.sample);
        EXPECT_EQ(pass.firstLightPass, 1);
        EXPECT_EQ(pass.lightPassEnd, 3);
        EXPECT_EQ(pass.samples, 2);
        EXPECT_GE(c.lightPass, 1);
    }
    ASSERT_EQ(seen.size(), 2u * 2 * 2 * 2 * 2 * 2);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]) << "at sample " << i;
}

// An aborted sample ends its light pass: the next step is the pass's end,
// and the next light pass starts with all of its samples.
TEST(PassPlan, SkippedSamplesEndTheLightPass) {
    PassPlan plan(Shape(1, 1, 1, 1, 0, 2, 5, false, false, true));
    FramePass pass;
    std::string steps;
    while (plan.Next(pass)) {
        steps += Letter(pass.step);
        if (pass.step == PassStep::Sample && pass.coord.lightPass == 0) plan.SkipSamples();
    }
    EXPECT_EQ(steps, "EBLsl" + std::string("Lsssssl") + "PbCXO");
}

// Sub-frame and sample counts come from project text: a plan of billions of
// passes starts at once and hands them out one by one.
TEST(PassPlan, HugeCountsAreWalkedWithoutBeingListed) {
    PassPlan plan(Shape(2, 2, INT_MAX, 6, 0, 9, 4096, true, true, true));
    EXPECT_EQ(Walk(plan, 12), "EBMLssssssss");
}
