#pragma once
#include <cstdint>

// The position of one scene pass in a frame.
struct PassCoord {
    int32_t eye = 0, composite = 0, subFrame = 0, part = 0, lightPass = 0, sample = 0;
};

// The steps a frame is made of, in the order a plan lists them.
enum class PassStep : int {
    // An eye's target is chosen.
    EyeBegin,
    // The view of a motion-blur sub-frame is loaded and its blur target made.
    SubFrameBegin,
    // The shadow maps of the sub-frame's view.
    ShadowMaps,
    // A light pass of a wide-camera part (or the part's depth pass) starts.
    LightPassBegin,
    // One ensemble sample of the scene into the part's target.
    Sample,
    // The samples resolved and the light pass added to the sum of lights.
    LightPassEnd,
    // The sum of the light passes resolved into the part's target.
    PartEnd,
    // The parts stitched together and the sub-frame added to the blur.
    SubFrameEnd,
    // The blur resolved and the composite blended.
    CompositeEnd,
    // A stereo eye's image through the filters.
    EyeFilters,
    // The eyes composed, or the single image through the filters.
    Filters,
    // Captures, manipulator, presentation, overlays and saving.
    Output,
};

struct FramePass {
    PassStep step = PassStep::Output;
    PassCoord coord;
    // The part's depth pass, drawn after its light passes for the filters
    // that read depth.
    bool depth = false;
    // The light passes [firstLightPass, lightPassEnd) and the samples of each
    // that the pass belongs to.
    int firstLightPass = 0, lightPassEnd = 1, samples = 1;
};

// What a frame is made of; every count is at least 1.
struct PassPlanShape {
    int eyes = 1, composites = 1, subFrames = 1, parts = 1;
    // Light passes [firstLightPass, lightPasses): pass 0 lights the scene
    // without shadows, pass i the shadow-casting light i - 1.
    int firstLightPass = 0, lightPasses = 1;
    int samples = 1;
    bool shadowMaps = false;
    bool depthPass = false;
    // False when the scene is not drawn anew: the eyes keep their images.
    bool renderScene = true;
};

// The steps of a frame in the order they run: per eye, per composite, per
// sub-frame the shadow maps and then per part the light passes with their
// samples (and the depth pass), then the filters and the output. The plan
// hands out one pass at a time: counts come from project text and their
// product is never held in memory.
class PassPlan {
public:
    explicit PassPlan(const PassPlanShape& shape);

    // The next pass; false once the output pass was handed out.
    bool Next(FramePass& pass);
    // Ends the samples of the current light pass: the next pass is its end.
    void SkipSamples();

private:
    // The light passes and samples of the part's light pass or depth pass.
    void SetLightRange(bool depth);
    // The first light pass of the range, or the part's end when it is empty.
    void BeginLightPasses(bool depth);
    void BeginPart(int part);
    // What follows the last sub-frame of a composite, or an eye without
    // scene passes.
    void AfterEyeScene();

    PassPlanShape shape;
    FramePass current;
    bool started = false;
    bool done = false;
};
