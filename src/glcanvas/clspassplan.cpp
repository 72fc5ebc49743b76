/*
 * Walks the nested loops of one frame as a state machine instead of building a list of passes.
 * Each call to Next looks at the step handed out last, moves the coordinates on, picks the step
 * that follows and copies the result to the caller. The Begin helpers enter a part or a light
 * range, and AfterEyeScene leads from the scene passes to the filters. The caller draws between
 * the calls and may cut a sample loop short through SkipSamples.
 */
#include "glcanvas/clspassplan.h"

#include <algorithm>

// Raises each count to its least usable value, so the tests in Next need no case for zero or
// negative counts. The parameter is named apart from the member because the clamping works on the
// stored copy.
PassPlan::PassPlan(const PassPlanShape& planShape) : shape(planShape) {
    shape.eyes = std::max(1, shape.eyes);
    // Zero composites is the mark for a frame without scene passes: EyeBegin then goes straight to
    // AfterEyeScene.
    shape.composites = shape.renderScene ? std::max(1, shape.composites) : 0;
    shape.subFrames = std::max(1, shape.subFrames);
    shape.parts = std::max(1, shape.parts);
    shape.lightPasses = std::max(1, shape.lightPasses);
    shape.firstLightPass = std::max(0, shape.firstLightPass);
    shape.samples = std::max(1, shape.samples);
}

void PassPlan::SetLightRange(bool depth) {
    current.depth = depth;
    // The depth pass is one unlit sample.
    current.firstLightPass = depth ? 0 : shape.firstLightPass;
    current.lightPassEnd = depth ? 1 : shape.lightPasses;
    current.samples = depth ? 1 : shape.samples;
    // Starts at the first pass of the range, not at 0: with firstLightPass 1 and lightPasses 3 the
    // part runs passes 1 and 2.
    current.coord.lightPass = current.firstLightPass;
    current.coord.sample = 0;
}

void PassPlan::BeginLightPasses(bool depth) {
    SetLightRange(depth);
    // A range that starts past its end (shadows asked for, but no light)
    // draws nothing into the part.
    if (current.firstLightPass < current.lightPassEnd) {
        current.step = PassStep::LightPassBegin;
    } else {
        // The part's end is still handed out, so its target gets resolved and a depth pass can
        // follow. Example: firstLightPass 1 with lightPasses 1 gives an empty range.
        current.coord.lightPass = 0;
        current.step = PassStep::PartEnd;
    }
}

void PassPlan::BeginPart(int part) {
    current.coord.part = part;
    BeginLightPasses(false);
}

void PassPlan::AfterEyeScene() {
    current.coord.composite = current.coord.subFrame = current.coord.part = 0;
    current.coord.lightPass = current.coord.sample = 0;
    current.depth = false;
    // The step handed out last tells the two visits of a stereo eye apart: the first leads to its
    // filters, the second to the next eye or the shared filters. Two eyes without scene passes
    // give EyeBegin, EyeFilters, EyeBegin, EyeFilters, Filters, Output.
    if (shape.eyes == 2 && current.step != PassStep::EyeFilters) {
        current.step = PassStep::EyeFilters;
    } else if (current.coord.eye + 1 < shape.eyes) {
        ++current.coord.eye;
        current.step = PassStep::EyeBegin;
    } else {
        current.coord.eye = 0;
        current.step = PassStep::Filters;
    }
}

bool PassPlan::Next(FramePass& pass) {
    if (done) return false;
    PassCoord& c = current.coord;
    if (!started) {
        started = true;
        // The reference c stays valid, since the assignment replaces the contents of current and
        // not the object.
        current = FramePass();
        current.step = PassStep::EyeBegin;
    } else {
        switch (current.step) {
        case PassStep::EyeBegin:
            if (shape.composites > 0) {
                c.composite = c.subFrame = 0;
                current.step = PassStep::SubFrameBegin;
            } else {
                AfterEyeScene();
            }
            break;
        case PassStep::SubFrameBegin:
            if (shape.shadowMaps)
                current.step = PassStep::ShadowMaps;
            else
                BeginPart(0);
            break;
        case PassStep::ShadowMaps:
            BeginPart(0);
            break;
        case PassStep::LightPassBegin:
            c.sample = 0;
            current.step = PassStep::Sample;
            break;
        case PassStep::Sample:
            // The sample index stays on the last sample for the LightPassEnd that follows and is
            // cleared only after it.
            if (c.sample + 1 < current.samples)
                ++c.sample;
            else
                current.step = PassStep::LightPassEnd;
            break;
        case PassStep::LightPassEnd:
            c.sample = 0;
            if (c.lightPass + 1 < current.lightPassEnd) {
                ++c.lightPass;
                current.step = PassStep::LightPassBegin;
            } else {
                c.lightPass = 0;
                current.step = PassStep::PartEnd;
            }
            break;
        case PassStep::PartEnd:
            // PartEnd comes twice for a part with a depth pass: after the lights with depth false,
            // then after the depth sample with depth true. The flag keeps the second visit from
            // starting another depth pass.
            if (!current.depth && shape.depthPass) {
                BeginLightPasses(true);
            } else if (c.part + 1 < shape.parts) {
                BeginPart(c.part + 1);
            } else {
                c.part = c.lightPass = c.sample = 0;
                current.depth = false;
                current.step = PassStep::SubFrameEnd;
            }
            break;
        case PassStep::SubFrameEnd:
            if (c.subFrame + 1 < shape.subFrames) {
                ++c.subFrame;
                current.step = PassStep::SubFrameBegin;
            } else {
                c.subFrame = 0;
                current.step = PassStep::CompositeEnd;
            }
            break;
        case PassStep::CompositeEnd:
            if (c.composite + 1 < shape.composites) {
                ++c.composite;
                current.step = PassStep::SubFrameBegin;
            } else {
                AfterEyeScene();
            }
            break;
        case PassStep::EyeFilters:
            AfterEyeScene();
            break;
        case PassStep::Filters:
            current.step = PassStep::Output;
            break;
        case PassStep::Output:
            done = true;
            return false;
        }
    }
    // Only the copy is neutralised below; current keeps its own range.
    pass = current;
    // Passes above the light passes carry no light range.
    if (current.step != PassStep::LightPassBegin && current.step != PassStep::Sample &&
        current.step != PassStep::LightPassEnd && current.step != PassStep::PartEnd) {
        pass.depth = false;
        pass.firstLightPass = 0;
        pass.lightPassEnd = 1;
        pass.samples = 1;
    }
    return true;
}

void PassPlan::SkipSamples() {
    // Moves to the last index instead of changing the step, so Next makes the usual transition. At
    // sample 3 of 16 the index becomes 15 and the next pass is LightPassEnd. Outside a Sample step
    // the call does nothing.
    if (current.step == PassStep::Sample) current.coord.sample = current.samples - 1;
}
