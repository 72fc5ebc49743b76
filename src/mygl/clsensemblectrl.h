#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/clsconflistcontainer.h"

class GLFrameBuffer;

// Ensemble (anti-aliasing) settings: how many jittered samples a frame takes,
// and the accumulation of those samples into one image.
class EnsembleCtrl : public ConfListContainer_cls {
public:
    // The world's "Ensemble" factor at the current time, or 1 without a world.
    using FactorSource = std::function<float()>;

    EnsembleCtrl();
    ~EnsembleCtrl() override;

    // Samples of the current frame: 1 while the ensemble is off, and never
    // fewer than 1, since the count divides the sample weights.
    int GetSampleCount() const;
    // Adds the source's image with weight 1 / n into the accumulation target;
    // sample 0 clears it first.
    void AccumulateSample(GLFrameBuffer& source, int sampleCount, int sampleIndex);
    // Writes the accumulated image into the output target and starts the
    // next frame at sample 0; an abort leaves the output untouched.
    void Resolve(GLFrameBuffer& output);

    // The scene layer installs the world's factor at start-up.
    static void SetFactorSource(FactorSource source);
    static bool HasFactorSource();

    ConfItem mUseEnsemble{ConfItemKind_Bool};
    ConfItem mEnsembleHalf{ConfItemKind_Bool};
    ConfItem mSampleNum{ConfItemKind_Int};
    ConfItem mUseGamma{ConfItemKind_Bool};

    int32_t sampleIndex = 0;
    std::unique_ptr<GLFrameBuffer> accumulationTarget;
};

// How one image is added into an accumulation target.
struct AccumulationStep {
    // The colour alpha: 1 / n adds one of n samples of a mean.
    float weight = 1.0f;
    // Applied before adding, so that sums are taken in linear light (1 for none).
    float gamma = 1.0f;
    // Blending SRC_ALPHA / ONE in place of ONE / ONE; with separateAlpha the
    // alpha channel blends ONE / ONE_MINUS_SRC_ALPHA.
    bool byAlpha = false;
    bool separateAlpha = false;
    // Texture offset of the drawn image.
    float u = 0.0f, v = 0.0f;
};

// Adds the source's image into the accumulation target; clearFirst starts a
// new sum. Shared by the ensemble samples, the motion-blur sub-frames and the
// light passes of a frame.
void AddToAccumulation(GLFrameBuffer& accumulation, GLFrameBuffer& source, bool clearFirst,
                       const AccumulationStep& step);
// Draws the accumulation into the output with the gamma (1 for none): the
// resolve step shared by the ensemble, the motion blur and the light passes.
void ResolveAccumulation(GLFrameBuffer& accumulation, GLFrameBuffer& output, float gamma);

// Owned by the program-wide objects.
inline EnsembleCtrl* gEnsembleCtrl = nullptr;
