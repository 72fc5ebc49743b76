#pragma once
#include <cstdint>
#include <memory>

#include "core/clsconflistcontainer.h"

class GLFrameBuffer;

// Ensemble (anti-aliasing) settings: how many jittered samples a frame takes.
class EnsembleCtrl : public ConfListContainer_cls {
public:
    EnsembleCtrl();
    ~EnsembleCtrl() override;

    // Samples of the current frame; 1 while the ensemble is off.
    int GetSampleCount() const;

    ConfItem mUseEnsemble{ConfItemKind_Bool};
    ConfItem mEnsembleHalf{ConfItemKind_Bool};
    ConfItem mSampleNum{ConfItemKind_Int};
    ConfItem mUseGamma{ConfItemKind_Bool};

    int32_t sampleIndex = 0;
    std::unique_ptr<GLFrameBuffer> accumulationTarget;
};

// Owned by the program-wide objects.
extern EnsembleCtrl* gEnsembleCtrl;
