#pragma once
#include <cstdint>

#include "mygl/clsglextention.h"

// The plain texture record shared by render targets and texture objects,
// with the quad drawing every pass uses. Size and bits always describe what
// was last uploaded under the GL name.
class GLTextureBase {
public:
    GLTextureBase() = default;
    virtual ~GLTextureBase();
    GLTextureBase(const GLTextureBase&) = delete;
    GLTextureBase& operator=(const GLTextureBase&) = delete;

    // Deletes the GL texture (when a context is current) and forgets the name.
    void DeleteTexture();
    // The GL name, made first when there is none (a context must be current).
    GLuint MakeName();

    // Draws the texture as a rectangle in pixel units; a view size of -1 means
    // the texture's own size.
    void DrawQuad(int viewWidth, int viewHeight, int quadWidth, int quadHeight, int x, int y,
                  bool noBlendSetup, float u, float v, GLenum envMode);
    // Draws into a view of another aspect: 0 fills the width, 1 the height,
    // any other mode stretches to the view.
    void DrawFitted(int viewWidth, int viewHeight, int mode, int offset);
    // Stores a float depth image as the texture.
    void SetDepthImage(const float* data, int w, int h);

    GLuint GetName() const { return mName; }
    GLenum GetTarget() const { return mTarget; }
    void SetTarget(GLenum target) { mTarget = target; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetBits() const { return mBits; }
    // Records the size and bits of an image uploaded under the name.
    void SetImageInfo(int32_t width, int32_t height, int32_t bits);
    int32_t GetStamp() const { return mStamp; }
    void SetStamp(int32_t stamp) { mStamp = stamp; }
    GLint GetMinFilter() const { return mMinFilter; }
    GLint GetMagFilter() const { return mMagFilter; }
    void SetFilters(GLint minFilter, GLint magFilter);
    GLint GetWrap() const { return mWrap; }
    void SetWrap(GLint wrap) { mWrap = wrap; }

protected:
    // True when the filters and wrap are those the image was loaded with.
    bool LoadedSettingsCurrent() const;
    void MarkSettingsLoaded();

private:
    GLenum mTarget = GL_TEXTURE_2D;
    int32_t mStamp = 0;
    int32_t mBits = 0;
    GLint mMinFilter = GL_LINEAR, mMagFilter = GL_LINEAR;
    GLint mLoadedMinFilter = GL_LINEAR, mLoadedMagFilter = GL_LINEAR;
    GLuint mName = 0;
    GLint mWrap = GL_CLAMP_TO_EDGE;
    GLint mLoadedWrap = GL_CLAMP_TO_EDGE;
    int32_t mWidth = 0, mHeight = 0;
};
