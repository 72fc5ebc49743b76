#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsclassprovider.h"

class ConfListContainer_cls;
class ImageSequence_cls;

// One 2-D texture of a material, from an image file or a numbered image
// sequence, bound through the program-wide texture cache. Its items live in
// the owning material's settings list.
class MaterialTexture_cls : public ClassProvider_cls {
public:
    MaterialTexture_cls();
    ~MaterialTexture_cls();
    MaterialTexture_cls(const MaterialTexture_cls&) = delete;
    MaterialTexture_cls& operator=(const MaterialTexture_cls&) = delete;

    // "TexturePath=" (a file path), "TextureOffset=", "TextureUse=",
    // "TextureSequence=", "Mapping=", "TexFilter=", "TexWrap=".
    void AddKeys(ConfListContainer_cls& list, const wxString& refreshTag);
    // Brings the image sequence in line with a changed "TexturePath=".
    void SyncTexturePath();
    bool HasTexture() const;
    // The path of the image for a frame (-1: no sequence stepping).
    wxString ImagePathFor(int frame);
    // Binds the texture for the frame on unit 0; false when the white
    // texture was bound instead (no texture, or one that cannot be read).
    bool BindTexture(int frame);

    ImageSequence_cls& GetSequence() { return *mSequence; }
    // Rescans since construction; cheap re-syncs leave it alone.
    int32_t GetRescanCount() const { return mRescanCount; }

    ConfItem mTexturePath{ConfItemKind_Text};
    ConfItem mTextureOffset{ConfItemKind_Int};
    ConfItem mTextureUse{ConfItemKind_Bool};
    ConfItem mTextureSequence{ConfItemKind_Bool};
    ConfItem mMapping{ConfItemKind_Choice};
    ConfItem mTexFilter{ConfItemKind_Choice};
    ConfItem mTexWrap{ConfItemKind_Choice};
    int32_t mPathLine = -1;
    int32_t mOffsetLine = -1;
    int32_t mMappingRow = -1;
    int32_t mInterpolateLine = -1;

private:
    std::unique_ptr<ImageSequence_cls> mSequence;
    wxString mSyncedPath;
    int32_t mRescanCount = 0;
};

// Binds "Resource/TEXTURE/White.png" on unit 0 with clamped edges.
void BindWhiteTexture();
