/*
 * Turns a material's texture settings into an image path and binds that image with its filter and
 * wrap modes. SyncTexturePath has to run after a path change and before ImagePathFor steps through
 * frames, because stepping reads the scanned sequence and not the path item. BindTexture falls
 * back to a plain white image when there is nothing usable to show.
 */
#include "sceneobj/object/clsmaterialtexture.h"

#include <algorithm>

#include "core/clsapphooks.h"
#include "core/clsconflistcontainer.h"
#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clstexturecache.h"
#include "platform/clsplatform.h"
#include "simdata/clsimagesequence.h"

MaterialTexture_cls::MaterialTexture_cls() : mSequence(std::make_unique<ImageSequence_cls>()) {
    SetClassName("MaterialTexture_cls");
    mSequence->isSequence = false;
}

MaterialTexture_cls::~MaterialTexture_cls() = default;

void MaterialTexture_cls::AddKeys(ConfListContainer_cls& list, const wxString& refreshTag) {
    list.AddItem(&mTexturePath, "TexturePath=", "None", refreshTag);
    mTexturePath.mFilePath = true;
    list.AddItem(&mTextureOffset, "TextureOffset=", "0", refreshTag);
    list.AddItem(&mTextureUse, "TextureUse=", "1", refreshTag);
    list.AddItem(&mTextureSequence, "TextureSequence=", "1", refreshTag);
    list.AddItem(&mMapping, "Mapping=", "0", refreshTag);
    list.AddItem(&mTexFilter, "TexFilter=", "1", refreshTag);
    list.AddItem(&mTexWrap, "TexWrap=", "1", refreshTag);
}

void MaterialTexture_cls::SyncTexturePath() {
    const wxString& path = mTexturePath.mValue;
    // Only the path is compared, so repeated calls are cheap; a changed offset or sequence flag
    // alone does not cause a rescan here.
    if (path == mSyncedPath) return;
    mSequence->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mTextureOffset.GetInt()));
    mSequence->Rescan(mTextureSequence.GetInt() != 0);
    ++mRescanCount;
    if (mSequence->GetStepCount() != 1) mSequence->isSequence = true;
    mSyncedPath = path;
}

bool MaterialTexture_cls::HasTexture() const {
    return mTextureUse.GetInt() != 0 && mTexturePath.mValue != "None";
}

wxString MaterialTexture_cls::ImagePathFor(int frame) {
    if (mTextureSequence.mValue != "1" || frame == -1) return mTexturePath.mValue;
    const int32_t n = mSequence->GetStepCount();
    // Frames wrap around the sequence: with 12 steps, frame 14 shows index 2. Negative frames
    // other than -1 are held at index 0, and a count of 0 or 1 skips the modulo, which would
    // divide by zero for 0.
    const int32_t index = n > 1 ? std::max(frame, 0) % n : 0;
    return mSequence->FileSequence_cls::ApplyReplacePath(
        mSequence->FileSequence_cls::GetFileName(index, 0, wxString()));
}

void BindWhiteTexture() {
    // The entry point is tested first because it can be null where the driver does not provide it.
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
    // Beside the executable, whatever the working folder.
    const wxString white = Platform::JoinPath(AppHooks::GetResourceDir(), "Resource/TEXTURE/White.png");
    REQUIRE_GLOBAL(gTextureCache).Bind(white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
}

bool MaterialTexture_cls::BindTexture(int frame) {
    const wxString path = ImagePathFor(frame);
    glEnable(GL_TEXTURE_2D);
    if (HasTexture() && gTextureCache) {
        // A file that cannot be read stays in the cache as an empty texture,
        // so it is reported once and the object draws untextured.
        const GLTexture_cls* texture =
            REQUIRE_GLOBAL(gTextureCache).Get(REQUIRE_GLOBAL(gTextureCache).Bind(path));
        if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
            const GLint filter = mTexFilter.GetInt() != 0 ? GL_LINEAR : GL_NEAREST;
            // OpenGL keeps these modes in the texture object, and the cache can hand the same
            // image to several materials, so they are set again at each bind. Neither filter uses
            // mipmaps, so the base image is enough.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            GLint wrap = -1;
            switch (mTexWrap.GetInt()) {
            case 0:
                wrap = GL_CLAMP_TO_EDGE;
                break;
            case 1:
                wrap = GL_REPEAT;
                break;
            case 2:
                wrap = GL_CLAMP;
                break;
            default:
                // An unknown wrap value leaves wrap at -1, and the texture keeps the modes it
                // already has.
                break;
            }
            if (wrap != -1) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            }
            return true;
        }
    }
    // Texturing stays enabled; under OpenGL's default modulate mode white leaves the surface
    // colour unchanged.
    BindWhiteTexture();
    return false;
}
