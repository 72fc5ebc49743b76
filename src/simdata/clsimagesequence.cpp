/*
 * Hands out one bookkeeping record per image slot, created on first request and then reused.
 */
#include "simdata/clsimagesequence.h"

ImageSequence_cls::ImageSequence_cls() : DataSequence_cls(DataSequenceKind_Image) {
    SetClassName("ImageSequence_cls");
}

ImageSequence_cls::~ImageSequence_cls() {
    ReleaseAll();
}

ImageSnap_cls* ImageSequence_cls::GetSnap(int32_t step) {
    // A dual count of zero still wins; only a negative one falls back to the plain count.
    const int32_t n = GetDualStepCount() >= 0 ? GetDualStepCount() : GetStepCount();
    const int32_t slot = SlotIndex(step, n);
    if (slot < 0) return nullptr;
    if (!snaps[slot]) snaps[slot].reset(new ImageSnap_cls(this, slot));
    return static_cast<ImageSnap_cls*>(snaps[slot].get());
}
