#pragma once
#include <cstdint>
#include <memory>

#include "core/clsconflistcontainer.h"

// The program-wide motion-blur settings: how many samples a sub-frame takes
// and over what part of the sub-frame interval. The frame renderer sets the
// sample index while it draws the samples of one sub-frame; the time
// controller reads every item as text on each call.
class MotionBlurCtrl : public ConfListContainer_cls {
public:
    MotionBlurCtrl();
    ~MotionBlurCtrl() override;

    // Samples per sub-frame, read as at least 1: it divides the sample offset
    // of every normalised time, even while motion blur is off.
    int GetBlurQuality() const;
    // Shutter length in sub-frames; a text that is not a finite number reads as 0.
    double GetBlurLength() const;
    bool UseMotionBlur() const { return mUseMotionBlur.GetInt() != 0; }
    ConfItem mUseMotionBlur{ConfItemKind_Bool};
    ConfItem mUseGammaForBlur{ConfItemKind_Bool};
    ConfItem mBlurLength{ConfItemKind_Real};
    ConfItem mBlurQuality{ConfItemKind_Int};

    int32_t mSampleIndex = 0;
    // The target the frame renderer adds the samples into, made on first use
    // by the GL layer (mygl/clsmotionblurtarget.h); the settings only hold it.
    struct Target {
        virtual ~Target() = default;
    };
    std::unique_ptr<Target> accumulation;
};

// Owned by the program-wide objects.
inline MotionBlurCtrl* gMotionBlurCtrl = nullptr;
