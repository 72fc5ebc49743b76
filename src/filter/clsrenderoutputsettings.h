#pragma once
#include "core/clsconflistcontainer.h"

// The program-wide record of how rendered images are written, stored in every
// project as the settings block "ImageOutput".
class RenderOutputSettings : public ConfListContainer_cls {
public:
    RenderOutputSettings() = default;
    ~RenderOutputSettings() override = default;

    // Empties the list, names it "ImageOutput" and registers the items.
    void Init();

    ConfItem mImageType{ConfItemKind_Choice};
    ConfItem mImageAlpha{ConfItemKind_Choice};
    ConfItem mStereoOutput{ConfItemKind_Choice};
    ConfItem mFileFormat{ConfItemKind_Text};
    ConfItem mWidth{ConfItemKind_Int};
    ConfItem mHeight{ConfItemKind_Int};
    ConfItem mSizeType{ConfItemKind_Choice};
    ConfItem mSizeIndex{ConfItemKind_Choice};
    ConfItem mRenderFromIn{ConfItemKind_Bool};
};

// Owned by the program-wide objects.
extern RenderOutputSettings* gRenderOutputSettings;
