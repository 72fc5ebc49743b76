#pragma once
#include <cstdint>

#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "core/clsfilesequence.h"

// The output size presets of the render page: four groups ("4:3", "16:9",
// "1:1", "2:1") of seven entries each; entry 0 of a group is "Custom" and
// holds -1 for both sides.
struct ImageOutputPresets {
    static constexpr int kGroups = 4;
    static constexpr int kEntries = 7;
    int32_t widths[kGroups * kEntries];
    int32_t heights[kGroups * kEntries];
    ImageOutputPresets();
    // False for a group or entry outside the table.
    bool Lookup(int group, int entry, int32_t& width, int32_t& height) const;
};

// "Custom" (translated) for entry 0, else width "x" height, e.g. 1920x1080;
// empty outside the table.
wxString FormatImageSizePreset(const ImageOutputPresets& table, int group, int entry);

// Output sides are read within 1 ... kMaxOutputSide, the largest side a GL
// implementation offers for an image; a render checks its context's own limit.
constexpr int32_t kMaxOutputSide = 32768;

// The program-wide record of how rendered images are written, stored in every
// project as the settings block "ImageOutput".
class RenderOutputSettings : public ConfListContainer_cls {
public:
    RenderOutputSettings() = default;
    ~RenderOutputSettings() override = default;

    // Empties the list, names it "ImageOutput" and registers the items.
    void Init();
    // Makes "FileFormat=" absolute against the working folder and, when its
    // folder exists and its number format is usable, hands it to the output
    // file sequence; otherwise false, with a log record, and the sequence
    // keeps its previous name.
    bool CheckOutputFolder();
    // True when a path is usable as a numbered output name: no "%" at all, or
    // exactly one integer conversion ("%d", "%0Nd", "%Nd") and nothing else.
    static bool IsValidFrameFormat(const wxString& path);
    // Why an image of the size cannot be rendered, naming the limit (the GL
    // limit per side when known, > 0, else kMaxOutputSide); empty when it can.
    static wxString CheckOutputSize(int64_t width, int64_t height, int64_t glLimit);
    // The frame files are named by this sequence.
    FileSequence_cls& GetFileSequence() { return mFileSequence; }

    ConfItem mImageType{ConfItemKind_Choice};
    ConfItem mImageAlpha{ConfItemKind_Choice};
    ConfItem mStereoOutput{ConfItemKind_Choice};
    ConfItem mFileFormat{ConfItemKind_Text};
    ConfItem mWidth{ConfItemKind_Int};
    ConfItem mHeight{ConfItemKind_Int};
    ConfItem mSizeType{ConfItemKind_Choice};
    ConfItem mSizeIndex{ConfItemKind_Choice};
    ConfItem mRenderFromIn{ConfItemKind_Bool};

    const ImageOutputPresets presets;

private:
    FileSequence_cls mFileSequence;
};

// Owned by the program-wide objects.
inline RenderOutputSettings* gRenderOutputSettings = nullptr;
