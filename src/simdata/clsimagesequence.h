#pragma once
// A sequence of plain images (height fields, material textures, the overlay
// filter). Its records only note that a step was asked for: the images
// themselves come by file name from the texture cache, which the status bar
// shows apart, so its records hold nothing in the memory account.
#include <cstdint>

#include "simdata/clsdatasequence.h"

struct ImageSnap_cls : public SnapHeader {
    ImageSnap_cls(DataSequence_cls* ownerSeq, int32_t slot)
        : SnapHeader(ownerSeq, DataSequenceKind_Image, slot) {}
    // Pixel size of the image last drawn for the step (0 before).
    int32_t width = 0, height = 0;
};

class ImageSequence_cls : public DataSequence_cls {
public:
    ImageSequence_cls();
    ~ImageSequence_cls() override;

    // The record of a step (two-axis step count when there is one), made
    // empty on first use; null without slots.
    ImageSnap_cls* GetSnap(int32_t step);
};
